/*
 * Holds the sidebar rows and reports changes to the view as narrowly as it can: setRows resets
 * only when the sequence of keys and kinds differs, and otherwise replaces each changed row and
 * reports contiguous runs of them through dataChanged. setSelectedConversation moves the selected
 * mark with the same run reporting. data serves each row's text, its accessible strings and, under
 * kRowRole, the row's address for the delegate to read.
 */
#include "sidebar_model.h"

namespace vesk {

namespace {

// Only key and kind are compared, so rows with new content but the same keys in the same order
// count as the same structure.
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

// What assistive tools read for a row: its name and, drawn as a pill, its unread count.
QString accessibleText(const SidebarRow &row)
{
    QString text = row.text;
    if (row.kind == SidebarRowKind::ContactRequest)
        text = QStringLiteral("Solicitação de contato de ") + row.text;
    else if (row.kind == SidebarRowKind::SentRequest)
        text = QStringLiteral("Convite enviado a ") + row.text;
    // Unread 3 appends ", 3 mensagens não lidas"; zero appends nothing.
    if (row.unread == 1)
        text += QStringLiteral(", 1 mensagem não lida");
    else if (row.unread > 1)
        text += QStringLiteral(", %1 mensagens não lidas").arg(row.unread);
    return text;
}

// The keys that do what the row's buttons do.
QString accessibleDescription(const SidebarRow &row)
{
    switch (row.kind) {
    case SidebarRowKind::Header:
        switch (row.addAction) {
        case SidebarAddAction::AddContact:
            return QStringLiteral("Enter adiciona um contato");
        case SidebarAddAction::CreateRoom:
            return QStringLiteral("Enter cria uma sala");
        case SidebarAddAction::CreateChannel:
            // The channels header carries the personal flag, which picks the group wording over
            // the channel wording.
            return row.personal ? QStringLiteral("Enter cria um grupo")
                                : QStringLiteral("Enter cria um canal");
        case SidebarAddAction::None:
            return {};
        }
        return {};
    case SidebarRowKind::ContactRequest:
        return QStringLiteral("Enter aceita, Delete recusa");
    case SidebarRowKind::SentRequest:
        return QStringLiteral("Delete cancela o convite");
    default:
        return {};
    }
}

} // namespace

template<typename Update> void SidebarModel::updateRows(Update update)
{
    qsizetype first = -1;
    // The loop runs one past the end so a run that reaches the last row is still emitted. With
    // rows 1, 2 and 4 of six changed, this emits dataChanged(1,2) and then dataChanged(4,4).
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
    // Structures match here, so index i is the same row in both lists; equal rows return false and
    // stay out of the reported runs.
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
        // Only kinds that open a conversation can be marked; headers, hints, dividers and requests
        // always end up unmarked.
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
        return row->text;
    case Qt::AccessibleTextRole:
        return accessibleText(*row);
    case Qt::AccessibleDescriptionRole:
        return accessibleDescription(*row);
    case kRowRole:
        // The address points into _rows, so it is only meaningful while that list keeps its rows.
        return QVariant::fromValue(reinterpret_cast<quintptr>(row));
    default:
        return {};
    }
}

Qt::ItemFlags SidebarModel::flags(const QModelIndex &index) const
{
    const SidebarRow *row = rowAt(index.row());
    // Rows the keyboard skips get no flags at all, so they are not even enabled.
    if (!row || !row->isKeyboardStop())
        return Qt::NoItemFlags;
    // A header's "+" is reached by the keyboard; only the rows below it are chosen.
    if (!row->isSelectable())
        return Qt::ItemIsEnabled;
    return Qt::ItemIsEnabled | Qt::ItemIsSelectable;
}

} // namespace vesk
