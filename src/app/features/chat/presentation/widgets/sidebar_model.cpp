#include "sidebar_model.h"

namespace vesk {

namespace {

bool sameStructure(const QList<SidebarRow> &a, const QList<SidebarRow> &b)
{
    if (a.size() != b.size())
        return false;
    for (qsizetype i = 0; i < a.size(); ++i) {
        if (a[i].key != b[i].key || a[i].kind != b[i].kind)
            return false;
    }
    return true;
}

} // namespace

template<typename Update> void SidebarModel::updateRows(Update update)
{
    qsizetype first = -1;
    for (qsizetype i = 0; i <= _rows.size(); ++i) {
        if (i < _rows.size() && update(i)) {
            if (first < 0)
                first = i;
        } else if (first >= 0) {
            Q_EMIT dataChanged(index(int(first)), index(int(i - 1)));
            first = -1;
        }
    }
}

void SidebarModel::setRows(QList<SidebarRow> rows)
{
    if (!sameStructure(_rows, rows)) {
        beginResetModel();
        _rows = std::move(rows);
        endResetModel();
        return;
    }
    updateRows([this, &rows](qsizetype i) {
        if (_rows[i] == rows[i])
            return false;
        _rows[i] = std::move(rows[i]);
        return true;
    });
}

void SidebarModel::setSelectedConversation(const QString &conversation)
{
    updateRows([this, &conversation](qsizetype i) {
        SidebarRow &row = _rows[i];
        const bool marked = row.marksSelection() && row.conversation == conversation;
        if (row.selected == marked)
            return false;
        row.selected = marked;
        return true;
    });
}

const SidebarRow *SidebarModel::rowAt(int row) const
{
    if (row < 0 || row >= _rows.size())
        return nullptr;
    return &_rows[row];
}

int SidebarModel::indexOfKey(const QString &key) const
{
    for (qsizetype i = 0; i < _rows.size(); ++i) {
        if (_rows[i].key == key)
            return int(i);
    }
    return -1;
}

int SidebarModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(_rows.size());
}

QVariant SidebarModel::data(const QModelIndex &index, int role) const
{
    const SidebarRow *row = rowAt(index.row());
    if (!row)
        return {};
    switch (role) {
    case Qt::DisplayRole:
    case Qt::AccessibleTextRole:
        return row->text;
    case kRowRole:
        return QVariant::fromValue(reinterpret_cast<quintptr>(row));
    default:
        return {};
    }
}

Qt::ItemFlags SidebarModel::flags(const QModelIndex &index) const
{
    const SidebarRow *row = rowAt(index.row());
    if (!row || !row->isSelectable())
        return Qt::NoItemFlags;
    return Qt::ItemIsEnabled | Qt::ItemIsSelectable;
}

} // namespace vesk
