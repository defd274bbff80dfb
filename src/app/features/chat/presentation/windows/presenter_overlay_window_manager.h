#pragma once

#include <QObject>
#include <QVariantMap>
#include <optional>

namespace vesk {

// The main window's owner of the presenter overlay, the window that shows viewers' strokes to the one
// who shares. Created hidden on first show; moved to another display only by "updateDisplay" when
// shown again. An overlay the user closed is forgotten: the next show creates a fresh one.
class PresenterOverlayWindowManager : public QObject
{
    Q_OBJECT

public:
    explicit PresenterOverlayWindowManager(qint64 mainWindowId, QObject *parent = nullptr);

    void show(std::optional<qint64> displayId);
    void hide();
    void pushAnnotation(const QVariantMap &stroke);

    std::optional<qint64> windowId() const { return _windowId; }
    bool wantedVisible() const { return _wantedVisible; }

    static QString launchArgument(qint64 mainWindowId, std::optional<qint64> displayId);

private:
    qint64 _mainWindowId;
    std::optional<qint64> _windowId;
    bool _wantedVisible = false;
};

} // namespace vesk
