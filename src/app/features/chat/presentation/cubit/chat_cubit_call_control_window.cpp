#include "call_control_window_driver.h"
#include "chat_call_controller.h"
#include "chat_cubit.h"
#include "core/services/authenticated_media.h"
#include "huddle_recording_controller.h"

namespace vesk {

void ChatCubit::initCallControlWindow(const Options &options)
{
    if (!options.mainWindowId)
        return;
    std::shared_ptr<AuthenticatedMedia> media;
    if (options.http && options.session)
        media = std::make_shared<AuthenticatedMedia>(*options.http, *options.session, options.chatServer);
    ChatStatePort &port = *this;
    CallControlWindowDriver::Hooks hooks;
    hooks.sessionEmail = [this] { return _sessionEmail; };
    hooks.callPeerId = [this] { return calls().callPeerId(); };
    hooks.sfuCameraStates = [this] { return calls().sfuCameraStates(); };
    hooks.endDirectCall = [this] { endDirectCall(); };
    hooks.leaveHuddle = [this] { leaveHuddle(); };
    hooks.toggleHuddleRecording
        = [this] { _recording->toggle(HuddleRecordingController::Origin::callWindow); };
    hooks.mainWindowSize = options.mainWindowSize;
    _callControlWindow = new CallControlWindowDriver(port, _callCubit, _serverClient, *options.mainWindowId,
                                                     std::move(media), std::move(hooks), this);
    // Direct: the window follows each state as it is emitted, never a later one.
    connect(this, &ChatCubit::changed, _callControlWindow, &CallControlWindowDriver::sync,
            Qt::DirectConnection);
    // The peer and the cameras live in the call part, outside the chat state: a change there reaches
    // the window only through this.
    connect(&calls(), &ChatCallController::mediaPeerChanged, _callControlWindow,
            &CallControlWindowDriver::sync);
}

void ChatCubit::showCallControlWindow()
{
    if (_callControlWindow)
        _callControlWindow->showAgain();
}

} // namespace vesk
