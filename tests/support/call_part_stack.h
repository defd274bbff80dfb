#pragma once

#include "engine/call_bridge.h"
#include "features/call/data/call_repository_impl.h"
#include "features/call/data/huddle_audio_recorder.h"
#include "features/call/presentation/call_cubit.h"
#include "features/chat/presentation/cubit/call_alerts.h"
#include "features/chat/presentation/cubit/call_control_window_driver.h"
#include "features/chat/presentation/cubit/chat_call_controller.h"
#include "features/chat/presentation/cubit/huddle_recording_controller.h"
#include "support/chat_part_stack.h"

#include <QStringList>
#include <QTimer>
#include <memory>

namespace vesk::testing {

// The call side of the chat controller against the fakes, without the controller: the chat part stack,
// the fake call engine (not started) behind the call holder, a recorder writing into the stack's folder,
// and the call and recording parts subscribed to the client as the controller subscribes them.
struct CallPartStack : ChatPartStack
{
    CallPartStack();

    // The driver of main window `mainWindowId`'s call-control window, made on first use. The controller
    // runs its sync on every state change; on this stack the test runs it after setting the state.
    CallControlWindowDriver &windowDriver(qint64 mainWindowId);

    CallBridge bridge {fakeEngineOptions()};
    CallRepositoryImpl callRepository {bridge};
    CallCubit call {callRepository, *preferences};
    CallAlerts alerts {nullptr, nullptr, nullptr};
    HuddleAudioRecorder recorder {HuddleAudioRecorder::Options {dir.path(), [this] { return now; }}};
    QTimer ringTimer;
    QTimer inviteTimer;
    QTimer dialTimer;
    // What the parts asked of the controller through their hooks: "leaveHuddle", "selectChannel <id>"...
    QStringList hookCalls;
    HuddleRecordingController recording;
    ChatCallController calls;
    std::unique_ptr<CallControlWindowDriver> driver;
};

} // namespace vesk::testing
