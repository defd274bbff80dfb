#pragma once

#include <QCoro/QCoroTask>
#include <QIcon>
#include <QList>
#include <QString>
#include <optional>

class QMenu;
class QWidget;

namespace vesk {

// One entry of a device or share-target menu.
struct DevicePickerEntry
{
    QString label;
    bool selected = false;
    QIcon icon;
};

// Opens a menu of `entries` under `anchor` (from its bottom-left corner, moved left or up as far as it
// takes to stay inside the window), 48 px rows with a 16 px icon and the label on one line, cut with an
// ellipsis; the selected entry's label is bold beside the icon the caller marks it with (a menu cannot
// colour one entry's text alone).
// Labels are plain text: "&" is never a shortcut mark. Yields the chosen entry's index, or nothing
// when the menu is dismissed or the anchor is not laid out. The menu is not modal (no nested event
// loop), so inter-window calls keep flowing while it is open.
QCoro::Task<std::optional<int>> showDevicePickerMenu(QWidget *anchor, QList<DevicePickerEntry> entries);

// The menu currently open for `anchor`'s window, for tests and keyboard hand-off; none when closed.
QMenu *openDevicePickerMenu();

} // namespace vesk
