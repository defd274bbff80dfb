#pragma once

#include "features/chat/domain/channel_entity.h"

#include <QPointer>
#include <QWidget>

class QLabel;
class QPushButton;
class QStackedWidget;
class QStandardItemModel;
class QTabBar;

namespace vesk {

class ChannelSettingsPage;
class ChatCubit;
class GroupMemberListView;

namespace tulvane {
class TulvaneModalLayer;
}

// Who belongs to a channel or group, who is invited, and for its administrators its name, topic and
// rules; everyone can leave it, its creator or an administrator can delete it. Everything but the
// settings' fields and switches follows the live channel in the chat state; a channel gone from the
// workspace's list falls back to the copy the dialog was opened with.
class ChannelDetailsDialog : public QWidget
{
    Q_OBJECT

public:
    ChannelDetailsDialog(ChatCubit &chat, ChannelEntity channel, QWidget *parent = nullptr);

    QSize sizeHint() const override { return {520, 620}; }

    QTabBar *tabs() const { return _tabs; }
    QPushButton *addMemberButton() const { return _addMember; }
    GroupMemberListView *memberList() const { return _members; }
    GroupMemberListView *inviteList() const { return _invites; }
    ChannelSettingsPage *settingsPage() const { return _settings; }
    QLabel *nameLabel() const { return _name; }
    // The add-member sheet, while it is open.
    tulvane::TulvaneModalLayer *addMemberLayer() const { return _addMemberLayer; }

    // The derived values at this moment.
    ChannelEntity liveChannel() const;
    bool isGroup() const;
    QString kindWord() const;

private:
    QWidget *buildHeader();
    QWidget *buildMembersPage();
    QWidget *buildInvitesPage();
    void followState();
    void fillLists(const ChannelEntity &live, const QString &userId, bool isAdmin);
    void openRowMenu(const QModelIndex &index, const QPoint &globalPos);
    void cancelInvite(const QModelIndex &index);
    void confirmRemoval(const QString &target, const QString &name);
    void openAddMember();
    void sendPrivacy(bool onlyAdminsCanInvite, bool value);
    void confirmLeave();
    void confirmDelete();
    void closeDialog();
    QString userId() const;

    ChatCubit &_chat;
    const ChannelEntity _opening;
    QLabel *_kindIcon = nullptr;
    QLabel *_name = nullptr;
    QLabel *_badge = nullptr;
    QLabel *_topic = nullptr;
    QTabBar *_tabs;
    QStackedWidget *_pages;
    QPushButton *_addMember = nullptr;
    QStandardItemModel *_memberModel;
    QStandardItemModel *_inviteModel;
    GroupMemberListView *_members = nullptr;
    QLabel *_noMembers = nullptr;
    GroupMemberListView *_invites = nullptr;
    QWidget *_noInvites = nullptr;
    ChannelSettingsPage *_settings;
    QPointer<tulvane::TulvaneModalLayer> _addMemberLayer;
};

// Opens the dialog over the window of `from`, with the caller's chat holder.
tulvane::TulvaneModalLayer *showChannelDetailsModal(QWidget *from, ChatCubit &chat,
                                                    const ChannelEntity &channel);

} // namespace vesk
