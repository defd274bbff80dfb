/*
 * Builds the call machinery and forwards the cubit's call methods to it. initCalls creates the
 * recorder, the alerts, the recording controller and the call controller. All of them share the
 * cubit as ChatStatePort, along with the same server client and call cubit. Hooks let them reach
 * back into the cubit for ids, channels and huddles. Every public call method here dereferences
 * _calls or _recording, so initCalls must run before any of them. close shuts both controllers
 * down once, then closes the cubit itself.
 */
#include "call_alerts.h"
#include "call_control_window_driver.h"
#include "chat_call_controller.h"
#include "chat_cubit.h"
#include "core/steady_clock.h"
#include "features/call/data/huddle_audio_recorder.h"
#include "huddle_recording_controller.h"
#include "millisecond_ids.h"

#include <QTimer>

namespace vesk {

void ChatCubit::initCalls(const Options &options)
{
    ChatStatePort &port = *this;
    // Wall-clock time comes from the shared id source, so recordings and call logs use the same
    // clock as message ids.
    const auto clock = [ids = _ids.get()] { return ids->now(); };
    std::function<qint64()> steadyClock = options.steadyClock;
    // An empty steadyClock option falls back to steadyNowMs; the recording controller and the call
    // controller are given the same clock.
    if (!steadyClock)
        steadyClock = [] { return steadyNowMs(); };
    _recorder
        = std::make_unique<HuddleAudioRecorder>(HuddleAudioRecorder::Options {options.recordingsDir, clock});
    _alerts = std::make_unique<CallAlerts>(options.ringtone, options.notifier, options.tray);
    _recording = std::make_unique<HuddleRecordingController>(
        port, _serverClient, _callCubit, *_recorder, options.http, options.chatServer,
        options.unsentMinutesDir,
        HuddleRecordingController::Hooks {[this] { return _sessionToken; }, steadyClock,
                                          [this](const QString &text) {
                                              // When no call control window exists, for instance
                                              // because initCallControlWindow found no main window
                                              // id, this returns false and the notice is not
                                              // shown.
                                              return _callControlWindow
                                                  && _callControlWindow->showNotice(text);
                                          }});
    // The order must follow Timers: ring, invite, then dial; each duration's count is cast to int
    // for ownTimer.
    const ChatCallController::Timers timers {ownTimer(int(options.ringTimeout.count())),
                                             ownTimer(int(options.inviteTimeout.count())),
                                             ownTimer(int(options.dialTimeout.count()))};
    ChatCallController::Hooks hooks;
    hooks.clock = clock;
    hooks.steadyClock = steadyClock;
    hooks.directMessageChannelId
        = [this](const QString &peerId) { return getDirectMessageChannelId(peerId); };
    hooks.selectWorkspace = [this](const QString &workspaceId) { selectWorkspace(workspaceId); };
    hooks.selectChannel = [this](const QString &channelId) { selectChannel(channelId); };
    hooks.toggleHuddle = [this](const QString &channelId) { toggleHuddle(channelId); };
    hooks.leaveHuddle = [this] { leaveHuddle(); };
    _calls = std::make_unique<ChatCallController>(port, _serverClient, _callCubit, *_alerts, timers,
                                                  std::move(hooks));
    // The controllers' signal connections are handed to own, alongside the cubit's other
    // connections.
    for (const QMetaObject::Connection &connection : _recording->subscribe())
        own(connection);
    for (const QMetaObject::Connection &connection : _calls->subscribe())
        own(connection);
}

void ChatCubit::close()
{
    // A cubit that never ran initCalls has no controllers, and isClosed stops a second close from
    // shutting them down twice; the base close runs either way.
    if (_calls && !isClosed()) {
        _calls->shutdown();
        _recording->shutdown();
    }
    Cubit<ChatState>::close();
}

bool ChatCubit::initiateDirectCall(const WorkspaceMemberEntity &member)
{
    return _calls->initiateDirectCall(member);
}

void ChatCubit::cancelOutgoingCall()
{
    _calls->cancelOutgoingCall();
}

void ChatCubit::acceptDirectCall()
{
    _calls->acceptDirectCall();
}

void ChatCubit::declineDirectCall(bool automatic)
{
    _calls->declineDirectCall(automatic);
}

void ChatCubit::endDirectCall(bool notifyPeer, bool sendLog)
{
    _calls->endDirectCall(notifyPeer, sendLog);
}

void ChatCubit::startChannelHuddle(const ChannelEntity &channel, const QStringList &memberEmails)
{
    _calls->startChannelHuddle(channel, memberEmails);
}

void ChatCubit::acceptHuddleInvite()
{
    _calls->acceptHuddleInvite();
}

void ChatCubit::declineHuddleInvite()
{
    _calls->declineHuddleInvite();
}

void ChatCubit::toggleHuddleRecording()
{
    _recording->toggle();
}

void ChatCubit::startHuddleRecording()
{
    _recording->start();
}

void ChatCubit::stopHuddleRecording()
{
    _recording->stop();
}

} // namespace vesk
