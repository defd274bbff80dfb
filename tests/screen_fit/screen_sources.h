#pragma once

#include <QStringList>

namespace vesk::screenfit {

// Every screen the program's sources can open, found by what opens it, by a key: "file:function" for a
// window, dialog, message box, menu, popup or in-window layer opened in a function (the source's name
// without its extension, and the definition the opening lies in; one key however many it opens there),
// the class of a page pushed on the page stack, the kind of a secondary window started. Read from every
// source under `appDir`.
QStringList screensInSources(const QString &appDir);

// The same, of one source's text; `file` is its name without the extension. The names of the classes
// that are windows by what they derive from (QDialog, QMessageBox, QMenu and theirs) in `windowClasses`.
QStringList screensInSource(const QString &file, const QString &text, const QStringList &windowClasses);

// The classes that are windows in these texts: Qt's dialogs, message boxes and menus, and every class
// derived from one of them, however far down.
QStringList windowClassesIn(const QStringList &texts);

} // namespace vesk::screenfit
