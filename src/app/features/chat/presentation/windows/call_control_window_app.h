#pragma once

#include <QJsonObject>
#include <QObject>
#include <QVariantMap>
#include <optional>

namespace vesk {

class CallControlWindowModel;
class Engine;

// The call-control window's application: its model, started at once so it answers the main window
// while hidden, and the window's close turned into a hide, since the call, its frame sockets and the
// camera push go on until the main window hides it for good.
class CallControlWindowApp : public QObject
{
    Q_OBJECT

public:
    CallControlWindowApp(Engine &engine, qint64 mainWindowId, QVariantMap initialState);

    CallControlWindowModel &model() const { return *_model; }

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
};

} // namespace vesk
