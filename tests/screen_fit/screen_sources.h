#pragma once

#include <QStringList>

namespace vesk::screenfit {

// Every screen the program's sources can open, by a key: the file name (without its extension) of a
// source that opens a layer (a dialog, a sheet, a panel) or makes a menu, the class of a page it pushes
// on the page stack, the kind of a secondary window it starts. Read from the sources under `appDir`.
QStringList screensInSources(const QString &appDir);

} // namespace vesk::screenfit
