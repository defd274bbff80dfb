/*
 * A bare top-level window that holds one content widget edge to edge. create() sets title,
 * position and size, applies the title-bar theme, then hands over to the subclass's onCreate;
 * closing runs onDestroy and can end the event loop.
 */
#include "host_window.h"

#include "platform/host_platform.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QVBoxLayout>

namespace vesk::host {

HostWindow::HostWindow(QWidget *parent)
    : QWidget(parent)
{
    // Zero margins and spacing let the content fill the whole client area.
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
}

bool HostWindow::create(const QString &title, QPoint origin, QSize size)
{
    setWindowTitle(title);
    move(origin);
    resize(size);
    HostPlatform::applyTitleBarTheme(*this);
    return onCreate();
}

void HostWindow::setContent(QWidget *content)
{
    // Only one content widget is kept; a new one replaces and deletes the old.
    if (_content)
        delete _content;
    _content = content;
    layout()->addWidget(content);
    // With the content as focus proxy, focus given to the window lands in the content.
    setFocusProxy(content);
    content->setFocus();
}

void HostWindow::closeEvent(QCloseEvent *event)
{
    onDestroy();
    event->accept();
    // Only the window marked by setQuitOnClose ends the program; others just close.
    if (_quitOnClose)
        QCoreApplication::exit(0);
}

void HostWindow::changeEvent(QEvent *event)
{
    // Re-applied on each system theme change so the title bar follows it.
    if (event->type() == QEvent::ThemeChange)
        HostPlatform::applyTitleBarTheme(*this);
    QWidget::changeEvent(event);
}

} // namespace vesk::host
