/*
 * The bite effect layer. Each frame reads the chomp factor from BiteModel at t(). It paints a
 * darkening vignette, two jaws and, past half closure, a badge, all offset by the same shake as
 * the banner. The costly pictures are cached: the vignette per widget size, each jaw fully shut
 * per jaw area, and the badge once. Every partly closed jaw is then the shut picture squeezed
 * towards its own screen edge. advance only re-places the banner and schedules a repaint, so all
 * drawing happens in paintEvent.
 */
#include "features/chat/presentation/widgets/fx/bite_fx_widget.h"

#include "features/chat/presentation/widgets/fx/bite_model.h"
#include "features/chat/presentation/widgets/fx/fx_banner.h"
#include "features/chat/presentation/widgets/fx/fx_glow.h"
#include "tulvane/tulvane_effect_colors.h"
#include "tulvane/tulvane_fonts.h"

#include <QPainter>
#include <QRadialGradient>
#include <algorithm>
#include <cmath>

namespace vesk {

namespace fxc = tulvane::colors::fx;

namespace {

// Each jaw takes 52 % of the height, so the two areas overlap by 4 % in the middle.
constexpr qreal kJawHeight = 0.52;

FxBannerStyle biteBanner()
{
    FxBannerStyle style;
    style.emoji = QStringLiteral("🐶🦷");
    style.title = QStringLiteral("ALERTA DE CUTUCADA!");
    style.titleColor = QColor::fromRgba(fxc::biteBannerTitle);
    style.panel = fxc::rgba(fxc::biteBannerPanel, 0.95);
    style.border = QColor::fromRgba(fxc::biteGlow);
    style.glow = fxc::rgba(fxc::biteGlow, 0.6);
    style.glowBlur = 20;
    return style;
}

FxButtonStyle acknowledgeStyle()
{
    return {QStringLiteral("ESTOU CIENTE"), 12, true, QColor::fromRgba(fxc::white),
            QColor::fromRgba(fxc::biteButton)};
}

} // namespace

BiteFxWidget::BiteFxWidget(ChatCubit &cubit, const FxEnvironment &environment, QWidget *parent)
    : FxView(ZorpEffectType::bite, BiteModel::kDurationMs, cubit, environment, false, parent)
{
    // The banner and its acknowledge button are built once, at construction.
    makeBanner(biteBanner(), acknowledgeStyle());
}

void BiteFxWidget::advance(qreal)
{
    // The whole layer trembles: everything is repainted each frame.
    placeBanner();
    update();
}

QPoint BiteFxWidget::bannerOffset() const
{
    // toPoint rounds the shake to whole pixels. paintEvent uses the same offset, so banner and
    // jaws tremble together.
    return BiteModel::impactShake(t()).toPoint();
}

const QImage &BiteFxWidget::darkening()
{
    // Drawn once per size, then only faded in and out.
    if (_darkening.size() != size()) {
        _darkening = QImage(size(), QImage::Format_ARGB32_Premultiplied);
        _darkening.fill(Qt::transparent);
        QPainter p(&_darkening);
        // The radius is 1.1 times the shorter side; an 800×600 widget gets 660. The centre stays
        // clear and the edges darken the most.
        QRadialGradient gradient(QRectF(rect()).center(), 1.1 * qMin(width(), height()));
        gradient.setColorAt(0, Qt::transparent);
        gradient.setColorAt(0.5, fxc::rgba(fxc::biteDarkMid, 0.6));
        gradient.setColorAt(1, fxc::rgba(fxc::biteDarkEdge, 0.95));
        p.fillRect(rect(), gradient);
    }
    return _darkening;
}

const QPixmap &BiteFxWidget::badge()
{
    // The badge is rendered once and reused.
    if (!_badge.isNull())
        return _badge;
    QFont textFont = tulvane::TulvaneFonts::font(16, QFont::Black);
    textFont.setLetterSpacing(QFont::AbsoluteSpacing, 1.5);
    const QFont emojiFont = tulvane::TulvaneFonts::font(28);
    const QString text = QStringLiteral("CHOMP! MORDIDINHA LEVE!");
    const QFontMetrics textMetrics(textFont);
    const QFontMetrics emojiMetrics(emojiFont);
    const int bone = emojiMetrics.horizontalAdvance(QStringLiteral("🦴"));
    const int boom = emojiMetrics.horizontalAdvance(QStringLiteral("💥"));
    const int textWidth = textMetrics.horizontalAdvance(text);
    // The width is both emojis and the text, plus two 12 px gaps between them and 22 px on each
    // side. The height is the emoji line, at least 40, plus 12 px above and below.
    const QSize panel(bone + boom + textWidth + 2 * 12 + 2 * 22, qMax(emojiMetrics.height(), 40) + 2 * 12);
    const qreal ratio = devicePixelRatioF();
    _badge = FxGlow::panelGlow(panel, 30, fxc::rgba(fxc::biteGlow, 0.8), 30, 6, ratio);
    // panelGlow leaves a margin of m around the panel for its glow, so every drawing position is
    // shifted by m.
    const int m = FxGlow::margin(30, 6);
    QPainter p(&_badge);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(QColor::fromRgba(fxc::biteBadgeBorder), 2.5));
    p.setBrush(fxc::rgba(fxc::biteBadge, 0.92));
    // The box is inset by half the 2.5 px pen so the stroke stays inside the panel.
    const QRectF box = QRectF(QPointF(m, m), QSizeF(panel)).adjusted(1.25, 1.25, -1.25, -1.25);
    p.drawRoundedRect(box, 30, 30);
    int x = m + 22;
    const int midY = m + panel.height() / 2;
    p.setFont(emojiFont);
    p.drawText(QRect(x, midY - emojiMetrics.height() / 2, bone, emojiMetrics.height()), Qt::AlignCenter,
               QStringLiteral("🦴"));
    x += bone + 12;
    p.setFont(textFont);
    p.setPen(QColor::fromRgba(fxc::biteBadgeText));
    p.drawText(QRect(x, midY - textMetrics.height() / 2, textWidth + 4, textMetrics.height()),
               Qt::AlignVCenter, text);
    x += textWidth + 12;
    p.setFont(emojiFont);
    p.drawText(QRect(x, midY - emojiMetrics.height() / 2, boom, emojiMetrics.height()), Qt::AlignCenter,
               QStringLiteral("💥"));
    return _badge;
}

