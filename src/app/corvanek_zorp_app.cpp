#include "corvanek_zorp_app.h"

#include "core/preferences_store.h"
#include "runtime/engine.h"
#include "tulvane/tulvane_theme.h"

#include <QLocale>
#include <QVBoxLayout>
#include <QWidget>

namespace vesk {

CorvanekZorpApp::CorvanekZorpApp(Engine &engine, std::unique_ptr<PreferencesStore> preferences)
    : QObject(&engine)
    , _preferences(std::move(preferences))
{
    QWidget *view = engine.view();
    if (QWidget *window = engine.topLevelWindow(); window && window != view)
        window->setWindowTitle(QLatin1String(kTitle));
    view->setLocale(QLocale(QLocale::Portuguese, QLocale::Brazil));
    view->setPalette(tulvane::TulvaneTheme::buildDark().palette());
    view->setAutoFillBackground(true);

    auto *layout = new QVBoxLayout(view);
    layout->setContentsMargins(0, 0, 0, 0);
    _home = new QWidget(view);
    _home->setObjectName(QStringLiteral("home"));
    _home->setAutoFillBackground(true);
    layout->addWidget(_home);
}

CorvanekZorpApp::~CorvanekZorpApp()
{
    // Screens read the holders, so they go before the holders are closed.
    delete _home.data();
    _scope.teardown();
}

} // namespace vesk
