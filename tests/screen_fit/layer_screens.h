#pragma once

#include <QString>

class QWidget;

namespace vesk {

class MainWindowHarness;

namespace screenfit {

// Opens `screen` (a dialog, sheet, panel or menu, by its name in the table) over the signed-in window
// of `harness` as the user would reach it; what to check (its layer, or the menu), or none when it did
// not open.
QWidget *openLayerScreen(const QString &screen, MainWindowHarness &harness);

} // namespace screenfit
} // namespace vesk
