#include "features/chat/presentation/widgets/fx/bugs_fx_widget.h"

#include "features/chat/presentation/widgets/fx/fx_banner.h"
#include "tulvane/tulvane_effect_colors.h"
#include "tulvane/tulvane_fonts.h"

#include <QMouseEvent>
#include <QPainter>
#include <QtMath>
#include <cmath>

namespace vesk {

namespace fxc = tulvane::colors::fx;

namespace {

// A bug's picture is square and a little larger than its font size, so a turned glyph is not cut.
constexpr qreal kSpriteFactor = 1.5;

FxBannerStyle bugsBanner()
{
    FxBannerStyle style;
    style.emoji = QStringLiteral("🐛");
    style.title = QStringLiteral("INVASÃO DE BUGS!");
    style.titleColor = QColor::fromRgba(fxc::bugsBannerTitle);
    style.panel = fxc::rgba(fxc::bugsBannerPanel, 0.94);
    style.border = QColor::fromRgba(fxc::bugsBannerBorder);
    style.glow = fxc::rgba(fxc::bugsBannerBorder, 0.5);
    style.glowBlur = 18;
    return style;
}

} // namespace

BugsFxWidget::BugsFxWidget(ChatCubit &cubit, const FxEnvironment &environment, QWidget *parent)
    : FxView(ZorpEffectType::bugSwarm, BugSwarmModel::kDurationMs, cubit, environment, false, parent)
{
    setMouseTracking(true);
    _model.spawn(random());
    _sprites.resize(_model.bugs().size());
    makeBanner(bugsBanner(),
               {QStringLiteral("ESTOU CIENTE"), 11, true, QColor::fromRgba(fxc::white),
                QColor::fromRgba(fxc::bugsButton)});
}

QRect BugsFxWidget::bugRect(const BugItem &bug) const
{
    const qreal side = bug.size * kSpriteFactor;
    return QRectF(bug.x * width() - side / 2, bug.y * height() - side / 2, side, side)
        .toAlignedRect()
        .adjusted(-2, -2, 2, 2);
}

void BugsFxWidget::advance(qreal)
{
    // Only where the bugs were and are now is repainted: below a translucent layer every repaint also
    // repaints the screen under it.
    QRegion dirty;
    for (const BugItem &bug : _model.bugs())
        dirty += bugRect(bug);
    _model.step(random(), _pointer, size());
    for (const BugItem &bug : _model.bugs())
        dirty += bugRect(bug);
    update(dirty & rect());
}

const QPixmap &BugsFxWidget::sprite(size_t index)
{
    QPixmap &picture = _sprites[index];
    if (!picture.isNull())
        return picture;
    // Colour emoji text is slow to draw: each bug's glyph is drawn once at its size.
    const BugItem &bug = _model.bugs()[index];
    const qreal ratio = devicePixelRatioF();
    const int side = int(std::ceil(bug.size * kSpriteFactor));
    picture = QPixmap(QSize(side, side) * ratio);
    picture.setDevicePixelRatio(ratio);
    picture.fill(Qt::transparent);
    QPainter p(&picture);
    QFont font = tulvane::TulvaneFonts::font(qMax(1, int(std::lround(bug.size))));
    p.setFont(font);
    p.drawText(QRect(0, 0, side, side), Qt::AlignCenter, BugSwarmModel::emojis().at(bug.emoji));
    return picture;
}

void BugsFxWidget::paintEvent(QPaintEvent *event)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    const QRect exposed = event->rect();
    const std::vector<BugItem> &bugs = _model.bugs();
    for (size_t i = 0; i < bugs.size(); ++i) {
        const BugItem &bug = bugs[i];
        if (!bugRect(bug).intersects(exposed))
            continue;
        const QPixmap &picture = sprite(i);
        const qreal side = picture.deviceIndependentSize().width();
        painter.save();
        painter.translate(bug.x * width(), bug.y * height());
        painter.rotate(qRadiansToDegrees(BugSwarmModel::drawAngle(bug)));
        painter.drawPixmap(QPointF(-side / 2, -side / 2), picture);
        painter.restore();
    }
}

void BugsFxWidget::mouseMoveEvent(QMouseEvent *event)
{
    // Kept when the pointer leaves: the bugs still avoid where it was last.
    _pointer = event->position();
}

} // namespace vesk
