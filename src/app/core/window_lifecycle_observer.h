#pragma once

#include <QObject>
#include <QPointer>
#include <optional>

class QWidget;

namespace vesk {

// The lifecycle of one top-level window in Qt's terms: active while it has the focus, inactive while
// it is visible without it, hidden while it is minimised or not shown. Each change is told once.
class WindowLifecycleObserver : public QObject
{
    Q_OBJECT

public:
    explicit WindowLifecycleObserver(QWidget *window, QObject *parent = nullptr);

    std::optional<Qt::ApplicationState> state() const { return _state; }
    // Qt's own name of the state ("ApplicationActive").
    static QString name(Qt::ApplicationState state);

Q_SIGNALS:
    void stateChanged(Qt::ApplicationState state);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void moveTo(Qt::ApplicationState state);
    Qt::ApplicationState visibleState() const;

    QPointer<QWidget> _window;
    std::optional<Qt::ApplicationState> _state;
};

} // namespace vesk
