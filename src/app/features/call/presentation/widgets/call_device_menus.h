#pragma once

#include "device_picker_menu.h"
#include "features/call/domain/audio_input_device.h"
#include "features/call/domain/display_info.h"
#include "features/call/domain/window_info.h"

#include <QCoro/QCoroTask>
#include <variant>

class QWidget;

namespace vesk {

class CallCubit;

// A share target: a whole display or one window.
using ShareTarget = std::variant<DisplayInfo, WindowInfo>;

// The microphone menu under `anchor`: the chosen microphone becomes the call's. No menu when the list is
// empty or the anchor went away.
QCoro::Task<void> showMicPicker(QWidget *anchor, CallCubit &call);

// The share-target menu under `anchor`: displays then windows, in the engine's order. The choice is
// the next share's target, and starts sharing when nothing is shared yet. No menu when a list fails,
// both are empty, or the anchor went away.
QCoro::Task<void> showShareTargetPicker(QWidget *anchor, CallCubit &call);

// A target as the menus name it: "🖥️ name (WxH)" or "🪟 owner — title".
QString shareTargetLabel(const ShareTarget &target);

// The menus' rows, split out so their texts and marks can be checked without a menu.
QList<DevicePickerEntry> micPickerEntries(const QList<AudioInputDevice> &devices,
                                          const std::optional<AudioInputDevice> &selected);
QList<DevicePickerEntry> shareTargetEntries(const QList<ShareTarget> &targets,
                                            const std::optional<DisplayInfo> &selectedDisplay,
                                            const std::optional<WindowInfo> &selectedWindow);

} // namespace vesk
