#pragma once

#include <QDateTime>
#include <QElapsedTimer>
#include <QLabel>

class QTimer;

namespace vesk {

// The running time of a call as mm:ss (minutes are not split into hours), redrawn every second while
// shown. Digits are drawn in cells of one width, so the text does not jitter while it counts. The start
// is read against the wall clock once; from then on the time counts on the monotonic clock, so a clock
// set forward or back during the call does not change it.
class ElapsedTimeText : public QLabel
{
    Q_OBJECT

public:
    explicit ElapsedTimeText(const QDateTime &start, QWidget *parent = nullptr);

    void setStart(const QDateTime &start);
    QDateTime start() const { return _start; }
    bool isTicking() const;

    // "01:05" for 65 s; a start later than `now` (the clock was set back) reads "00:00".
    static QString format(const QDateTime &start, const QDateTime &now);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    void refresh();
    int digitWidth() const;
    int textWidth() const;

    QDateTime _start;
    // How long before the start was given the call had been running, and the time since.
    qint64 _runningBeforeMs = 0;
    QElapsedTimer _sinceStart;
    QTimer *_tick;
};

} // namespace vesk
