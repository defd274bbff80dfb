/*
 * Watches ChatCubit for rises in its message-action error counter and puts a failure snackbar on
 * the window for each one.
 */
#include "message_action_error_listener.h"

#include "features/chat/presentation/cubit/chat_cubit.h"
#include "tulvane/tulvane_overlay.h"

namespace vesk {

MessageActionErrorListener::MessageActionErrorListener(ChatCubit &cubit, QWidget *window, QObject *parent)
    : QObject(parent)
    , _cubit(cubit)
    , _window(window)
    , _lastCount(cubit.state().messageActionErrorTriggerCount)
{
    connect(&cubit, &ChatCubit::changed, this, &MessageActionErrorListener::follow);
}

void MessageActionErrorListener::follow()
{
    const ChatState &state = _cubit.state();
    const int previous = _lastCount;
    // The baseline moves on every change, so a reset from 4 to 0 shows nothing, and the next rise
    // from 0 to 1 shows one notice.
    _lastCount = state.messageActionErrorTriggerCount;
    if (state.messageActionErrorTriggerCount <= previous || !state.messageActionErrorMessage || !_window)
        return;
    tulvane::TulvaneOverlay::of(_window).showSnackbar(
        tulvane::TulvaneNotice(*state.messageActionErrorMessage, tulvane::TulvaneNotice::Kind::Failure));
}

} // namespace vesk
