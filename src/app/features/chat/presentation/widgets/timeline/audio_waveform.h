#pragma once

#include <QList>
#include <QRectF>
#include <QString>

class QPainter;

namespace vesk {

// The seeded bar waveform of a voice clip, as pure functions: the bars come from the clip's key, not
// from the audio, so one clip shows the same bars everywhere. The message rows and the composer's
// recording bar paint it.
class AudioWaveform
{
public:
    enum class Knob { hidden, rest, hovering, dragging };

    static QString defaultSeedKey() { return QStringLiteral("corvanek_zorp_default"); }
    // Heights in px of `count` bars for `seedKey` (empty: the default key).
    static QList<qreal> barHeights(const QString &seedKey, int count, qreal maxBarHeight);
    // Width of each bar in `width` px, 2 px apart, never below 1.8 px.
    static qreal barWidth(qreal width, int count);
    // Bars, the played part in the gradient and the knob at `progress` (0..1).
    static void paint(QPainter &painter, const QRectF &rect, const QList<qreal> &bars, qreal progress,
                      Knob knob);
    // The fraction of the bar row at x, clamped to 0..1.
    static qreal fractionAt(qreal x, qreal width);
};

} // namespace vesk
