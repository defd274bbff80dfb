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
    LinkButton, // QPushButton drawn as an underlined accent link
};

// Sets the role's style name (the "tulvaneRole" property the stylesheet selects on) and the role's
// shadow on `widget`, and re-polishes it.
void applyRole(QWidget *widget, TulvaneRole role);

} // namespace vesk::tulvane