const BiteFxWidget::JawPictures &BiteFxWidget::jawPictures(const QSizeF &area, bool upper)
{
    // Slot 0 holds the upper jaw and slot 1 the lower.
    JawPictures &pictures = _jaws[upper ? 0 : 1];
    // A new jaw area invalidates both jaws, because they share _jawArea.
    if (_jawArea != area) {
        _jawArea = area;
        _jaws[0] = {};
        _jaws[1] = {};
    }
    if (!pictures.body.isNull())
        return pictures;
    // Always built at factor 1; every other factor is produced by squeezing in paintJaw.
    const BiteModel::Jaw shut = BiteModel::jaw(area, 1.0, upper);
    // Gum and teeth share one glow. Under the gum, but for a band along its edge, the glow never shows.
    QPainterPath outline = shut.gum;
    for (const QPolygonF &tooth : shut.teeth)
        outline.addPolygon(tooth);
    // Winding fill lets gum and teeth overlap as one shape, so the glow traces their joint
    // outline.
    outline.setFillRule(Qt::WindingFill);
    constexpr qreal kGlowSigma = 16;
    const QImage glow = FxGlow::pathGlow(outline, QRect(QPoint(0, 0), area.toSize()),
                                         fxc::rgba(fxc::biteGlow, 0.6), kGlowSigma, &pictures.glowRect);
    // The gum is solid from its edge of the area down to the teeth's base; the two glows mirror each other.
    const qreal base = shut.teeth.first().first().y();
    // Down to the teeth's base, less the outline's reach and a pixel, the gum spans the whole width.
    pictures.solidDepth = std::max<qreal>(0, std::floor(upper ? base : area.height() - base) - 2);
    // Glow rows more than three sigmas inside the gum would sit under the opaque gum, so they are
    // cut off.
    const qreal gumDepth = (upper ? base : area.height() - base) - 3 * kGlowSigma;
    const qreal texel = pictures.glowRect.height() / glow.height();
    // The cut depth is converted from logical pixels to glow-image rows and clamped to the image.
    // The upper jaw loses these rows at the top; the lower jaw keeps rows from 0, per the
    // mirroring noted above.
    const int hidden = qBound(0, int((gumDepth - pictures.glowRect.top()) / texel), glow.height());
    const QRect shown(0, upper ? hidden : 0, glow.width(), glow.height() - hidden);
    pictures.glow = glow.copy(shown);
    // glowRect is shrunk to cover exactly the rows that were kept.
    pictures.glowRect = QRectF(pictures.glowRect.left(), pictures.glowRect.top() + shown.top() * texel,
                               pictures.glowRect.width(), shown.height() * texel);

    const qreal ratio = devicePixelRatioF();
    // The body is rendered at device resolution so it stays sharp on high-DPI screens.
    pictures.body = QImage((area * ratio).toSize(), QImage::Format_ARGB32_Premultiplied);
    pictures.body.setDevicePixelRatio(ratio);
    pictures.body.fill(Qt::transparent);
    QPainter painter(&pictures.body);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.fillPath(shut.gum, fxc::rgba(fxc::biteGum, 0.96));
    painter.setPen(QPen(QColor::fromRgba(fxc::biteToothOutline), 2));
    painter.setBrush(QColor::fromRgba(fxc::biteTooth));
    for (const QPolygonF &tooth : shut.teeth)
        painter.drawPolygon(tooth);
    return pictures;
}

