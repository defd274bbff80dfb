/*
 * Draws a call's running time as mm:ss, with each digit in a cell of the same width. setStart
 * reads the wall clock once to find how long the call has already run and starts a monotonic
 * timer. refresh adds the two and formats the sum from the epoch. A one-second timer runs refresh
 * only while the widget is shown. sizeHint and paintEvent use the same cell measure, so the
 * laid-out width matches what is drawn.
 */
#include "elapsed_time_text.h"

#include "tulvane/tulvane_colors.h"
#include "tulvane/tulvane_fonts.h"

#include <QPainter>
#include <QTimer>

namespace vesk {

namespace {

constexpr int kTickMs = 1000;
constexpr int kPixelSize = 12;

} // namespace

ElapsedTimeText::ElapsedTimeText(const QDateTime &start, QWidget *parent)
    : QLabel(parent)
    , _tick(new QTimer(this))
{
    setObjectName(QStringLiteral("elapsedTimeText"));
    setTextFormat(Qt::PlainText);
    setFont(tulvane::TulvaneFonts::font(kPixelSize));
    QPalette palette = this->palette();
    palette.setColor(QPalette::WindowText, tulvane::colors::mutedText);
    setPalette(palette);
    _tick->setInterval(kTickMs);
    connect(_tick, &QTimer::timeout, this, &ElapsedTimeText::refresh);
    setStart(start);
}

void ElapsedTimeText::setStart(const QDateTime &start)
{
    // The same start is skipped only once the timer has been started, so the first call from the
    // constructor always sets things up, even with an invalid start.
    if (_sinceStart.isValid() && start == _start)
        return;
    _start = start;
    // An invalid start counts from zero. A start 5 s in the future gives −5000 ms, and format
    // clamps that to "00:00" until it is passed.
    _runningBeforeMs = start.isValid() ? start.msecsTo(QDateTime::currentDateTime()) : 0;
    _sinceStart.start();
    refresh();
}

bool ElapsedTimeText::isTicking() const
{
    return _tick->isActive();
}

QString ElapsedTimeText::format(const QDateTime &start, const QDateTime &now)
{
    // Minutes never wrap into hours: 3725 s gives "62:05".
    const qint64 seconds = qMax<qint64>(0, start.secsTo(now));
    return QStringLiteral("%1:%2")
        .arg(seconds / 60, 2, 10, QLatin1Char('0'))
        .arg(seconds % 60, 2, 10, QLatin1Char('0'));
}

void ElapsedTimeText::refresh()
{
    // Counting from the epoch lets the summed milliseconds go through format as a pair of dates.
    const QDateTime origin = QDateTime::fromMSecsSinceEpoch(0);
    const QString next = format(origin, origin.addMSecs(_runningBeforeMs + _sinceStart.elapsed()));
    if (next == text())
        return;
    // A change in length, such as "99:59" to "100:00", changes the width, so the layout is asked
    // to size the label again.
    const bool wider = next.size() != text().size();
    setText(next);
    if (wider)
        updateGeometry();
}

void ElapsedTimeText::showEvent(QShowEvent *event)
{
    QLabel::showEvent(event);
    // The text is updated before the timer starts, so a label shown after a pause does not show a
    // stale time for up to a second.
    refresh();
    _tick->start();
}

void ElapsedTimeText::hideEvent(QHideEvent *event)
{
    _tick->stop();
    QLabel::hideEvent(event);
}

int ElapsedTimeText::digitWidth() const
{
    const QFontMetrics metrics(font());
    int widest = 0;
    // The widest of the ten digits sets the cell width, so 1 and 8 take the same space.
    for (char digit = '0'; digit <= '9'; ++digit)
        widest = qMax(widest, metrics.horizontalAdvance(QLatin1Char(digit)));
    return widest;
}

int ElapsedTimeText::textWidth() const
{
    const QFontMetrics metrics(font());
    const int cell = digitWidth();
    int width = 0;
    for (const QChar c : text())
        width += c.isDigit() ? cell : metrics.horizontalAdvance(c);
    return width;
}

QSize ElapsedTimeText::sizeHint() const
{
    const QMargins margins = contentsMargins();
    return QSize(textWidth() + margins.left() + margins.right(),
                 QFontMetrics(font()).height() + margins.top() + margins.bottom());
}

QSize ElapsedTimeText::minimumSizeHint() const
{
    return sizeHint();
}

void ElapsedTimeText::paintEvent(QPaintEvent *)
{
    // Each digit centred in a cell as wide as the widest digit: tabular figures without a font feature.
    QPainter painter(this);
    painter.setFont(font());
    painter.setPen(palette().color(QPalette::WindowText));
    const QRect box = contentsRect();
    const QFontMetrics metrics(font());
    const int cell = digitWidth();
    int x = box.left();
    // Centred and right alignment are worked out from textWidth, because the text is drawn one
    // character at a time.
    if (alignment() & Qt::AlignHCenter)
        x += (box.width() - textWidth()) / 2;
    else if (alignment() & Qt::AlignRight)
        x += box.width() - textWidth();
    for (const QChar c : text()) {
        const int width = c.isDigit() ? cell : metrics.horizontalAdvance(c);
        painter.drawText(QRect(x, box.top(), width, box.height()), Qt::AlignCenter, QString(c));
        x += width;
    }
}

} // namespace vesk
