#pragma once

#include <QJsonObject>
#include <QObject>
#include <QVariantMap>
#include <memory>
#include <optional>

namespace vesk {

class CallControlBarContent;
class CallControlWindowModel;
class DiagnosticLogService;
class Engine;
class HttpClient;

// The call-control window's application: its model, started at once so it answers the main window
// while hidden, and the window's close turned into a hide, since the call, its frame sockets and the
// camera push go on until the main window hides it for good.
class CallControlWindowApp : public QObject
{
    Q_OBJECT

public:
    CallControlWindowApp(Engine &engine, qint64 mainWindowId, QVariantMap initialState);

    CallControlWindowModel &model() const { return *_model; }
    CallControlBarContent &content() const { return *_content; }

    // The launch argument's fields, or nothing (logged) when they are not there: `mainWindowId` a text
    // holding a window id, `initialState` an object.
    struct Launch
    {
        qint64 mainWindowId = 0;
        QVariantMap initialState;
    };
    static std::optional<Launch> readLaunch(const QJsonObject &argument);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    CallControlWindowModel *_model;
    // The log upload runs on services of this window's own: it shares no objects with the main window.
    HttpClient *_http;
    std::shared_ptr<const DiagnosticLogService> _logService;
    CallControlBarContent *_content;
};

} // namespace vesk
