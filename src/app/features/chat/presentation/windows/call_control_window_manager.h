#pragma once

#include "core/outcome.h"
#include "runtime/method_result.h"

#include <QCoro/QCoroTask>
#include <QObject>
#include <QVariantMap>
#include <functional>
#include <optional>

namespace vesk {

// The main window's owner of the floating call-control window: creates it hidden with the first
// snapshot, shows and hides it, pushes snapshots, strokes and the presenter's camera layout into it,
// and answers its ten actions through the main window's inbox. Pushes never fail the caller: a window
// that is gone or not ready is simply not reached.
class CallControlWindowManager : public QObject
{
    Q_OBJECT

public:
    struct Actions
    {
        std::function<void()> toggleMic;
        std::function<void()> toggleScreenShare;
        std::function<void()> toggleCameraVideo;
        std::function<void()> hangup;
        std::function<void()> expandScreenView;
        std::function<void(const QVariantMap &stroke)> drawStroke;
        std::function<void(bool overlayOnScreen)> setPresenterCameraLayout;
        std::function<void()> toggleHuddleRecording;
        // The map "displays", "windows", "selectedDisplayId", "selectedWindowId", or why not.
        std::function<QCoro::Task<Outcome<QVariantMap>>()> listShareTargets;
        std::function<void(const QString &kind, const QVariantMap &info)> startScreenShareWithTarget;
    };

    CallControlWindowManager(qint64 mainWindowId, Actions actions, QObject *parent = nullptr);

    void show(const QVariantMap &snapshot);
    void pushState(const QVariantMap &snapshot);
    // Always hides: "stopAllMedia" goes first without waiting, so its failure leaves no stale window.
    void hide();
    void pushAnnotation(const QVariantMap &stroke);
    void pushPresenterCameraLayout(bool overlayOnScreen);
    // Shows `text` as a failure notice in the window while it is meant to be seen; false otherwise.
    bool pushNotice(const QString &text);

    std::optional<qint64> windowId() const { return _windowId; }
    bool wantedVisible() const { return _wantedVisible; }

    static QString launchArgument(qint64 mainWindowId, const QVariantMap &initialState);

private:
    void ensureInbox();
    bool route(qint64 from, const QString &method, const QVariant &arguments,
               std::function<void(const MethodResult &)> reply);
    void invoke(const QString &method, const QVariant &arguments = {});

    qint64 _mainWindowId;
    Actions _actions;
    std::optional<qint64> _windowId;
    bool _inboxReady = false;
    bool _wantedVisible = false;
};

} // namespace vesk
