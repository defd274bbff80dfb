/*
 * A labelled line edit whose frame this widget paints. An event filter on the inner QLineEdit
 * catches focus in and out. setFocused restyles the label and animates a progress value between 0
 * and 1. paintEvent blends the fill, border colour, border width and an outer glow by that
 * progress. The row holding the edit keeps kGlow pixels of margin on every side, so the glow rings
 * fit inside the widget.
 */
#include "login_text_field.h"

#include "tulvane/tulvane_colors.h"
#include "tulvane/tulvane_colour_mix.h"
#include "tulvane/tulvane_fonts.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QVBoxLayout>
#include <QVariantAnimation>

namespace vesk {

using tulvane::mix;

namespace {

namespace colors = tulvane::colors;

constexpr int kLoginFieldRadius = 14;
constexpr int kGlow = 4;

} // namespace

LoginTextField::LoginTextField(const QString &label, const QString &hint, QWidget *parent)
    : QWidget(parent)
    , _animation(new QVariantAnimation(this))
{
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(8);

    _label = new QLabel(label, this);
    _label->setObjectName(QStringLiteral("fieldLabel"));
    _label->setFont(tulvane::TulvaneFonts::font(14, QFont::Medium));
    // A left margin of kGlow lines the label's text up with the painted frame, which is inset by
    // the same amount.
    _label->setContentsMargins(kGlow, 0, 0, 0);
    column->addWidget(_label);

    _row = new QWidget(this);
    _row->setObjectName(QStringLiteral("fieldFrame"));
    auto *row = new QHBoxLayout(_row);
    row->setContentsMargins(kGlow + 16, kGlow + 4, kGlow + 8, kGlow + 4);
    row->setSpacing(6);
    _edit = new QLineEdit(_row);
    _edit->setProperty("tulvaneBare", true);
    _edit->setPlaceholderText(hint);
    _edit->setFont(tulvane::TulvaneFonts::font(15));
    _edit->setMinimumHeight(40);
    row->addWidget(_edit, 1);
    column->addWidget(_row);

    _edit->installEventFilter(this);
    _animation->setDuration(kFocusAnimationMs);
    _animation->setEasingCurve(QEasingCurve::OutCubic);
    connect(_animation, &QVariantAnimation::valueChanged, this, [this](const QVariant &value) {
        _progress = value.toReal();
        update();
    });
    // Focus given to the field goes to the edit, which then reaches the event filter.
    setFocusProxy(_edit);
    // Sets the unfocused look; since the widget is not yet visible, progress jumps to 0 without
    // animating.
    setFocused(false);
}

void LoginTextField::setTrailing(QWidget *widget)
{
    // The row's layout is the QHBoxLayout made in the constructor, so the trailing widget lands
    // after the edit.
    static_cast<QHBoxLayout *>(_row->layout())->addWidget(widget);
}

qreal LoginTextField::borderWidth() const
{
    // Linear between the unfocused and focused widths; halfway through the animation it is their
    // midpoint.
    return kBorder + (kFocusedBorder - kBorder) * _progress;
}

bool LoginTextField::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == _edit && (event->type() == QEvent::FocusIn || event->type() == QEvent::FocusOut))
        setFocused(event->type() == QEvent::FocusIn);
    // The focus event is only observed, never consumed.
    return QWidget::eventFilter(watched, event);
}

void LoginTextField::setFocused(bool focused)
{
    _focused = focused;
    QPalette palette = _label->palette();
    palette.setColor(QPalette::WindowText, focused ? colors::accent : colors::mutedText);
    _label->setPalette(palette);
    _label->setFont(tulvane::TulvaneFonts::font(14, focused ? QFont::Bold : QFont::Medium));
    // Restarting from the current progress lets focus that flips mid-animation reverse smoothly
    // instead of jumping.
    _animation->stop();
    _animation->setStartValue(_progress);
    _animation->setEndValue(focused ? 1.0 : 0.0);
    // A hidden field has nothing to animate, so progress jumps to its end value.
    if (isVisible())
        _animation->start();
    else
        _progress = focused ? 1.0 : 0.0;
    update();
}

void LoginTextField::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF frame = QRectF(_row->geometry()).adjusted(kGlow, kGlow, -kGlow, -kGlow);
    if (_progress > 0) {
        // Four rings, each 1 px further out; alpha is 0.10 × progress × (5 − i) / 4, so at full
        // focus the inner ring has 0.10 and the outermost 0.025.
        for (int i = kGlow; i >= 1; --i) {
            QColor glow = colors::accent;
            glow.setAlphaF(float(0.10 * _progress * (kGlow + 1 - i) / kGlow));
            painter.setPen(QPen(glow, 2));
            painter.setBrush(Qt::NoBrush);
            painter.drawRoundedRect(frame.adjusted(-i, -i, i, i), kLoginFieldRadius + i,
                                    kLoginFieldRadius + i);
        }
    }
    const qreal border = borderWidth();
    painter.setBrush(mix(colors::page, colors::rail, _progress));
    painter.setPen(QPen(mix(colors::border, colors::accent, _progress), border));
    // Inset by half the pen width so the whole stroke stays inside the frame.
    const qreal inset = border / 2;
    painter.drawRoundedRect(frame.adjusted(inset, inset, -inset, -inset), kLoginFieldRadius,
                            kLoginFieldRadius);
}

} // namespace vesk
