#pragma once

#include <QWidget>

namespace vesk::tulvane {

// A name that may show cut to "…" when it is short of room, because the whole of it shows elsewhere (a
// view or a list of its own). Any other text a user reads wraps or shows whole.
inline void markElidableName(QWidget *widget)
{
    widget->setProperty("tulvaneElidableName", true);
}

inline bool isElidableName(const QWidget *widget)
{
    return widget->property("tulvaneElidableName").toBool();
}

} // namespace vesk::tulvane
