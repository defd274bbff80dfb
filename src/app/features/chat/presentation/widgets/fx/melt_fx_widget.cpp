#include "features/chat/presentation/widgets/fx/melt_fx_widget.h"

#include "features/chat/presentation/widgets/fx/fx_banner.h"
#include "features/chat/presentation/widgets/fx/fx_glow.h"
#include "tulvane/tulvane_effect_colors.h"

#include <QLinearGradient>
#include <QPainter>
#include <algorithm>
#include <cmath>

namespace vesk {

namespace fxc = tulvane::colors::fx;

namespace {

FxBannerStyle meltBanner()
{
    FxBannerStyle style;
    style.emoji = QStringLiteral("🫠🧪");
    style.emojiPx = 22;
    style.title = QStringLiteral("TELA DERRETENDO! MODO LIQUEFAÇÃO TOTAL!");
    style.titlePx = 14;
    style.titleWeight = 900;
    style.letterSpacing = 1.2;
    style.titleColor = QColor::fromRgba(fxc::meltBannerTitle);
    style.panel = fxc::rgba(fxc::meltDarkTop, 0.96);
    style.cornerRadius = 26;
    style.border = QColor::fromRgba(fxc::meltCyan);
    style.borderWidth = 2;
    style.glow = fxc::rgba(fxc::meltCyan, 0.6);
    style.glowBlur = 22;
    style.glowSpread = 3;
    return style;
}

} // namespace

MeltFxWidget::MeltFxWidget(ChatCubit &cubit, const FxEnvironment &environment, QWidget *parent)
    : FxView(ZorpEffectType::melt, MeltModel::kDurationMs, cubit, environment, false, parent)
{
    _model.init(random());
    makeBanner(meltBanner(),
               {QStringLiteral("ESTOU CIENTE"), 12, true, QColor::fromRgba(fxc::white),
                QColor::fromRgba(fxc::meltButton)});
}

void MeltFxWidget::advance(qreal)
{
    _model.step();
    update();
}

const MeltFxWidget::DropSprite &MeltFxWidget::dropSprite(size_t index)
{
    const qreal ratio = devicePixelRatioF();
    if (_dropSprites.size() != _model.drops().size())
        _dropSprites.assign(_model.drops().size(), {});
    DropSprite &sprite = _dropSprites[index];
    if (!sprite.image.isNull() && sprite.image.devicePixelRatio() == ratio)
        return sprite;
    // The drop drawn at the origin of a view of no size, then moved into the picture by whole pixels.
    SlimeDrop drop = _model.drops()[index];
    drop.x = 0;
    drop.y = 0;
    const QPainterPath path = MeltModel::teardrop(drop, QSizeF());
    const QRect device = QRectF(path.boundingRect().topLeft() * ratio, path.boundingRect().size() * ratio)
                             .toAlignedRect()
                             .adjusted(-1, -1, 1, 1);
    sprite.centre = -QPointF(device.topLeft()) / ratio;
    sprite.image = QImage(device.size(), QImage::Format_ARGB32_Premultiplied);
    sprite.image.setDevicePixelRatio(ratio);
    sprite.image.fill(Qt::transparent);
    QPainter painter(&sprite.image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.translate(sprite.centre);
    painter.fillPath(path, fxc::rgba(fxc::meltDrops[size_t(drop.color)], 0.95));
    return sprite;
}

void MeltFxWidget::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    const qreal clock = t();
    // Above the shallowest point of its edge the curtain is a plain rectangle, filled without
    // antialiasing; only the dripping band below is a path (antialiasing a full-screen path costs more
    // than a frame). The band overlaps the rectangle by a pixel, so no seam shows.
    const int bandTop = std::max(0, int(std::floor(_model.solidDepth(size(), clock))) - 1);
    const qreal dim = MeltModel::darkeningOpacity(clock);
    if (dim > 0) {
        // A vertical gradient fills row by row with one colour each: far cheaper than blending an image.
        // The opaque slime hides it above the band.
        QLinearGradient gradient(0, 0, 0, height());
        gradient.setColorAt(0, fxc::rgba(fxc::meltDarkTop, 0.95 * dim));
        gradient.setColorAt(0.5, fxc::rgba(fxc::meltDarkMid, 0.85 * dim));
        gradient.setColorAt(1, fxc::rgba(fxc::meltDarkBottom, 0.4 * dim));
        painter.fillRect(rect().adjusted(0, bandTop, 0, 0), gradient);
    }
    const std::vector<QPainterPath> band = _model.curtainPieces(size(), clock, bandTop);
    QRectF bandBounds;
    for (const QPainterPath &piece : band)
        bandBounds |= piece.boundingRect();
    // The glow only around the band: above it, the slime covers it.
    const QRect glowArea = bandBounds.toAlignedRect().adjusted(-48, -48, 48, 48) & rect();
    FxGlow::drawRectsGlow(painter, _model.curtainBlocks(size(), clock, bandTop), glowArea,
                          fxc::rgba(fxc::meltCyan, 0.5), 16);
    QLinearGradient slime(0, 0, 0, height());
    slime.setColorAt(0, QColor::fromRgba(fxc::meltCyan));
    slime.setColorAt(0.5, QColor::fromRgba(fxc::meltGreen));
    slime.setColorAt(1, QColor::fromRgba(fxc::meltDeepGreen));
    if (bandTop > 0)
        painter.fillRect(QRect(0, 0, width(), bandTop + 1), slime);
    painter.setRenderHint(QPainter::Antialiasing);
    for (const QPainterPath &piece : band)
        painter.fillPath(piece, slime);
    // Drops as pictures blitted at the nearest device pixel: filling 45 antialiased outlines costs a
    // good part of a frame, and half a pixel of a falling drop does not show.
    const qreal ratio = devicePixelRatioF();
    for (size_t i = 0; i < _model.drops().size(); ++i) {
        const SlimeDrop &drop = _model.drops()[i];
        if (!drop.isVisible())
            continue;
        const DropSprite &sprite = dropSprite(i);
        const QPointF at = QPointF(drop.x * width(), drop.y * height()) - sprite.centre;
        painter.drawImage(QPointF(std::round(at.x() * ratio), std::round(at.y() * ratio)) / ratio,
                          sprite.image);
    }
    const qreal puddle = MeltModel::puddleHeight(clock);
    if (puddle > 0) {
        const QRectF pool(0, height() - puddle, width(), puddle);
        QLinearGradient gradient(pool.bottomLeft(), pool.topLeft());
        gradient.setColorAt(0, fxc::rgba(fxc::meltDeepGreen, 0.85));
        gradient.setColorAt(0.5, fxc::rgba(fxc::meltPuddleHigh, 0.45));
        gradient.setColorAt(1, Qt::transparent);
        painter.fillRect(pool, gradient);
    }
}

} // namespace vesk
