#pragma once

#include "tulvane/tulvane_notice.h"

#include <QList>
#include <QPointer>
#include <QWidget>
#include <optional>

class QLabel;
class QTimer;

namespace vesk::tulvane {

class TulvaneSpinner;

// The snackbar queue of one window: a floating notice at the bottom of the window, shown for its
// duration, then the next one. Created through TulvaneOverlay.
class TulvaneSnackbarHost : public QWidget
{
    Q_OBJECT

public:
    explicit TulvaneSnackbarHost(QWidget *window);

    // Returns the notice's ticket, for withdraw.
    quint64 enqueue(const TulvaneNotice &notice);
    // Hides the notice on show now and moves on to the next.
    void dismissCurrent();
    // Takes back the notice of `ticket`, on show or waiting, when what it tells is over before its
    // time runs out (a notice that has gone already is left alone).
    void withdraw(quint64 ticket);
    const std::optional<TulvaneNotice> &current() const { return _current; }
    const QList<TulvaneNotice> &pending() const { return _pending; }
    QLabel *label() const { return _label; }
    TulvaneSpinner *spinner() const { return _spinner; }

    static QColor backgroundFor(const TulvaneNotice &notice);
    void relayout();
    // While `widget` is shown, notices stand above it instead of covering it (a row the user watches
    // at the foot of the window, such as the progress of uploads).
    void keepClearOf(QWidget *widget);

Q_SIGNALS:
    void currentChanged();

protected:
    void paintEvent(QPaintEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void showNext();
    void relayoutSoon();
    // The lowest y the notice may reach at `left`..`right` in the window.
    int floorFor(int left, int right) const;

    QLabel *_label;
    TulvaneSpinner *_spinner;
    QTimer *_timer;
    std::optional<TulvaneNotice> _current;
    quint64 _currentTicket = 0;
    QList<TulvaneNotice> _pending;
    // The tickets of _pending, in its order.
    QList<quint64> _pendingTickets;
    QList<QPointer<QWidget>> _keepClear;
};

} // namespace vesk::tulvane
