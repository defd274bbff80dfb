#pragma once

#include "features/chat/presentation/cubit/message_list.h"

#include <QAbstractListModel>
#include <QHash>
#include <QString>

namespace vesk {

class ChatCubit;

// The open channel's messages as a list model over ChatState::currentMessages(). Each state change is
// classified by comparing the shared blocks of the old and new lists: a longer tail is an insertion,
// changed records are dataChanged with a new revision for their row, another channel is a reset.
class MessageListModel : public QAbstractListModel
{
    Q_OBJECT
public:
    enum Role { IdRole = Qt::UserRole + 1, RevisionRole, SenderRole, TimestampRole, IsMineRole };

    explicit MessageListModel(ChatCubit &cubit, QObject *parent = nullptr);

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QHash<int, QByteArray> roleNames() const override;

    const MessageEntity &message(int row) const { return _messages.at(row); }
    // Grows each time the row's record changes; part of every cached height.
    quint32 revision(const QString &messageId) const { return _revisions.value(messageId); }
    const MessageList &messages() const { return _messages; }
    const QString &channelId() const { return _channelId; }
    ChatCubit &cubit() const { return _cubit; }

private:
    // More changed records than this in one state are handled as a reset (a merged history).
    static constexpr qsizetype kMaxChangedRows = 64;

    void follow();
    void reset(const QString &channelId, const MessageList &messages);

    ChatCubit &_cubit;
    QString _channelId;
    MessageList _messages;
    QHash<QString, quint32> _revisions;
};

} // namespace vesk
