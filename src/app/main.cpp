#include "runtime/engine.h"
#include "tulvane/tulvane_colors.h"
#include "tulvane/tulvane_theme.h"

#include <QPalette>
#include <QWidget>

// The one symbol the module exports; the host and the multi-window plug-in run it once per window.
extern "C" __attribute__((visibility("default"))) int vesk_app_main(vesk::Engine *engine, int argc,
                                                                    const char *const *argv)
{
    Q_UNUSED(argc);
    Q_UNUSED(argv);
    // Process-wide: the first window installs it, later windows share it.
    vesk::tulvane::TulvaneTheme::install();
    QWidget *view = engine->view();
    QPalette palette = view->palette();
    palette.setColor(QPalette::Window, vesk::tulvane::colors::page);
    view->setPalette(palette);
    view->setAutoFillBackground(true);
    return 0;
}
