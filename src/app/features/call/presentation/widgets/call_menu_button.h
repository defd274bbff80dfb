#pragma once

#include "features/chat/domain/workspace_member_entity.h"

#include <QCoro/QCoroTask>
#include <QToolButton>
#include <optional>

namespace vesk {

class CallCubit;
class ChatCubit;

// The call button of a direct-message conversation: a pill with a phone and a small arrow, enabled
// while the peer is online. A press opens "Ligar" / "Chamar em vídeo" under it; the peer is read again
// after the menu, so a contact gone offline meanwhile gets the offline notice instead of a call.
class CallMenuButton : public QToolButton
{
    Q_OBJECT

public:
    enum Choice { Audio = 0, Video = 1 };

    CallMenuButton(ChatCubit &chat, CallCubit &call, QWidget *parent = nullptr);

    // What a press does; also reachable while disabled, as a press that raced a presence change would.
    void activate();

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    void refresh();
    std::optional<WorkspaceMemberEntity> onlinePeer() const;
    void showOfflineNotice();
    void placeCall(Choice choice);
    QCoro::Task<void> chooseAndCall();

    ChatCubit &_chat;
    CallCubit &_call;
    std::optional<bool> _shownOnline;
};

} // namespace vesk
