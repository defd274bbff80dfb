/*
 * Builds and runs the call's device menus. micPickerEntries and shareTargetEntries turn device
 * lists into rows, with a check mark on the current choice. showMicPicker and
 * showShareTargetPicker fetch their lists from CallCubit, await showDevicePickerMenu, and then
 * apply the chosen index to that same list. Across each co_await, the anchor and the cubit are
 * guarded with QPointer, because either may be destroyed while a list loads or the menu is open.
 * An absent or out-of-range index ends the picker with no effect.
 */
#include "call_device_menus.h"

#include "call_icons.h"
#include "features/call/presentation/call_cubit.h"
#include "tulvane/tulvane_colors.h"

#include <QPointer>
#include <QWidget>

namespace vesk {

namespace colors = tulvane::colors;

namespace {

bool stillShown(const QPointer<QWidget> &anchor)
{
    return anchor && anchor->isVisible();
}

QList<ShareTarget> targetsOf(const QList<DisplayInfo> &displays, const QList<WindowInfo> &windows)
{
    // Displays come first, then windows; the index the menu returns refers to positions in this
    // combined list.
    QList<ShareTarget> targets;
    for (const DisplayInfo &display : displays)
        targets.append(display);
    for (const WindowInfo &window : windows)
        targets.append(window);
    return targets;
}

// Records the choice and, when nothing is shared yet, starts sharing it; while a share runs the choice
// only sets the next start's target.
QCoro::Task<void> applyShareTarget(CallCubit &call, ShareTarget target)
{
    // The guard is read after the switch call and before the cubit's state is used.
    QPointer<CallCubit> guard(&call);
    if (const auto *display = std::get_if<DisplayInfo>(&target))
        call.switchDisplay(*display);
    else
        call.switchWindow(std::get<WindowInfo>(target));
    if (guard && !call.state().session.isScreenSharing)
        co_await call.toggleScreenShare();
}

} // namespace

QString shareTargetLabel(const ShareTarget &target)
{
    if (const auto *display = std::get_if<DisplayInfo>(&target)) {
        // For example, a display named Main at 2560 by 1440 reads "🖥️ Main (2560x1440)".
        return QStringLiteral("🖥️ %1 (%2x%3)")
            .arg(display->name)
            .arg(display->width)
            .arg(display->height);
    }
    return QStringLiteral("🪟 ") + std::get<WindowInfo>(target).name();
}

QList<DevicePickerEntry> micPickerEntries(const QList<AudioInputDevice> &devices,
                                          const std::optional<AudioInputDevice> &selected)
{
    QList<DevicePickerEntry> entries;
    for (const AudioInputDevice &device : devices) {
        // Devices are matched by id; with no selection, no row is marked.
        const bool chosen = selected && selected->id == device.id;
        entries.append(DevicePickerEntry {device.label, chosen,
                                          chosen
                                              ? CallIcons::icon(CallIcons::Kind::checkCircle, colors::accent)
                                              : CallIcons::icon(CallIcons::Kind::mic, colors::mutedText)});
    }
    return entries;
}

QList<DevicePickerEntry> shareTargetEntries(const QList<ShareTarget> &targets,
                                            const std::optional<DisplayInfo> &selectedDisplay,
                                            const std::optional<WindowInfo> &selectedWindow)
{
    // No display chosen: the first listed display stands for the default.
    std::optional<qint64> displayId;
    if (selectedDisplay) {
        displayId = selectedDisplay->id;
    } else {
        for (const ShareTarget &target : targets) {
            if (const auto *display = std::get_if<DisplayInfo>(&target)) {
                displayId = display->id;
                break;
            }
        }
    }
    QList<DevicePickerEntry> entries;
    for (const ShareTarget &target : targets) {
        bool chosen = false;
        if (const auto *display = std::get_if<DisplayInfo>(&target))
            chosen = !selectedWindow && displayId == display->id;
        else
            chosen = selectedWindow && selectedWindow->id == std::get<WindowInfo>(target).id;
        entries.append(
            DevicePickerEntry {shareTargetLabel(target), chosen,
                               chosen ? CallIcons::icon(CallIcons::Kind::checkCircle, colors::accent)
                                      : CallIcons::icon(CallIcons::Kind::emptyCircle, colors::mutedText)});
    }
    return entries;
}

QCoro::Task<void> showMicPicker(QWidget *anchor, CallCubit &call)
{
    const QPointer<QWidget> guard(anchor);
    const QList<AudioInputDevice> devices = call.listInputDevices();
    // The anchor is checked after the list is read, in case it was hidden or deleted meanwhile; an
    // empty list shows no menu.
    if (!stillShown(guard) || devices.isEmpty())
        co_return;
    const QPointer<CallCubit> callGuard(&call);
    const std::optional<int> chosen
        = co_await showDevicePickerMenu(anchor, micPickerEntries(devices, call.selectedMicDevice()));
    // The index is checked against the list that was shown, and the cubit is checked because the
    // menu's wait may outlive it.
    if (!chosen || !callGuard || *chosen < 0 || *chosen >= devices.size())
        co_return;
    co_await call.switchMicDevice(devices.at(*chosen));
}

QCoro::Task<void> showShareTargetPicker(QWidget *anchor, CallCubit &call)
{
    const QPointer<QWidget> guard(anchor);
    const QPointer<CallCubit> callGuard(&call);
    const Outcome<QList<DisplayInfo>> displays = co_await call.listDisplays();
    // The two lists load one after the other, and a failure in either ends the picker without any
    // notice.
    if (!callGuard || !displays.ok())
        co_return;
    const Outcome<QList<WindowInfo>> windows = co_await call.listWindows();
    // The anchor is checked only once both lists have arrived, right before the menu would open
    // under it.
    if (!callGuard || !windows.ok() || !stillShown(guard))
        co_return;
    const QList<ShareTarget> targets = targetsOf(displays.value(), windows.value());
    if (targets.isEmpty())
        co_return;
    const std::optional<int> chosen = co_await showDevicePickerMenu(
        anchor, shareTargetEntries(targets, call.selectedDisplay(), call.selectedWindow()));
    if (!chosen || !callGuard || *chosen < 0 || *chosen >= targets.size())
        co_return;
    // The chosen target is copied out of the list before applyShareTarget runs, so the coroutine
    // works on its own copy.
    co_await applyShareTarget(call, targets.at(*chosen));
}

} // namespace vesk
