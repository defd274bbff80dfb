#pragma once

#include "features/chat/presentation/cubit/add_contact_outcome.h"

#include <QWidget>
#include <qcoro/qcorotask.h>

class QPushButton;

namespace vesk {

class ChatCubit;

namespace tulvane {
class TulvaneBusyButton;
class TulvaneModalLayer;
class TulvaneTextField;
} // namespace tulvane

// Adds one person to the personal space's contacts by e-mail, @nickname or telephone: busy while the
// chat holder checks an e-mail with the server, closed on success, a red line for the failures.
class AddContactDialog : public QWidget
{
    Q_OBJECT

public:
    explicit AddContactDialog(ChatCubit &chat, QWidget *parent = nullptr);

    tulvane::TulvaneTextField *field() const { return _field; }
    QPushButton *cancelButton() const { return _cancel; }
    tulvane::TulvaneBusyButton *addButton() const { return _add; }
    bool isBusy() const { return _busy; }

private:
    QCoro::Task<void> submit();
    void setBusy(bool busy);
    void finish(AddContactOutcome outcome);
    void dismiss();

    ChatCubit &_chat;
    tulvane::TulvaneTextField *_field;
    QPushButton *_cancel;
    tulvane::TulvaneBusyButton *_add;
    bool _busy = false;
};

// Opens the dialog over the window of `from`, with the caller's chat holder.
tulvane::TulvaneModalLayer *showAddContactDialog(QWidget *from, ChatCubit &chat);

} // namespace vesk
