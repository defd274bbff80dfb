#pragma once

#include "features/chat/domain/group_privacy_settings.h"

#include <QWidget>

class QFrame;
class QLabel;
class QPushButton;

namespace vesk {

namespace tulvane {
class TulvaneSwitch;
class TulvaneTextField;
} // namespace tulvane

// The "Privacidade & Opções" page of the channel details: the name and topic and the two rules for
// administrators, and the leave and delete buttons. Its fields and switches keep their opening values
// plus the user's edits; which parts show follows the live channel through show().
class ChannelSettingsPage : public QWidget
{
    Q_OBJECT

public:
    ChannelSettingsPage(const QString &name, const QString &topic, const GroupPrivacySettings &privacy,
                        const QString &kindWord, QWidget *parent = nullptr);

    // Which parts show, and the kind word in the texts.
    void follow(bool isAdmin, bool mayDelete, const QString &kindWord);

    tulvane::TulvaneTextField *nameField() const { return _name; }
    tulvane::TulvaneTextField *topicField() const { return _topic; }
    QPushButton *saveButton() const { return _save; }
    tulvane::TulvaneSwitch *inviteSwitch() const { return _invite; }
    tulvane::TulvaneSwitch *messageSwitch() const { return _message; }
    QPushButton *leaveButton() const { return _leave; }
    QPushButton *deleteButton() const { return _delete; }

Q_SIGNALS:
    void saveRequested(const QString &name, const QString &topic);
    // One rule switched; the page's own copy already holds the new value.
    void onlyAdminsCanInviteToggled(bool on);
    void onlyAdminsCanMessageToggled(bool on);
    void leaveRequested();
    void deleteRequested();

private:
    QFrame *panel(const QString &objectName, const QColor &border);
    QWidget *ruleRow(const QString &title, const QString &line, tulvane::TulvaneSwitch *toggle);
    void save();

    QFrame *_info;
    QLabel *_infoTitle;
    tulvane::TulvaneTextField *_name;
    tulvane::TulvaneTextField *_topic;
    QPushButton *_save;
    QWidget *_rules;
    tulvane::TulvaneSwitch *_invite;
    tulvane::TulvaneSwitch *_message;
    QPushButton *_leave;
    QPushButton *_delete;
};

} // namespace vesk
