#pragma once

#include <QSet>
#include <QString>
#include <QWidget>

class QLabel;
class QPushButton;
class QStandardItemModel;

namespace vesk {

class ChatCubit;
class PersonListView;

namespace tulvane {
class TulvaneModalLayer;
class TulvaneTextField;
} // namespace tulvane

// Invites someone into a channel: the workspace's people not yet in it (as the channel was when the
// sheet opened, pending invitees included) with a "Convidar" button each, or any address typed in.
class AddMemberSheet : public QWidget
{
    Q_OBJECT

public:
    // `excludedEmails` lower-cased; `isGroup` picks the title.
    AddMemberSheet(ChatCubit &chat, QString channelId, QSet<QString> excludedEmails, bool isGroup,
                   QWidget *parent = nullptr);

    tulvane::TulvaneTextField *field() const { return _field; }
    PersonListView *candidates() const { return _candidates; }
    QPushButton *sendButton() const { return _send; }

private:
    void followState();
    void invite(const QString &email, const QString &name);
    void sendTyped();

    ChatCubit &_chat;
    QString _channelId;
    QSet<QString> _excluded;
    tulvane::TulvaneTextField *_field;
    QStandardItemModel *_model;
    PersonListView *_candidates;
    QLabel *_empty;
    QPushButton *_send;
};

} // namespace vesk
