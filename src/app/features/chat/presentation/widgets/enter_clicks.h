#pragma once

class QAbstractButton;

namespace vesk {

// Makes Enter and Return press `button` as Space does, for buttons reached with Tab.
void clickOnEnter(QAbstractButton *button);

} // namespace vesk
