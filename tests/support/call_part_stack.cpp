/*
 * Builds the call side of the chat controller for tests. The constructor hands the recording and
 * call parts hook sets whose clocks read the stack's `now` and whose requests to the controller
 * are logged into `hookCalls`, then configures the three call timers and subscribes both parts.
 * `windowDriver` builds the call-control window driver lazily and connects it so that each
 * `mediaPeerChanged` from the call part runs its `sync`.
 */
#include "support/call_part_stack.h"

namespace vesk::testing {

namespace {

HuddleRecordingController::Hooks recordingHooks(CallPartStack &stack)
{
    HuddleRecordingController::Hooks hooks;
    // The token is read at each call, so a test that changes or clears `token` is seen at once; a
    // cleared token reads as an empty string.
    hooks.token = [&stack] { return stack.token.value_or(QString()); };
    hooks.clock = [&stack] { return stack.now; };
    return hooks;
}

ChatCallController::Hooks callHooks(CallPartStack &stack)
{
    ChatCallController::Hooks hooks;
    hooks.clock = [&stack] { return stack.now; };
    // Both clocks return the same `now`, so moving it moves wall time and steady time together.
    hooks.steadyClock = [&stack] { return stack.now; };
    // A QString, not the builder the sum makes: that would refer to the literal gone with this call.
    hooks.directMessageChannelId
        = [](const QString &peerId) -> QString { return QStringLiteral("dm-") + peerId; };
    // Builds a hook that logs its name and the id, e.g. selectChannel("chan-geral") appends
    // "selectChannel chan-geral"; `name` is kept as a pointer, and only string literals are
    // passed.
    const auto named = [&stack](const char *name) {
        return [&stack, name](const QString &id) {
            stack.hookCalls << QStringLiteral("%1 %2").arg(QLatin1String(name), id);
        };
    };
    hooks.selectWorkspace = named("selectWorkspace");
    hooks.selectChannel = named("selectChannel");
    hooks.toggleHuddle = named("toggleHuddle");
    hooks.leaveHuddle = [&stack] { stack.hookCalls << QStringLiteral("leaveHuddle"); };
    return hooks;
}

} // namespace

CallPartStack::CallPartStack()
    : recording(state, client, call, recorder, &http, serverUrl, dir.filePath(QStringLiteral("unsent")),
                recordingHooks(*this))
    , calls(state, client, call, alerts, {&ringTimer, &inviteTimer, &dialTimer}, callHooks(*this))
{
    // Each timer is set to fire once, 30 seconds after it starts.
    for (QTimer *timer : {&ringTimer, &inviteTimer, &dialTimer}) {
        timer->setSingleShot(true);
        timer->setInterval(30'000);
    }
    recording.subscribe();
    calls.subscribe();
}

CallControlWindowDriver &CallPartStack::windowDriver(qint64 mainWindowId)
{
    // Later calls return the first driver, whatever `mainWindowId` they pass.
    if (driver)
        return *driver;
    CallControlWindowDriver::Hooks hooks;
    hooks.callPeerId = [this] { return calls.callPeerId(); };
    hooks.sfuCameraStates = [this] { return calls.sfuCameraStates(); };
    hooks.endDirectCall = [this] { calls.endDirectCall(true, true); };
    // A leave request from the driver is only logged, just as the call part's is.
    hooks.leaveHuddle = [this] { hookCalls << QStringLiteral("leaveHuddle"); };
    hooks.toggleHuddleRecording = [this] { recording.toggle(); };
    driver = std::make_unique<CallControlWindowDriver>(state, call, client, mainWindowId, nullptr,
                                                       std::move(hooks));
    // With the driver as context, the connection ends when the driver is destroyed.
    QObject::connect(&calls, &ChatCallController::mediaPeerChanged, driver.get(),
                     &CallControlWindowDriver::sync);
    return *driver;
}

} // namespace vesk::testing
