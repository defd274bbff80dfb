#pragma once

#include <QPushButton>

namespace vesk {

// One choice of the hub's device-mode selector: a rounded chip with an emoji and a label, filled blue
// with a bold label when it is the device's mode.
class ModeSelectionButton : public QPushButton
{
    Q_OBJECT

public:
    ModeSelectionButton(const QString &emoji, const QString &label, bool selected, QWidget *parent = nullptr);

    bool isSelected() const { return _selected; }

private:
    bool _selected;
};

} // namespace vesk
