/*
 * Holds back the program's end while messages are unsent. An event filter on the window stops its
 * Close, and the session manager's commitDataRequest goes through confirmEnd. Both paths show the
 * question through ask(), and at most one question is open at a time. The question's confirm
 * callback sets _confirmed, and after that neither path asks again.
 */
#include "unsent_quit_guard.h"

#include "core/log.h"
#include "features/chat/presentation/widgets/dialogs/confirmation_dialog.h"
#include "tulvane/tulvane_modal_layer.h"

#include <QEvent>
#include <QEventLoop>
#include <QGuiApplication>
#include <QSessionManager>
#include <QWidget>

namespace vesk {

UnsentQuitGuard::UnsentQuitGuard(QWidget *window, QWidget *content, std::function<int()> unsentCount)
    : QObject(content)
    , _window(window)
    , _content(content)
    , _unsentCount(std::move(unsentCount))
{
    if (_window)
        _window->installEventFilter(this);
    // Direct: the session manager wants the answer before this handler returns.
    connect(qGuiApp, &QGuiApplication::commitDataRequest, this, &UnsentQuitGuard::onCommitDataRequest,
            Qt::DirectConnection);
}

void UnsentQuitGuard::onCommitDataRequest(QSessionManager &manager)
{
    // With nothing unsent the handler returns without touching the manager, so the session ends as
    // usual.
    const int count = _unsentCount();
    if (count <= 0)
        return;
    // When no question may be shown, the loss is only logged and the session is not held back.
    if (!manager.allowsInteraction()) {
        logLine(
            "UnsentQuitGuard",
            QStringLiteral("desktop session ends with %1 unsent message(s); no question allowed").arg(count));
        return;
    }
    if (!confirmEnd())
        manager.cancel();
    manager.release();
}

bool UnsentQuitGuard::confirmEnd()
{
    const int count = _unsentCount();
    // Once confirmed, later calls return true at once without a new question.
    if (count <= 0 || _confirmed)
        return true;
    // A question already open from a window close is reused, not doubled; a new one gets
    // closeWindow false, since the session's end stops the program.
    if (!_question || !_question->isVisible())
        ask(count, false);
    QEventLoop answered;
    // The local loop ends when the question is destroyed, or, for a modal layer, when it emits
    // finished.
    connect(_question, &QObject::destroyed, &answered, &QEventLoop::quit);
    if (auto *layer = qobject_cast<tulvane::TulvaneModalLayer *>(_question.data()))
        connect(layer, &tulvane::TulvaneModalLayer::finished, &answered, &QEventLoop::quit);
    // The loop runs only while the question is shown; afterwards _confirmed holds the answer.
    if (_question && _question->isVisible())
        answered.exec();
    return _confirmed;
}

QString UnsentQuitGuard::questionText(int count)
{
    // One message takes the singular sentence; every other count takes the plural one with the
    // number filled in.
    if (count == 1)
        return QStringLiteral("1 mensagem ainda não foi enviada e será perdida se você sair agora.");
    return QStringLiteral("%1 mensagens ainda não foram enviadas e serão perdidas se você sair agora.")
        .arg(count);
}

bool UnsentQuitGuard::eventFilter(QObject *watched, QEvent *event)
{
    // Other objects, other events and any close after confirmation pass through, so a confirmed
    // close goes ahead.
    if (watched != _window || event->type() != QEvent::Close || _confirmed)
        return QObject::eventFilter(watched, event);
    const int count = _unsentCount();
    if (count <= 0)
        return QObject::eventFilter(watched, event);
    // Ignoring the event and returning true keeps the window open while the question is out.
    event->ignore();
    // A question answered is hidden at once and deleted later.
    if (!_question || !_question->isVisible())
        ask(count, true);
    return true;
}

void UnsentQuitGuard::ask(int count, bool closeWindow)
{
    logLine("UnsentQuitGuard", QStringLiteral("quit asked with %1 unsent message(s)").arg(count));
    // The tray quits a window that may be hidden: the question needs it shown.
    if (_window->isMinimized())
        _window->showNormal();
    else
        _window->show();
    _window->raise();
    _window->activateWindow();
    // The callback may run after the guard is gone, so it holds a QPointer and checks it first.
    const QPointer<UnsentQuitGuard> self(this);
    _question = ConfirmationDialog::show(_content, QStringLiteral("Sair do Vesk?"), questionText(count),
                                         QStringLiteral("Sair mesmo assim"), [self, closeWindow] {
                                             if (!self)
                                                 return;
                                             // Set before the close is queued, so that close
                                             // passes the event filter instead of asking again.
                                             self->_confirmed = true;
                                             if (!closeWindow)
                                                 return;
                                             // After the layer has closed: the close ends the program.
                                             QMetaObject::invokeMethod(
                                                 self,
                                                 [self] {
                                                     if (self && self->_window)
                                                         self->_window->close();
                                                 },
                                                 Qt::QueuedConnection);
                                         });
}

} // namespace vesk
