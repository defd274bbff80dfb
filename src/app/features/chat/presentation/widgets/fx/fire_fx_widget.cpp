/*
 * Draws the fire effect from a FireModel. Each clock tick runs one model step and repaints only
 * the glow band plus the rectangles the sparks left and entered. paintEvent draws the cached glow
 * band and one pre-blurred sprite per spark. The sprites and the banner are built once, in the
 * constructor, and the glow band is rebuilt only when the width changes. The view lets the pointer
 * through, so FxView places its banner beside it.
 */
#include "features/chat/presentation/widgets/fx/fire_fx_widget.h"

#include "features/chat/presentation/widgets/fx/fx_banner.h"
#include "features/chat/presentation/widgets/fx/fx_glow.h"
#include "tulvane/tulvane_effect_colors.h"

#include <QLinearGradient>
#include <QPaintEvent>
#include <QPainter>
#include <cmath>

namespace vesk {

namespace fxc = tulvane::colors::fx;

namespace {

constexpr int kGlowHeight = 220;

FxBannerStyle fireBanner()
{
    FxBannerStyle style;
    style.emoji = QStringLiteral("🔥");
    style.title = QStringLiteral("TELA EM CHAMAS!");
    style.titleColor = QColor::fromRgba(fxc::fireBannerTitle);
    style.panel = fxc::rgba(fxc::fireBannerPanel, 0.95);
    style.border = QColor::fromRgba(fxc::fireBannerBorder);
    style.glow = fxc::rgba(fxc::fireBannerGlow, 0.6);
    style.glowBlur = 18;
    return style;
}

} // namespace

FireFxWidget::FireFxWidget(ChatCubit &cubit, const FxEnvironment &environment, QWidget *parent)
    : FxView(ZorpEffectType::fire, FireModel::kDurationMs, cubit, environment, true, parent)
{
    // There is one sprite per model colour, so a particle's color, drawn from [0, kColors),
    // indexes _sprites directly.
    for (size_t i = 0; i < _sprites.size(); ++i)
        _sprites[i] = FxGlow::sparkSprite(QColor::fromRgba(fxc::fireSparks[i]));
    makeBanner(fireBanner(),
               {QStringLiteral("ESTOU CIENTE"), 11, true, QColor::fromRgba(fxc::white),
                QColor::fromRgba(fxc::fireButton)});
}

QRect FireFxWidget::glowRect() const
{
    return QRect(0, height() - kGlowHeight, width(), kGlowHeight);
}

// The sprite square in view pixels, grown by a pixel on each side so antialiased edges fall inside
// the repainted region. Example: radius 10 at x = 0.5, y = 0.5 in a 1000 × 800 view gives reach
// 24, the square (476, 376, 48, 48), and (475, 375, 50, 50) once padded.
QRect FireFxWidget::sparkRect(const FireParticle &particle) const
{
    const qreal reach = particle.radius() * FxGlow::kSpriteReach;
    const QPointF centre(particle.x * width(), particle.y * height());
    return QRectF(centre.x() - reach, centre.y() - reach, 2 * reach, 2 * reach)
        .toAlignedRect()
        .adjusted(-1, -1, 1, 1);
}

void FireFxWidget::advance(qreal)
{
    // The glow fades with the clock; otherwise only the sparks' old and new places change.
    QRegion dirty = glowRect();
    // Old places are collected before the step and new ones after it, so a spark that moved or
    // died is erased as well as drawn.
    for (const FireParticle &p : _model.particles())
        dirty += sparkRect(p);
    _model.step(random());
    for (const FireParticle &p : _model.particles())
        dirty += sparkRect(p);
    update(dirty & rect());
}

const QImage &FireFxWidget::glowBand()
{
    // The band is rebuilt only when the width changes; its height is always kGlowHeight.
    if (_glowBand.width() != width()) {
        _glowBand = QImage(QSize(width(), kGlowHeight), QImage::Format_ARGB32_Premultiplied);
        _glowBand.fill(Qt::transparent);
        QPainter p(&_glowBand);
        // The gradient runs from the band's bottom edge (stop 0) up to its top (stop 1), so the
        // glow is strongest at the screen's bottom and fades out 220 px up.
        QLinearGradient gradient(0, kGlowHeight, 0, 0);
        gradient.setColorAt(0, fxc::rgba(fxc::fireGlowLow, 0.45));
        gradient.setColorAt(0.5, fxc::rgba(fxc::fireGlowHigh, 0.25));
        gradient.setColorAt(1, Qt::transparent);
        p.fillRect(_glowBand.rect(), gradient);
    }
    return _glowBand;
}

void FireFxWidget::paintEvent(QPaintEvent *event)
{
    QPainter painter(this);
    const QRect exposed = event->rect();
    if (exposed.intersects(glowRect())) {
        // Opacity falls linearly from 1 at t = 0 to 0.8 at t = 1.
        painter.setOpacity(1 - 0.2 * t());
        painter.drawImage(glowRect().topLeft(), glowBand());
    }
    // Sparks are soft blurs: scaled without filtering they look the same, at a fraction of the cost.
    for (const FireParticle &p : _model.particles()) {
        const QRect target = sparkRect(p);
        // Sparks outside the exposed area are skipped, and so are those whose radius has reached
        // zero.
        if (!target.intersects(exposed) || p.radius() <= 0)
            continue;
        const qreal reach = p.radius() * FxGlow::kSpriteReach;
        painter.setOpacity(p.alpha());
        painter.drawImage(QRectF(p.x * width() - reach, p.y * height() - reach, 2 * reach, 2 * reach),
                          _sprites[size_t(p.color)]);
    }
}

} // namespace vesk
