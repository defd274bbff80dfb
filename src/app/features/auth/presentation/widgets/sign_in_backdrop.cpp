/*
 * Paints the sign-in ground, a flat background with two faint accent circles half off the
 * top-right and bottom-left corners, under a frameless, transparent scroll area that fills the
 * widget and never scrolls sideways. Subclasses place their content with setCentredContent, which
 * wraps it in stretches so it sits centred both ways. They may insert a bar above it with
 * setTopBar, and contentOverflow tells them how far the content exceeds the visible height. The
 * static helpers turn colours into stylesheet values and give the primary button its accent look.
 */
#include "sign_in_backdrop.h"

#include "tulvane/tulvane_colors.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QPushButton>
#include <QRadialGradient>
#include <QScrollArea>
#include <QVBoxLayout>

namespace vesk {

namespace {

namespace colors = tulvane::colors;

// Solid at the given opacity out to 70% of the radius, then fading to clear at the rim. With
// radius 360, it is solid to 252 and fades from 252 to 360.
void paintCircle(QPainter &painter, const QPointF &centre, qreal radius, const QColor &colour, qreal opacity)
{
    QRadialGradient gradient(centre, radius);
    QColor inner = colour;
    inner.setAlphaF(float(opacity));
    QColor outer = colour;
    outer.setAlphaF(0);
    gradient.setColorAt(0, inner);
    gradient.setColorAt(0.7, inner);
    gradient.setColorAt(1, outer);
    painter.setPen(Qt::NoPen);
    painter.setBrush(gradient);
    painter.drawEllipse(centre, radius, radius);
}

} // namespace

SignInBackdrop::SignInBackdrop(QWidget *parent)
    : QWidget(parent)
    , _scroll(new QScrollArea(this))
{
    // The background comes from paintEvent alone, so neither the style nor auto-fill paints over
    // it.
    setAttribute(Qt::WA_StyledBackground, false);
    setAutoFillBackground(false);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    _scroll->setFrameShape(QFrame::NoFrame);
    _scroll->setWidgetResizable(true);
    _scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // With a transparent scroll area and viewport, the painted circles show behind the content.
    _scroll->setStyleSheet(QStringLiteral("QScrollArea { background: transparent; }"));
    _scroll->viewport()->setAutoFillBackground(false);
    layout->addWidget(_scroll);
}

void SignInBackdrop::setCentredContent(QWidget *content, int maxWidth)
{
    auto *holder = new QWidget;
    auto *rows = new QVBoxLayout(holder);
    rows->setContentsMargins(24, 32, 24, 32);
    rows->addStretch(1);
    auto *columns = new QHBoxLayout;
    columns->addStretch(1);
    content->setMaximumWidth(maxWidth);
    content->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    // Against the side stretches of 1, the factor 100 gives the content nearly all spare width
    // until it reaches maxWidth. From there the stretches share what is left, which centres it.
    columns->addWidget(content, 100);
    columns->addStretch(1);
    rows->addLayout(columns);
    rows->addStretch(1);
    // Setting a new holder replaces, and QScrollArea destroys, any holder set before.
    _scroll->setWidget(holder);
    // The scroll area fills what it holds; the backdrop shows through instead.
    holder->setAutoFillBackground(false);
}

void SignInBackdrop::setTopBar(QWidget *bar)
{
    // Index 0 puts the bar above the scroll area; a second call would put its bar above the first.
    static_cast<QVBoxLayout *>(layout())->insertWidget(0, bar);
}

int SignInBackdrop::contentOverflow() const
{
    const QWidget *holder = _scroll->widget();
    // Before any content is set, nothing overflows.
    if (!holder)
        return 0;
    // The scroll area's own height: its viewport may still be laid out for a page being resized.
    const int width = _scroll->width();
    // Wrapping content reports its height for this width; otherwise the size hint is used. A
    // needed 700 against a 600-high scroll area returns 100.
    const int needed
        = holder->hasHeightForWidth() ? holder->heightForWidth(width) : holder->sizeHint().height();
    return needed - _scroll->height();
}

void SignInBackdrop::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.fillRect(rect(), colors::signInBackground);
    // Both centres lie outside the widget and follow its width and height, so each circle shows
    // only as a partial arc in its corner.
    paintCircle(painter, QPointF(width() + 40, -60), 360, colors::accent, 0.07);
    paintCircle(painter, QPointF(-80, height() + 40), 320, colors::accentDeep, 0.08);
}

QString SignInBackdrop::styleColour(QColor colour, qreal opacity)
{
    // The opacity scales the colour's alpha rather than replacing it: alpha 0.5 at opacity 0.45
    // gives 0.225, written as "#AARRGGBB".
    colour.setAlphaF(float(opacity * colour.alphaF()));
    return colour.name(QColor::HexArgb);
}

void SignInBackdrop::stylePrimaryButton(QPushButton *button, const QString &extraRules)
{
    // The rules are keyed to the button's object name, so that name must be set before this call.
    const QString selector = QStringLiteral("QPushButton#") + button->objectName();
    // Diagonal accent-to-deep gradient at rest, flat accent on hover, a white 2px border on focus,
    // deep accent at 45% when disabled. extraRules lands inside the base rule after
    // "border-radius: 16px;", so it takes declarations.
    button->setStyleSheet(
        QStringLiteral("%1 { background-color: qlineargradient(x1: 0, y1: 0, x2: 1, y2: 1, stop: 0 %2,"
                       " stop: 1 %3); color: %4; border: none; border-radius: 16px;%5 }"
                       "%1:hover { background-color: %2; }"
                       "%1:focus { border: 2px solid %4; }"
                       "%1:disabled { background-color: %6; }")
            .arg(selector, styleColour(colors::accent), styleColour(colors::accentDeep),
                 styleColour(colors::white), extraRules, styleColour(colors::accentDeep, 0.45)));
}

} // namespace vesk
