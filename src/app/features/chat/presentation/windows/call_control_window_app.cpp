#include "call_control_window_app.h"

#include "call_control_window_model.h"
#include "core/log.h"
#include "runtime/engine.h"
#include "tulvane/tulvane_theme.h"

#include <QCloseEvent>
#include <QJsonObject>
#include <QWidget>

namespace vesk {

CallControlWindowApp::CallControlWindowApp(Engine &engine, qint64 mainWindowId, QVariantMap initialState)
    : QObject(&engine)
    , _model(new CallControlWindowModel(engine, mainWindowId, std::move(initialState), this))
{
    QWidget *view = engine.view();
    view->setPalette(tulvane::TulvaneTheme::buildDark().palette());
    view->setAutoFillBackground(true);
    if (QWidget *window = engine.topLevelWindow(); window && window != view)
        window->installEventFilter(this);
    _model->start();
}

std::optional<CallControlWindowApp::Launch> CallControlWindowApp::readLaunch(const QJsonObject &argument)
{
    const QJsonValue id = argument.value(QStringLiteral("mainWindowId"));
    const QJsonValue state = argument.value(QStringLiteral("initialState"));
    bool numeric = false;
    const qint64 mainWindowId = id.toString().toLongLong(&numeric);
    if (!id.isString() || !numeric || !state.isObject()) {
        logLine("CallControlWindowApp",
                QStringLiteral("launch argument without a text mainWindowId or an object initialState"));
        return std::nullopt;
    }
    return Launch {mainWindowId, state.toObject().toVariantMap()};
}

bool CallControlWindowApp::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::Close && watched->isWidgetType()) {
        // Only the main window ends the call; closing this window only takes it out of sight.
        event->ignore();
        static_cast<QWidget *>(watched)->hide();
        return true;
    }
    return QObject::eventFilter(watched, event);
}

} // namespace vesk