void BiteFxWidget::paintJaw(QPainter &painter, const QRectF &area, qreal chomp, bool upper, int solidRows)
{
    if (!BiteModel::showsJaws(chomp))
        return;
    const JawPictures &pictures = jawPictures(area.size(), upper);
    // Squeezed towards the jaw's own edge of the screen: the top for the upper jaw, the bottom for the lower.
    const qreal edge = area.top() + (upper ? 0 : area.height());
    const auto squeezed = [&](const QRectF &rect) {
        const QRectF placed = rect.translated(area.topLeft());
        // The y coordinates scale towards edge by chomp. For a lower area starting at 288 on a 600
        // px widget, edge is 600, and a point at 400 with chomp 0.5 lands at 600 + (400 − 600) ×
        // 0.5 = 500.
        return QRectF(placed.left(), edge + (placed.top() - edge) * chomp, placed.width(),
                      placed.height() * chomp);
    };
    painter.save();
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    // The glow fades in with the closure; the body itself is drawn opaque.
    painter.setOpacity(chomp);
    painter.drawImage(squeezed(pictures.glowRect), pictures.glow);
    painter.setOpacity(1);
    // The gum's plain band is filled with its colour; only the rest of the picture is resampled.
    const QRectF body = squeezed(QRectF(QPointF(0, 0), area.size()));
    // solidRows is the plain gum depth already scaled by chomp, laid against the jaw's own edge of
    // the body.
    const QRectF solid(body.left(), upper ? body.top() : body.bottom() - solidRows, body.width(), solidRows);
    const QRectF rest = upper ? body.adjusted(0, solidRows, 0, 0) : body.adjusted(0, 0, 0, -solidRows);
    painter.fillRect(solid, fxc::rgba(fxc::biteGum, 0.96));
    // texels converts painted pixels back into source rows, so only the part of the body below or
    // above the plain band is resampled.
    const qreal texels = pictures.body.height() / body.height();
    painter.drawImage(
        rest, pictures.body,
        QRectF(0, (rest.top() - body.top()) * texels, pictures.body.width(), rest.height() * texels));
    painter.restore();
}

void BiteFxWidget::paintBadge(QPainter &painter, qreal chomp)
{
    const QPixmap &picture = badge();
    const QSizeF logical = picture.deviceIndependentSize();
    const qreal scale = BiteModel::badgeScale(chomp);
    painter.save();
    painter.translate(QRectF(rect()).center());
    painter.scale(scale, scale);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.drawPixmap(QPointF(-logical.width() / 2, -logical.height() / 2), picture);
    painter.restore();
}

void BiteFxWidget::paintEvent(QPaintEvent *)
{
    // At 0, which includes every t from 1 on, nothing is drawn, not even the darkening.
    const qreal chomp = BiteModel::chompFactor(t());
    if (chomp <= 0)
        return;
    QPainter painter(this);
    // Whole pixels, as the banner moves: a fractional offset would resample every picture each frame.
    painter.translate(bannerOffset());
    const qreal jawHeight = kJawHeight * height();
    const QRectF upper(0, 0, width(), jawHeight);
    const QRectF lower(0, height() - jawHeight, width(), jawHeight);
    // Whole rows at the top and bottom where a gum is plain: the darkening is not drawn under them (the
    // gum lets 4 % through, a shade or two of difference).
    int solidTop = 0;
    int solidBottom = 0;
    if (BiteModel::showsJaws(chomp)) {
        // The plain depths scale with the jaws and are truncated to whole rows, so the darkening
        // band and the jaws' plain bands meet on pixel boundaries.
        solidTop = int(jawPictures(upper.size(), true).solidDepth * chomp);
        solidBottom = int(jawPictures(lower.size(), false).solidDepth * chomp);
    }
    // The height is clamped at 0 in case the two plain bands together exceed the widget.
    const QRect between(0, solidTop, width(), std::max(0, height() - solidTop - solidBottom));
    painter.setOpacity(BiteModel::darkeningOpacity(chomp));
    // Only the matching part of the darkening image is drawn, at the same place, so the vignette
    // does not shift.
    painter.drawImage(between.topLeft(), darkening(), between);
    painter.setOpacity(1);
    paintJaw(painter, upper, chomp, true, solidTop);
    paintJaw(painter, lower, chomp, false, solidBottom);
    // The badge appears only once the jaws are more than half closed.
    if (BiteModel::showsBadge(chomp))
        paintBadge(painter, chomp);
}

} // namespace vesk
