#include "unsent_quit_guard.h"

#include "core/log.h"
#include "features/chat/presentation/widgets/dialogs/confirmation_dialog.h"
#include "tulvane/tulvane_modal_layer.h"

#include <QEvent>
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
}

QString UnsentQuitGuard::questionText(int count)
{
    if (count == 1)
        return QStringLiteral("1 mensagem ainda não foi enviada e será perdida se você sair agora.");
    return QStringLiteral("%1 mensagens ainda não foram enviadas e serão perdidas se você sair agora.")
        .arg(count);
}

bool UnsentQuitGuard::eventFilter(QObject *watched, QEvent *event)
{
    if (watched != _window || event->type() != QEvent::Close || _confirmed)
        return QObject::eventFilter(watched, event);
    const int count = _unsentCount();
    if (count <= 0)
        return QObject::eventFilter(watched, event);
    event->ignore();
    // A question answered is hidden at once and deleted later.
    if (!_question || !_question->isVisible())
        ask(count);
    return true;
}

void UnsentQuitGuard::ask(int count)
{
    logLine("UnsentQuitGuard", QStringLiteral("quit asked with %1 unsent message(s)").arg(count));
    // The tray quits a window that may be hidden: the question needs it shown.
    if (_window->isMinimized())
        _window->showNormal();
    else
        _window->show();
    _window->raise();
    _window->activateWindow();
    const QPointer<UnsentQuitGuard> self(this);
    _question = ConfirmationDialog::show(_content, QStringLiteral("Sair do Vesk?"), questionText(count),
                                         QStringLiteral("Sair mesmo assim"), [self] {
                                             if (!self)
                                                 return;
                                             self->_confirmed = true;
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
