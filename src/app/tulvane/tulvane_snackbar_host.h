#pragma once

#include "tulvane/tulvane_notice.h"

#include <QList>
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

    void enqueue(const TulvaneNotice &notice);
    // Hides the notice on show now and moves on to the next.
    void dismissCurrent();
    const std::optional<TulvaneNotice> &current() const { return _current; }
    const QList<TulvaneNotice> &pending() const { return _pending; }
    QLabel *label() const { return _label; }
    TulvaneSpinner *spinner() const { return _spinner; }

    static QColor backgroundFor(const TulvaneNotice &notice);
    void relayout();

Q_SIGNALS:
    void currentChanged();

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    void showNext();

    QLabel *_label;
    TulvaneSpinner *_spinner;
    QTimer *_timer;
    std::optional<TulvaneNotice> _current;
    QList<TulvaneNotice> _pending;
};

} // namespace vesk::tulvane
