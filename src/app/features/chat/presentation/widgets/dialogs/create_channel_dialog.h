#pragma once

#include "features/chat/domain/channel_type.h"

#include <QStringList>
#include <QWidget>

class QLabel;
class QPushButton;
class QStandardItemModel;

namespace vesk {

class ChatCubit;
class MediaImageCache;
class PersonListView;

namespace tulvane {
class TulvaneModalLayer;
class TulvaneSwitch;
class TulvaneTextField;
} // namespace tulvane

// Names a new text channel, group or voice room, with an optional topic, a privacy switch in a
// corporate workspace, and the people to invite from the workspace's members, in the order ticked.
class CreateChannelDialog : public QWidget
{
    Q_OBJECT

public:
    CreateChannelDialog(ChatCubit &chat, ChannelType type, bool personal, QWidget *parent = nullptr);

    tulvane::TulvaneTextField *nameField() const { return _name; }
    // The invitees show their photos from `cache`.
    void showPhotosFrom(MediaImageCache *cache);
    tulvane::TulvaneTextField *topicField() const { return _topic; }
    // Only in a corporate workspace for a type other than a voice room.
    tulvane::TulvaneSwitch *privacySwitch() const { return _privacy; }
    PersonListView *inviteeList() const { return _invitees; }
    QPushButton *createButton() const { return _create; }
    const QStringList &chosenEmails() const { return _chosen; }

private:
    void followState();
    void toggle(const QModelIndex &index);
    void create();
    void dismiss();

    ChatCubit &_chat;
    ChannelType _type;
    bool _isPrivate;
    QStringList _chosen;
    tulvane::TulvaneTextField *_name;
    tulvane::TulvaneTextField *_topic;
    tulvane::TulvaneSwitch *_privacy = nullptr;
    QLabel *_privacyLine = nullptr;
    QLabel *_inviteeLabel;
    QStandardItemModel *_model;
    PersonListView *_invitees;
    QPushButton *_create;
};

// Opens the dialog over the window of `from`, with the caller's chat holder and the window's pictures.
tulvane::TulvaneModalLayer *showCreateChannelDialog(QWidget *from, ChatCubit &chat, ChannelType type,
                                                    bool personal, MediaImageCache *photos = nullptr);

} // namespace vesk
