/*
 * Holds a snapshot of the selected channel's message list. On every cubit change it compares the
 * snapshot with the new state and chooses a full reset, appended rows or per-row dataChanged.
 * Revision counters per message id grow with each in-place change and are cleared on reset.
 */
#include "message_list_model.h"

#include "features/chat/presentation/cubit/chat_cubit.h"
#include "message_list_diff.h"

namespace vesk {

MessageListModel::MessageListModel(ChatCubit &cubit, QObject *parent)
    : QAbstractListModel(parent)
    , _cubit(cubit)
    , _channelId(cubit.state().selectedChannelId)
    , _messages(cubit.state().currentMessages())
{
    connect(&cubit, &ChatCubit::changed, this, &MessageListModel::follow);
}

int MessageListModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(_messages.size());
}

QVariant MessageListModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= _messages.size())
        return {};
    const MessageEntity &m = _messages.at(index.row());
    switch (role) {
    case Qt::DisplayRole:
        // Read out by assistive tools as the row's text.
        return m.isDeletedForEveryone ? MessageEntity::deletedText() : m.content;
    case IdRole:
        return m.id;
    case RevisionRole:
        return revision(m.id);
    case SenderRole:
        return m.senderName;
    case TimestampRole:
        return m.timestamp;
    case IsMineRole:
        return m.isMine;
    default:
        return {};
    }
}

QHash<int, QByteArray> MessageListModel::roleNames() const
{
    return {{Qt::DisplayRole, "content"}, {IdRole, "id"},
            {RevisionRole, "revision"},   {SenderRole, "sender"},
            {TimestampRole, "timestamp"}, {IsMineRole, "isMine"}};
}

void MessageListModel::follow()
{
    const ChatState &state = _cubit.state();
    if (state.selectedChannelId != _channelId) {
        reset(state.selectedChannelId, state.currentMessages());
        return;
    }
    const MessageList next = state.currentMessages();
    const qsizetype oldSize = _messages.size();
    // A shorter list means removals, which this model does not track row by row.
    if (next.size() < oldSize) {
        reset(_channelId, next);
        return;
    }
    const QList<qsizetype> changed
        = MessageListDiff::differingPositions(_messages, next, kMaxChangedRows + 1);
    if (changed.size() > kMaxChangedRows) {
        reset(_channelId, next);
        return;
    }
    // Nothing differs and nothing was added, so the new list is adopted without any signal.
    if (changed.isEmpty() && next.size() == oldSize) {
        _messages = next;
        return;
    }
    for (qsizetype row : changed) {
        // Another record in this place: the rows are no longer the same messages.
        if (_messages.at(row).id != next.at(row).id) {
            reset(_channelId, next);
            return;
        }
    }
    // Rows past the old size are announced as an insertion; differingPositions only looks below
    // both sizes, so these rows never appear in changed.
    if (next.size() > oldSize) {
        beginInsertRows({}, int(oldSize), int(next.size() - 1));
        _messages = next;
        endInsertRows();
    }
    _messages = next;
    // For example, old 10 rows and new 12 with row 3 edited: rows 10..11 are inserted, row 3's id
    // gets its revision raised by one, and dataChanged covers row 3.
    for (qsizetype row : changed) {
        ++_revisions[_messages.at(row).id];
        const QModelIndex at = index(int(row));
        Q_EMIT dataChanged(at, at);
    }
}

void MessageListModel::reset(const QString &channelId, const MessageList &messages)
{
    beginResetModel();
    _channelId = channelId;
    _messages = messages;
    _revisions.clear();
    endResetModel();
}

} // namespace vesk
