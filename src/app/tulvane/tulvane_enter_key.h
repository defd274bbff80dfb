#pragma once

#include <QEvent>
#include <QKeyEvent>

namespace vesk::tulvane {

// A press of Return or Enter (the keypad's too) with no other modifier and not a repeat: the key that
// presses a focused button.
inline bool isPlainEnterPress(const QEvent *event)
{
    if (event->type() != QEvent::KeyPress)
        return false;
    const auto *key = static_cast<const QKeyEvent *>(event);
    return (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) && !key->isAutoRepeat()
        && (key->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier;
}

} // namespace vesk::tulvane
