#pragma once

#include <QObject>
#include <QVariantMap>
#include <functional>
#include <optional>

namespace vesk {

// The main window's owner of the remote-screen viewer (held by the call state holder). It shows the
// window for one frame port; a new port replaces the window, so a restarted share never shows the
// ended stream's last picture. Strokes drawn in the viewer go to the stroke callback. A viewer the
// user closed is forgotten: the next show creates a fresh one.
class RemoteScreenWindowManager : public QObject
{
    Q_OBJECT

public:
    using StrokeCallback = std::function<void(const QVariantMap &stroke)>;

    explicit RemoteScreenWindowManager(QObject *parent = nullptr);

    // Without a main window id the manager opens nothing (a holder that serves no window).
    void setMainWindowId(qint64 mainWindowId);
    void setStrokeCallback(StrokeCallback callback) { _onStroke = std::move(callback); }

    void showForPort(quint16 port, const QString &userId, const QString &userName);
    void hide();
    void pushAnnotation(const QVariantMap &stroke);

    std::optional<qint64> windowId() const { return _windowId; }
    std::optional<quint16> port() const { return _port; }

    static QString launchArgument(quint16 port, qint64 mainWindowId, const QString &userName,
                                  const QString &userId);

private:
    void ensureInbox();

    std::optional<qint64> _mainWindowId;
    std::optional<qint64> _windowId;
    std::optional<quint16> _port;
    StrokeCallback _onStroke;
    bool _inboxReady = false;
};

} // namespace vesk
