/*
 * A flat list model over HubRow values, whose rows are handed to the delegates by address. setRows
 * compares the new rows with the current ones by key and kind. When every position matches, only
 * the rows that differ are replaced and reported one at a time; otherwise the whole model is
 * reset.
 */
#include "hub_list_model.h"

#include "features/chat/presentation/widgets/sidebar_model.h"

namespace vesk {

HubListModel::HubListModel(QObject *parent)
    : QAbstractListModel(parent)
{ }

void HubListModel::setRows(QList<HubRow> rows)
{
    // The shape counts as the same when the lengths are equal and every index has the same key and
    // kind. Adding a row or reordering two rows fails this test and resets the model.
    bool same = rows.size() == _rows.size();
    for (qsizetype i = 0; same && i < rows.size(); ++i)
        same = rows[i].key == _rows[i].key && rows[i].kind == _rows[i].kind;
    if (!same) {
        beginResetModel();
        _rows = std::move(rows);
        endResetModel();
        return;
    }
    // Unlike a reset, which drops the view's current index, updating in place keeps focus and
    // scroll where they were.
    for (qsizetype i = 0; i < rows.size(); ++i) {
        if (rows[i] == _rows[i])
            continue;
        _rows[i] = rows[i];
        Q_EMIT dataChanged(index(int(i)), index(int(i)));
    }
}

const HubRow *HubListModel::rowAt(int row) const
{
    if (row < 0 || row >= _rows.size())
        return nullptr;
    return &_rows[row];
}

int HubListModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(_rows.size());
}

QVariant HubListModel::data(const QModelIndex &index, int role) const
{
    const HubRow *row = rowAt(index.row());
    if (!row)
        return {};
    switch (role) {
    case Qt::DisplayRole:
    case Qt::AccessibleTextRole:
        if (row->kind == HubRowKind::Member)
            return row->member.name.isEmpty() ? row->member.username : row->member.name;
        if (row->kind == HubRowKind::Request)
            return row->request.text;
        // Rows that are not members or requests show the channel's name, or the row's own text
        // when that name is empty.
        return row->channel.name.isEmpty() ? row->text : row->channel.name;
    case kHubRowRole:
        // The address points into _rows and stays valid only until setRows next replaces or
        // reassigns that row.
        return QVariant::fromValue(reinterpret_cast<quintptr>(row));
    case SidebarModel::kRowRole:
        // Request rows are painted by the sidebar's delegate, which reads its own row here.
        return row->kind == HubRowKind::Request
            ? QVariant::fromValue(reinterpret_cast<quintptr>(&row->request))
            : QVariant();
    default:
        return {};
    }
}

Qt::ItemFlags HubListModel::flags(const QModelIndex &index) const
{
    const HubRow *row = rowAt(index.row());
    // A row is enabled only if it opens something, or if it is a request row whose sidebar row is
    // selectable. Every other row gets no flags at all.
    if (!row || (!row->isSelectable() && !(row->kind == HubRowKind::Request && row->request.isSelectable())))
        return Qt::NoItemFlags;
    return Qt::ItemIsEnabled | Qt::ItemIsSelectable;
}

} // namespace vesk
