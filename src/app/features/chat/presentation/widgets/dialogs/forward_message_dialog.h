#pragma once

#include "features/chat/domain/message_entity.h"
#include "features/chat/domain/workspace_member_entity.h"

#include <QList>
#include <QWidget>

class QListView;
class QModelIndex;
class QStandardItemModel;

namespace vesk {

class ChatCubit;
class MediaImageCache;

namespace tulvane {
class TulvaneModalLayer;
}

// Picks one place to forward a message to: a text channel of the current workspace or one of its
// members. The targets are read once, when the dialog opens.
class ForwardMessageDialog : public QWidget
{
    Q_OBJECT

public:
    // Opens the dialog over the window of `from`, with the caller's chat holder.
    // People show their photos from `photos` when given.
    static tulvane::TulvaneModalLayer *show(QWidget *from, ChatCubit &chat, const MessageEntity &message,
                                            MediaImageCache *photos = nullptr);

    ForwardMessageDialog(ChatCubit &chat, MessageEntity message, MediaImageCache *photos = nullptr,
                         QWidget *parent = nullptr);

    // Empty when there is nothing to offer.
    QListView *list() const { return _list; }

private:
    void buildTargets();
    void choose(const QModelIndex &index);

    ChatCubit &_chat;
    MessageEntity _message;
    QList<WorkspaceMemberEntity> _members;
    QStandardItemModel *_model;
    QListView *_list = nullptr;
    bool _chosen = false;
};

} // namespace vesk
