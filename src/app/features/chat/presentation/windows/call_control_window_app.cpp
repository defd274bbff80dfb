/*
 * Sets up the call-control window when its own app starts. It creates the window's model, an HTTP
 * client and a diagnostic log service for this window alone, and the home page filling the
 * engine's view. Notices from the model become failure snackbars over the page, and a close of the
 * top-level window is filtered into a hide. The model is started last, after the page exists and
 * is connected to it.
 */
#include "call_control_window_app.h"

#include "app_scope.h"
#include "call_control_bar_content.h"
#include "call_control_window_model.h"
#include "core/diagnostic_log_sink.h"
#include "core/log.h"
#include "core/services/diagnostic_log_service.h"
#include "core/services/http_client.h"
#include "runtime/engine.h"
#include "tulvane/tulvane_overlay.h"
#include "tulvane/tulvane_theme.h"

#include <QCloseEvent>
#include <QJsonObject>
#include <QVBoxLayout>
#include <QWidget>

namespace vesk {

CallControlWindowApp::CallControlWindowApp(Engine &engine, qint64 mainWindowId, QVariantMap initialState)
    : QObject(&engine)
    , _model(new CallControlWindowModel(engine, mainWindowId, std::move(initialState), this))
{
    const AppServices services = AppServices::fromBuild();
    _http = new HttpClient(QList<QUrl> {services.chatServer, services.accountServer}, this);
    // The log service gets this window's HTTP client, a session storage, the chat server and the
    // shared log sink; the client is parented to this object.
    _logService = std::make_shared<DiagnosticLogService>(*_http, SecureSessionStorage(), services.chatServer,
                                                         DiagnosticLogSink::instance());
    QWidget *view = engine.view();
    // The dark theme's palette, with auto fill on, paints the view behind the page.
    view->setPalette(tulvane::TulvaneTheme::buildDark().palette());
    view->setAutoFillBackground(true);
    _content = new CallControlBarContent(*_model, _logService, view);
    auto *fill = new QVBoxLayout(view);
    fill->setContentsMargins(0, 0, 0, 0);
    fill->addWidget(_content);
    connect(_model, &CallControlWindowModel::noticeRequested, _content,
            [content = _content](const QString &text) {
                tulvane::TulvaneOverlay::of(content).showSnackbar(
                    tulvane::TulvaneNotice(text, tulvane::TulvaneNotice::Kind::Failure));
            });
    // The filter goes on the top-level window only when it differs from the view, so the view
    // itself is never hidden by a close.
    if (QWidget *window = engine.topLevelWindow(); window && window != view)
        window->installEventFilter(this);
    _model->start();
}

std::optional<CallControlWindowApp::Launch> CallControlWindowApp::readLaunch(const QJsonObject &argument)
{
    const QJsonValue id = argument.value(QStringLiteral("mainWindowId"));
    const QJsonValue state = argument.value(QStringLiteral("initialState"));
    bool numeric = false;
    // The id travels as text. The check below refuses a non-text id, a text that is not a number,
    // and a missing or non-object state.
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
