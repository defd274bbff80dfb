/*
 * Shows the wolf-pack effect as a pulsing red frame round the screen with a banner that offers to
 * join a huddle. The frame is painted once into a cached pixmap at full strength; each frame only
 * the strips along the edges are repainted, at the opacity WolfPackModel::pulse gives for t. The
 * call line and the join target follow setChannel, and joining acknowledges the effect first, then
 * toggles the huddle for the channel the model picks, if there is one.
 */
#include "features/chat/presentation/widgets/fx/wolf_pack_fx_widget.h"

#include "features/chat/presentation/cubit/chat_cubit.h"
#include "features/chat/presentation/widgets/fx/fx_banner.h"
#include "features/chat/presentation/widgets/fx/wolf_pack_model.h"
#include "tulvane/tulvane_effect_colors.h"

#include <QLabel>
#include <QLinearGradient>
#include <QPaintEvent>
#include <QPainter>
#include <QPushButton>

namespace vesk {

namespace fxc = tulvane::colors::fx;

namespace {

constexpr int kBorder = 8;
// How far the red glow reaches in from the edges (blur 32, spread 8).
constexpr int kGlowReach = 40;

FxBannerStyle wolfBanner()
{
    FxBannerStyle style;
    style.emoji = QStringLiteral("🐺");
    style.emojiPx = 24;
    style.title = QStringLiteral("UIVADO DE GUERRA DA ALCATEIA");
    style.titlePx = 14;
    style.titleWeight = 900;
    style.letterSpacing = 1.2;
    style.titleColor = QColor::fromRgba(fxc::wolfBannerTitle);
    style.panel = fxc::rgba(fxc::wolfBannerPanel, 0.96);
    style.cornerRadius = 28;
    style.border = QColor::fromRgba(fxc::wolfBannerBorder);
    style.borderWidth = 2;
    style.glow = fxc::rgba(fxc::wolfBannerBorder, 0.6);
    style.glowBlur = 24;
    style.glowSpread = 4;
    return style;
}

} // namespace

WolfPackFxWidget::WolfPackFxWidget(ChatCubit &cubit, const FxEnvironment &environment,
                                   const std::optional<QString> &channelId,
                                   const std::optional<QString> &channelName, QWidget *parent)
    : FxView(ZorpEffectType::wolfPack, WolfPackModel::kDurationMs, cubit, environment, false, parent)
    , _channelId(channelId)
{
    FxBanner *banner
        = makeBanner(wolfBanner(),
                     {QStringLiteral("Estou Ciente"), 11, false, QColor::fromRgba(fxc::wolfCallLine),
                      Qt::transparent, FxButtonStyle::Icon::none});
    _callLine
        = banner->addSubtitle(WolfPackModel::callLine(channelName), QColor::fromRgba(fxc::wolfCallLine), 11);
    _join = banner->addButton({QStringLiteral("ENTRAR NO HUDDLE"), 11, true, QColor::fromRgba(fxc::white),
                               QColor::fromRgba(fxc::wolfButton), FxButtonStyle::Icon::headphones});
    _join->setObjectName(QStringLiteral("fxJoinHuddle"));
    connect(_join, &QPushButton::clicked, this, &WolfPackFxWidget::join);
}

void WolfPackFxWidget::setChannel(const std::optional<QString> &channelId,
                                  const std::optional<QString> &channelName)
{
    _channelId = channelId;
    _callLine->setText(WolfPackModel::callLine(channelName));
    // The new call line may differ in length, so the banner is placed again.
    placeBanner();
}

void WolfPackFxWidget::join()
{
    // Held as a local reference to the cubit, so it can still be used after the acknowledgement.
    ChatCubit &holder = cubit();
    const std::optional<QString> target
        = WolfPackModel::joinTarget(_channelId, holder.state().currentWorkspaceChannels());
    // The acknowledgement removes this view (later): nothing of it is read after this.
    holder.acknowledgeEffect();
    if (target)
        holder.toggleHuddle(*target);
}

QRegion WolfPackFxWidget::frameRegion() const
{
    const QRect all = rect();
    // A ring 40 pixels wide: for an 800×600 view, the full rect minus the inner 720×520 one.
    return QRegion(all).subtracted(all.adjusted(kGlowReach, kGlowReach, -kGlowReach, -kGlowReach));
}

void WolfPackFxWidget::advance(qreal)
{
    // Only the frame pulses; the middle of the screen stays untouched.
    update(frameRegion());
}

const QPixmap &WolfPackFxWidget::frame()
{
    const qreal ratio = devicePixelRatioF();
    // Rebuilt only when the widget's size or the screen's pixel ratio changes; otherwise the same
    // pixmap serves every frame.
    if (_frame.deviceIndependentSize() != QSizeF(size()) || _frame.devicePixelRatio() != ratio) {
        // Sized in device pixels and tagged with the ratio, so it draws at the widget's logical
        // size without scaling.
        _frame = QPixmap(size() * ratio);
        _frame.setDevicePixelRatio(ratio);
        _frame.fill(Qt::transparent);
        QPainter p(&_frame);
        // The glow at full pulse, fading inwards from each edge, then the border on top.
        const QColor glow = fxc::rgba(fxc::wolfFrame, 0.45);
        // Each edge fills its strip with a gradient from the glow colour at the edge to
        // transparent 40 pixels in.
        const auto edge = [&](QPointF from, QPointF to, const QRectF &area) {
            QLinearGradient gradient(from, to);
            gradient.setColorAt(0, glow);
            gradient.setColorAt(1, Qt::transparent);
            p.fillRect(area, gradient);
        };
        const qreal w = width();
        const qreal h = height();
        // Additive blending brightens the corners where two edge gradients overlap, instead of one
        // covering the other.
        p.setCompositionMode(QPainter::CompositionMode_Plus);
        edge({0, 0}, {0, kGlowReach}, QRectF(0, 0, w, kGlowReach));
        edge({0, h}, {0, h - kGlowReach}, QRectF(0, h - kGlowReach, w, kGlowReach));
        edge({0, 0}, {kGlowReach, 0}, QRectF(0, 0, kGlowReach, h));
        edge({w, 0}, {w - kGlowReach, 0}, QRectF(w - kGlowReach, 0, kGlowReach, h));
        p.setCompositionMode(QPainter::CompositionMode_SourceOver);
        p.setPen(QPen(fxc::rgba(fxc::wolfFrame, 0.8), kBorder, Qt::SolidLine, Qt::SquareCap, Qt::MiterJoin));
        p.setBrush(Qt::NoBrush);
        // The pen is centred on the outline, so insetting by half its width, 4 pixels, puts the
        // 8-pixel line flush with the widget's edges.
        p.drawRect(QRectF(rect()).adjusted(kBorder / 2.0, kBorder / 2.0, -kBorder / 2.0, -kBorder / 2.0));
    }
    return _frame;
}

void WolfPackFxWidget::paintEvent(QPaintEvent *event)
{
    QPainter painter(this);
    // The whole frame fades together through the painter's opacity, so the cached pixmap never
    // changes with the pulse.
    painter.setOpacity(WolfPackModel::pulse(t()));
    // Only the exposed strips of the frame are copied.
    for (const QRect &part : event->region() & frameRegion())
        painter.drawPixmap(part, frame(),
                           QRectF(part.topLeft() * frame().devicePixelRatio(),
                                  QSizeF(part.size()) * frame().devicePixelRatio()));
}

} // namespace vesk
