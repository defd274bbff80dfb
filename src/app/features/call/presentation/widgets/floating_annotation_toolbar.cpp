/*
 * Builds the floating annotation pill: navigation and laser buttons, one swatch per laser palette
 * colour, and a clear button, all under a drop shadow. Clicks only emit signals. How the buttons
 * look follows _drawingEnabled and _colour, which the host sets through setDrawingEnabled and
 * setColor. Each of those calls refresh, which sets the icons and style sheets of every button
 * again. paintEvent draws the rounded pill from a pixmap that is kept between paints.
 */
#include "floating_annotation_toolbar.h"

#include "call_icons.h"
#include "tulvane/tulvane_colors.h"
#include "tulvane/tulvane_drawn_icon.h"
#include "tulvane/tulvane_laser_colors.h"

#include <QGraphicsDropShadowEffect>
#include <QHBoxLayout>
#include <QPainter>
#include <QPainterPath>
#include <QToolButton>

namespace vesk {

namespace {

constexpr int kToolIconSize = 18;
constexpr int kSwatchSize = 20;
constexpr qreal kPillRadius = 28;

QString rgba(const QColor &colour)
{
    // The alpha has two decimals, so 0.2 becomes "rgba(r, g, b, 0.20)".
    return QStringLiteral("rgba(%1, %2, %3, %4)")
        .arg(colour.red())
        .arg(colour.green())
        .arg(colour.blue())
        .arg(colour.alphaF(), 0, 'f', 2);
}

// A swatch: a filled circle; the selected one has a 2 px white ring and a glow in its colour.
QIcon swatchIcon(const QColor &colour, bool selected)
{
    // The icon is 32 px: the 20 px swatch plus room for the glow, whose outer radius of 15 fits
    // inside the half-side of 16.
    const int side = kSwatchSize + 12;
    // The key holds the selected flag and the colour, so the plain and selected forms of one
    // colour get separate keys.
    const QString key = QStringLiteral("swatch/%1/").arg(int(selected)) + tulvaneColourKey(colour);
    return tulvaneKeptIcon(key, [&] {
        return tulvaneDrawnIcon(
            [&](QPainter &painter) {
                const QPointF centre(side / 2.0, side / 2.0);
                if (selected) {
                    QColor glow = colour;
                    // There are two glow rings, 15 px at alpha 0.18 and then 13 px at 0.3. They
                    // are drawn before the disc, so the disc sits on top.
                    for (const auto &[radius, alpha] : {std::pair {15.0, 0.18}, std::pair {13.0, 0.3}}) {
                        glow.setAlphaF(alpha);
                        painter.setPen(Qt::NoPen);
                        painter.setBrush(glow);
                        painter.drawEllipse(centre, radius, radius);
                    }
                }
                painter.setPen(selected ? QPen(tulvane::colors::white, 2) : Qt::NoPen);
                painter.setBrush(colour);
                // The disc's radius is 20 / 2 − 1 = 9, which leaves room for the 2 px ring on a
                // selected swatch.
                painter.drawEllipse(centre, kSwatchSize / 2.0 - 1, kSwatchSize / 2.0 - 1);
            },
            side);
    });
}

} // namespace

FloatingAnnotationToolbar::FloatingAnnotationToolbar(QWidget *parent)
    : QWidget(parent)
    , _colour(tulvane::laser::cyan)
{
    setObjectName(QStringLiteral("floatingAnnotationToolbar"));
    setAttribute(Qt::WA_TranslucentBackground);
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(10, 6, 10, 6);
    layout->setSpacing(4);

    _navigation = iconButton(kNavigationTip);
    _laser = iconButton(kLaserTip);
    connect(_navigation, &QToolButton::clicked, this, [this] { Q_EMIT modeChanged(false); });
    connect(_laser, &QToolButton::clicked, this, [this] { Q_EMIT modeChanged(true); });
    layout->addWidget(_navigation);
    layout->addWidget(_laser);
    layout->addWidget(separator());
    // names holds the palette colours, and the labels are matched to them by index. If the palette
    // has more colours than kNames, value(i) gives an empty tooltip instead of reading out of
    // range.
    const QList<QColor> names = tulvane::laser::palette;
    static const QStringList kNames {QStringLiteral("Ciano"), QStringLiteral("Amarelo"),
                                     QStringLiteral("Vermelho"), QStringLiteral("Verde"),
                                     QStringLiteral("Violeta")};
    for (int i = 0; i < names.size(); ++i) {
        auto *swatch = new QToolButton(this);
        swatch->setObjectName(QStringLiteral("laserSwatch"));
        swatch->setAutoRaise(true);
        swatch->setFocusPolicy(Qt::StrongFocus);
        swatch->setIconSize(QSize(kSwatchSize + 12, kSwatchSize + 12));
        swatch->setToolTip(kNames.value(i));
        swatch->setAccessibleName(kNames.value(i));
        const QColor colour = names[i];
        // The colour is captured by value, so each swatch keeps its own colour.
        connect(swatch, &QToolButton::clicked, this, [this, colour] {
            // The mode is read before the colour signal goes out, so a slot that changes the mode
            // does not change whether modeChanged(true) follows. When drawing is already on, only
            // colorSelected is sent.
            const bool wasDrawing = _drawingEnabled;
            Q_EMIT colorSelected(colour);
            if (!wasDrawing)
                Q_EMIT modeChanged(true);
        });
        _swatches.append(swatch);
        layout->addWidget(swatch);
    }
    layout->addWidget(separator());
    _clear = iconButton(kClearTip);
    // The clear click is forwarded straight to the clearRequested signal.
    connect(_clear, &QToolButton::clicked, this, &FloatingAnnotationToolbar::clearRequested);
    layout->addWidget(_clear);

    auto *shadow = new QGraphicsDropShadowEffect(this);
    shadow->setBlurRadius(18);
    shadow->setOffset(0, 4);
    shadow->setColor(tulvane::colors::shadow);
    setGraphicsEffect(shadow);
    // A fixed size policy keeps the pill at its size hint instead of stretching it in the host's
    // layout.
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    refresh();
}

QToolButton *FloatingAnnotationToolbar::iconButton(const QString &tip)
{
    auto *button = new QToolButton(this);
    button->setAutoRaise(true);
    button->setFocusPolicy(Qt::StrongFocus);
    button->setToolTip(tip);
    button->setAccessibleName(tip);
    button->setIconSize(QSize(kToolIconSize, kToolIconSize));
    // 34 px with the 17 px radius set in refresh makes a round button.
    button->setFixedSize(34, 34);
    return button;
}

QWidget *FloatingAnnotationToolbar::separator()
{
    auto *line = new QWidget(this);
    line->setFixedSize(1, 22);
    line->setStyleSheet(QStringLiteral("background: %1;").arg(rgba(tulvane::laser::pillBorder)));
    return line;
}

// Both are set again on every change of the window's state: restyling unchanged buttons would
// repolish them each time.
void FloatingAnnotationToolbar::setDrawingEnabled(bool enabled)
{
    if (enabled == _drawingEnabled)
        return;
    _drawingEnabled = enabled;
    refresh();
}

void FloatingAnnotationToolbar::setColor(const QColor &colour)
{
    // Colours are compared by ARGB value, so the same colour given in another colour spec is not
    // treated as a change.
    if (colour.rgba() == _colour.rgba())
        return;
    _colour = colour;
    refresh();
}

int FloatingAnnotationToolbar::selectedSwatch() const
{
    // A colour that is not in the palette, for example one the host set from elsewhere, matches no
    // swatch and gives -1.
    const QList<QColor> &palette = tulvane::laser::palette;
    for (int i = 0; i < palette.size(); ++i) {
        if (palette[i].rgba() == _colour.rgba())
            return i;
    }
    return -1;
}

void FloatingAnnotationToolbar::refresh()
{
    // A highlighted button gets its colour at 20% alpha as a round background; every other button
    // is transparent.
    auto style = [](QToolButton *button, bool highlighted, const QColor &colour) {
        QColor background = colour;
        background.setAlphaF(0.2);
        button->setStyleSheet(highlighted ? QStringLiteral("QToolButton { background: %1; border: none; "
                                                           "border-radius: 17px; }")
                                                .arg(rgba(background))
                                          : QStringLiteral("QToolButton { background: transparent; border: "
                                                           "none; border-radius: 17px; }"));
    };
    // While drawing, the pen shows the laser colour and the pointer is idle. While navigating, the
    // pointer is in the accent colour and the pen is idle.
    const QColor navColour = _drawingEnabled ? tulvane::laser::iconIdle : tulvane::colors::accent;
    const QColor laserColour = _drawingEnabled ? _colour : tulvane::laser::iconIdle;
    _navigation->setIcon(CallIcons::icon(CallIcons::Kind::pointer, navColour));
    _laser->setIcon(CallIcons::icon(CallIcons::Kind::pen, laserColour));
    _clear->setIcon(CallIcons::icon(CallIcons::Kind::broom, tulvane::laser::iconIdle));
    style(_navigation, !_drawingEnabled, tulvane::colors::accent);
    style(_laser, _drawingEnabled, _colour);
    style(_clear, false, tulvane::laser::iconIdle);
    // The selected swatch is looked up once, before the loop, instead of for every swatch.
    const int selected = selectedSwatch();
    for (int i = 0; i < _swatches.size(); ++i) {
        _swatches[i]->setIcon(swatchIcon(tulvane::laser::palette[i], i == selected));
        _swatches[i]->setStyleSheet(QStringLiteral("QToolButton { border: none; background: transparent; }"));
    }
}

void FloatingAnnotationToolbar::paintEvent(QPaintEvent *)
{
    // The toolbar is drawn again under its shadow effect whenever the picture below it changes (every
    // frame of a shared screen): its antialiased outline is stroked once per size, then copied.
    const qreal ratio = devicePixelRatioF();
    // The pixmap is drawn again only when the size or the pixel density changes, for example after
    // moving to a screen with ratio 2.
    if (_pill.size() != size() * ratio || _pill.devicePixelRatio() != ratio) {
        _pill = QPixmap(size() * ratio);
        _pill.setDevicePixelRatio(ratio);
        _pill.fill(Qt::transparent);
        QPainter painter(&_pill);
        painter.setRenderHint(QPainter::Antialiasing);
        // The 0.6 inset is half the 1.2 px pen, so the antialiased stroke is not cut off at the
        // pixmap's edge.
        const QRectF pill = QRectF(rect()).adjusted(0.6, 0.6, -0.6, -0.6);
        // The radius is capped at half the height: a 44 px tall pill gets 22, not 28.
        const qreal radius = std::min(kPillRadius, pill.height() / 2);
        painter.setPen(QPen(tulvane::laser::pillBorder, 1.2));
        painter.setBrush(tulvane::laser::pillFill);
        painter.drawRoundedRect(pill, radius, radius);
    }
    QPainter(this).drawPixmap(0, 0, _pill);
}

} // namespace vesk
