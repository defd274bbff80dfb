#pragma once

#include <QApplication>
#include <QEvent>
#include <QWidget>
#include <functional>
#include <utility>

// Calls `painted` once, at the first paint of any widget of `window`, as the host's probe sees it (opaque
// content hides the window's own paint).
class FirstPaintProbe : public QObject
{
public:
    FirstPaintProbe(QWidget &window, std::function<void()> painted)
        : _window(window)
        , _painted(std::move(painted))
    {
        qApp->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Paint && _painted && watched->isWidgetType()
            && static_cast<QWidget *>(watched)->window() == &_window)
            std::exchange(_painted, nullptr)();
        return false;
    }

private:
    QWidget &_window;
    std::function<void()> _painted;
};
