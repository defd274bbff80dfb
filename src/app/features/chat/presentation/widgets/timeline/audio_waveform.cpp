/*
 * Turns a key into a fixed row of bar heights and paints them as a voice clip's waveform, with the
 * played part and a knob. barHeights seeds a Mersenne Twister from a hash of the key, so the
 * heights depend only on the key, the count and the maximum height. barWidth gives the bar
 * geometry that paint uses, and fractionAt maps an x in the row back to the 0..1 progress that
 * paint takes. paint fills every bar in the unplayed colour, repaints the same path in the
 * gradient through a clip up to the progress, and then draws the knob.
 */
#include "audio_waveform.h"

#include "tulvane/tulvane_colors.h"
#include "tulvane/tulvane_message_colors.h"

#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <cmath>
#include <numbers>
#include <random>

namespace vesk {

namespace {

// FNV-1a over the key's UTF-8: the same number for the same key on every run and every machine.
quint32 seedOf(const QString &key)
{
    quint32 hash = 2166136261u;
    for (const char byte : key.toUtf8()) {
        hash ^= quint8(byte);
        hash *= 16777619u;
    }
    return hash;
}

} // namespace

QList<qreal> AudioWaveform::barHeights(const QString &seedKey, int count, qreal maxBarHeight)
{
    QList<qreal> bars;
    if (count < 2)
        return bars;
    std::mt19937 generator(seedOf(seedKey.isEmpty() ? defaultSeedKey() : seedKey));
    bars.reserve(count);
    for (int i = 0; i < count; ++i) {
        const qreal s = std::sin(qreal(i) / (count - 1) * std::numbers::pi);
        // 24 random bits: the same fraction from the same generator everywhere.
        const qreal r = qreal(generator() >> 8) / qreal(1 << 24) * 0.7 + 0.3;
        const qreal h = std::clamp(0.5 * s * r + 0.25 + 0.25 * r, 0.2, 1.0);
        bars.append(h * maxBarHeight);
    }
    return bars;
}

// Splits the width into count bars separated by count - 1 gaps of 2 px. For example, 200 px and 26
// bars give (200 - 50) / 26 ≈ 5.77 px. Because of the 1.8 px floor, many bars can make the row
// wider than width.
qreal AudioWaveform::barWidth(qreal width, int count)
{
    if (count <= 0)
        return 0;
    return std::max(1.8, (width - (count - 1) * 2.0) / count);
}

qreal AudioWaveform::fractionAt(qreal x, qreal width)
{
    // A zero or negative width gives 0 rather than being used as a divisor.
    if (width <= 0)
        return 0;
    return std::clamp(x / width, 0.0, 1.0);
}

void AudioWaveform::paint(QPainter &painter, const QRectF &rect, const QList<qreal> &bars, qreal progress,
                          Knob knob)
{
    const qreal w = rect.width();
    if (bars.isEmpty() || w <= 0)
        return;
    // Progress outside 0..1 is clamped, so the clip width and the knob stay within the row.
    const qreal p = std::clamp(progress, 0.0, 1.0);
    const qreal barW = barWidth(w, int(bars.size()));
    // All bars go into one path, so the played part can be the same path filled again under a
    // clip.
    QPainterPath path;
    for (int i = 0; i < bars.size(); ++i) {
        const qreal x = rect.left() + i * (barW + 2);
        const qreal h = bars.at(i);
        path.addRoundedRect(QRectF(x, rect.center().y() - h / 2, barW, h), barW / 2, barW / 2);
    }
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.fillPath(path, tulvane::messageColors::waveUnplayed);
    if (p * w > 0) {
        QLinearGradient gradient(rect.topLeft(), rect.topRight());
        gradient.setColorAt(0, tulvane::colors::accent);
        gradient.setColorAt(0.5, tulvane::messageColors::waveMiddle);
        gradient.setColorAt(1, tulvane::messageColors::waveEnd);
        painter.save();
        // The clip spans the rect's full height with 1 px to spare on each side, so it only cuts
        // horizontally at p * w.
        painter.setClipRect(QRectF(rect.left(), rect.top() - 1, p * w, rect.height() + 2));
        painter.fillPath(path, gradient);
        painter.restore();
    }
    // A hidden knob is still drawn, with the rest look, once progress is above 0.
    if (knob != Knob::hidden || p * w > 0) {
        struct Look
        {
            qreal opacity, glow, dot;
        };
        Look look {0.35, 3.2, 1.8};
        if (knob == Knob::dragging)
            look = {0.8, 6, 3.5};
        else if (knob == Knob::hovering)
            look = {0.5, 4.5, 2.6};
        // The knob centre is kept at least 2 px in from each end of the row.
        const QPointF centre(rect.left() + std::clamp(p * w, 2.0, w - 2.0), rect.center().y());
        QColor glow = tulvane::colors::accent;
        glow.setAlphaF(look.opacity);
        QRadialGradient blur(centre, look.glow * 1.8);
        blur.setColorAt(0, glow);
        blur.setColorAt(1, tulvane::colors::transparent);
        painter.setBrush(blur);
        painter.drawEllipse(centre, look.glow * 1.8, look.glow * 1.8);
        painter.setBrush(tulvane::colors::white);
        painter.drawEllipse(centre, look.dot, look.dot);
    }
    painter.restore();
}

} // namespace vesk
