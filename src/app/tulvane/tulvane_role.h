#pragma once

class QWidget;

namespace vesk::tulvane {

// The component styles of the theme. A widget given a role takes that role's look from the application
// stylesheet and the role's elevation as a shadow. Push buttons without a role are elevated buttons.
enum class TulvaneRole {
    ElevatedButton, // QPushButton
    OutlinedButton, // QPushButton
    TextButton, // QPushButton
    FloatingActionButton, // QPushButton or QToolButton
    Chip, // checkable QPushButton; checked = selected
    Card, // QFrame
    Dialog, // QFrame
    BottomSheet, // QFrame
    AppBar, // QFrame
};

// Sets the role's style name and shadow on `widget` and re-polishes it.
void applyRole(QWidget *widget, TulvaneRole role);

// The elevation of each role, in logical pixels.
qreal roleElevation(TulvaneRole role);

// The name the stylesheet selects on, in the "tulvaneRole" property.
const char *roleStyleName(TulvaneRole role);

} // namespace vesk::tulvane
