#include "tulvane/tulvane_text_field.h"

#include "tulvane/tulvane_fonts.h"
#include "tulvane/tulvane_theme.h"

#include <QEvent>
#include <QFontMetrics>
#include <QLineEdit>
#include <QPainter>
#include <QPainterPath>

namespace vesk::tulvane {

namespace {

constexpr int kFieldPaddingX = 16;
constexpr int kFieldPaddingY = 12;
constexpr int kFieldRadius = 12;
constexpr int kInputPixelSize = 16;
constexpr int kSmallPixelSize = 12;
constexpr int kErrorGap = 4;
constexpr int kLabelGapPadding = 4;

QFont smallFont(const QFont &base)
{
    QFont font = base;
    font.setPixelSize(kSmallPixelSize);
    return font;
}

QFont inputFont(const QFont &base)
{
    QFont font = base;
    font.setPixelSize(kInputPixelSize);
    return font;
}

} // namespace

TulvaneTextField::TulvaneTextField(const QString &label, QWidget *parent)
    : QWidget(parent)
    , _edit(new QLineEdit(this))
    , _label(label)
    , _scheme(TulvaneTheme::build().colorScheme())
{
    _edit->setProperty("tulvaneBare", true);
    _edit->setFrame(false);
    _edit->setFont(inputFont(font()));
    _edit->setAccessibleName(label);
    _edit->installEventFilter(this);
    setFocusProxy(_edit);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    connect(_edit, &QLineEdit::textChanged, this, [this] {
        syncHint();
        update();
    });
}

QString TulvaneTextField::text() const
{
    return _edit->text();
}

void TulvaneTextField::setText(const QString &text)
{
    _edit->setText(text);
}

void TulvaneTextField::setHintText(const QString &hint)
{
    _hint = hint;
    syncHint();
}

void TulvaneTextField::setErrorText(const QString &error)
{
    if (error == _error)
        return;
    const bool lineChanged = error.isEmpty() != _error.isEmpty();
    _error = error;
    _edit->setAccessibleDescription(error);
    if (lineChanged)
        updateGeometry();
    update();
}

bool TulvaneTextField::isLabelFloating() const
{
    return _edit->hasFocus() || !_edit->text().isEmpty();
}

int TulvaneTextField::outlineHeight() const
{
    return kFieldPaddingY * 2 + QFontMetrics(inputFont(font())).height() + 4;
}

int TulvaneTextField::errorLineHeight() const
{
    return _error.isEmpty() ? 0 : kErrorGap + QFontMetrics(smallFont(font())).height();
}

QRect TulvaneTextField::outlineRect() const
{
    // Room above the outline for the upper half of the floating label.
    const int top = QFontMetrics(smallFont(font())).height() / 2;
    return QRect(0, top, width(), outlineHeight());
}

QSize TulvaneTextField::sizeHint() const
{
    const int top = QFontMetrics(smallFont(font())).height() / 2;
    return {280, top + outlineHeight() + errorLineHeight()};
}

QSize TulvaneTextField::minimumSizeHint() const
{
    const int labelWidth = QFontMetrics(smallFont(font())).horizontalAdvance(_label);
    return {labelWidth + 2 * kFieldPaddingX + 2 * kLabelGapPadding, sizeHint().height()};
}

void TulvaneTextField::syncHint()
{
    _edit->setPlaceholderText(isLabelFloating() ? _hint : QString());
}

bool TulvaneTextField::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == _edit && (event->type() == QEvent::FocusIn || event->type() == QEvent::FocusOut)) {
        syncHint();
        update();
    }
    return QWidget::eventFilter(watched, event);
}

void TulvaneTextField::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    _edit->setGeometry(
        outlineRect().adjusted(kFieldPaddingX, kFieldPaddingY, -kFieldPaddingX, -kFieldPaddingY));
}

void TulvaneTextField::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::FontChange) {
        _edit->setFont(inputFont(font()));
        updateGeometry();
    }
    QWidget::changeEvent(event);
}

void TulvaneTextField::mousePressEvent(QMouseEvent *event)
{
    // The padding and the label belong to the field too.
    _edit->setFocus(Qt::MouseFocusReason);
    QWidget::mousePressEvent(event);
}

void TulvaneTextField::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const bool focused = _edit->hasFocus();
    const bool failed = !_error.isEmpty();
    const QFont small = smallFont(font());
    const QFontMetrics smallMetrics(small);
    const QRect box = outlineRect();

    QColor line = failed ? _scheme.error : (focused ? _scheme.primary : _scheme.outline());
    const qreal lineWidth = focused ? 2 : 1;
    if (!isEnabled())
        line.setAlphaF(0.38f);

    // The floating label sits in a gap of the top line.
    const bool floating = isLabelFloating();
    QRectF gap;
    if (floating && !_label.isEmpty()) {
        const int labelWidth = smallMetrics.horizontalAdvance(_label);
        gap = QRectF(kFieldPaddingX - kLabelGapPadding, 0, labelWidth + 2 * kLabelGapPadding, box.top() + 3);
    }
    painter.save();
    if (!gap.isNull()) {
        QPainterPath clip;
        clip.addRect(rect());
        QPainterPath hole;
        hole.addRect(gap);
        painter.setClipPath(clip.subtracted(hole));
    }
    painter.setPen(QPen(line, lineWidth));
    painter.setBrush(Qt::NoBrush);
    const qreal inset = lineWidth / 2;
    painter.drawRoundedRect(QRectF(box).adjusted(inset, inset, -inset, -inset), kFieldRadius, kFieldRadius);
    painter.restore();

    QColor labelColour = failed ? _scheme.error : _scheme.onSurface;
    if (!focused && !failed)
        labelColour.setAlphaF(0.7f);
    if (!isEnabled())
        labelColour.setAlphaF(0.38f);
    painter.setPen(labelColour);
    if (floating) {
        painter.setFont(small);
        painter.drawText(QRect(kFieldPaddingX, 0, width() - 2 * kFieldPaddingX, smallMetrics.height()),
                         Qt::AlignLeft | Qt::AlignVCenter, _label);
    } else {
        painter.setFont(inputFont(font()));
        painter.drawText(_edit->geometry(), Qt::AlignLeft | Qt::AlignVCenter, _label);
    }

    if (failed) {
        painter.setFont(small);
        painter.setPen(_scheme.error);
        const QRect errorRect(kFieldPaddingX, box.bottom() + 1 + kErrorGap, width() - 2 * kFieldPaddingX,
                              smallMetrics.height());
        painter.drawText(errorRect, Qt::AlignLeft | Qt::AlignVCenter,
                         smallMetrics.elidedText(_error, Qt::ElideRight, errorRect.width()));
    }
}

} // namespace vesk::tulvane
