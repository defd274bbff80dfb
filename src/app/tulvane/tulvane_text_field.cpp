/*
 * Builds an outlined text field around a borderless child QLineEdit that does the editing, while
 * this widget paints the outline, the label and any error text around it. Where the label goes
 * follows the editor's focus and text. A focus change caught by the event filter, or a text
 * change, calls syncHint and repaints, and captions() then puts the label small on the top line or
 * full size inside the field. The height is half a small line above the outline, plus the outline,
 * plus the wrapped error lines, so heightForWidth, sizeHint and setErrorText keep layouts in step.
 * resizeEvent fits the editor inside the outline's padding.
 */
#include "tulvane/tulvane_text_field.h"

#include "tulvane/tulvane_fonts.h"
#include "tulvane/tulvane_theme.h"

#include <QEvent>
#include <QFontMetrics>
#include <QLineEdit>
#include <QPainter>
#include <QPainterPath>
#include <QToolButton>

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
    // The theme's style sheet matches this property and takes away the editor's own border,
    // padding and fill, since the outline painted here stands in their place.
    _edit->setProperty("tulvaneBare", true);
    _edit->setFrame(false);
    _edit->setFont(inputFont(font()));
    _edit->setAccessibleName(label);
    // The editor's focus-in and focus-out reach eventFilter, which moves the label and the hint.
    _edit->installEventFilter(this);
    // Focus given to the field passes on to the editor.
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
    // An unchanged error returns early and skips the relayout.
    if (error == _error)
        return;
    _error = error;
    _edit->setAccessibleDescription(error);
    // Another error may take another number of lines.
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

int TulvaneTextField::errorHeight(int width) const
{
    if (_error.isEmpty())
        return 0;
    // The error wraps in the width between the side paddings, kept at least 1 so that a field
    // narrower than its padding still measures. QWIDGETSIZE_MAX lets the height grow with the
    // number of lines.
    const QRect lines = QFontMetrics(smallFont(font()))
                            .boundingRect(QRect(0, 0, qMax(width - 2 * kFieldPaddingX, 1), QWIDGETSIZE_MAX),
                                          Qt::AlignLeft | Qt::TextWordWrap, _error);
    return kErrorGap + lines.height();
}

QRect TulvaneTextField::outlineRect() const
{
    // Room above the outline for the upper half of the floating label.
    const int top = QFontMetrics(smallFont(font())).height() / 2;
    return QRect(0, top, width(), outlineHeight());
}

int TulvaneTextField::heightForWidth(int width) const
{
    const int top = QFontMetrics(smallFont(font())).height() / 2;
    return top + outlineHeight() + errorHeight(width);
}

QSize TulvaneTextField::sizeHint() const
{
    // The field is at least 280 wide. The height is taken at the larger of that width and the
    // present one, because a wrapped error needs fewer lines at a wider field.
    const int width = qMax(280, minimumSizeHint().width());
    return {width, heightForWidth(qMax(width, this->width()))};
}

QSize TulvaneTextField::minimumSizeHint() const
{
    // Room for the label floating on the outline, and resting inside the field in the input's size.
    const int floating = QFontMetrics(smallFont(font())).horizontalAdvance(_label) + 2 * kLabelGapPadding;
    const int resting = QFontMetrics(inputFont(font())).size(0, _label).width();
    // The wider of the two label widths wins, so the label fits both resting and floating. For
    // example, a floating width of 60 and a resting width of 80 give 80 + 2 * 16 = 112.
    const int width = qMax(floating, resting) + 2 * kFieldPaddingX;
    return {width, heightForWidth(width)};
}

int TulvaneTextField::leadingInset() const
{
    // An action at the start of the input (an icon) is drawn by a button of the line edit's own.
    int inset = 0;
    for (const QToolButton *icon : _edit->findChildren<QToolButton *>(Qt::FindDirectChildrenOnly)) {
        // Only visible buttons whose centre lies in the left half of the editor count as leading.
        // A button at the trailing end leaves the inset alone.
        if (icon->isVisibleTo(_edit) && icon->geometry().center().x() < _edit->width() / 2)
            inset = qMax(inset, icon->geometry().right() + 1);
    }
    return inset;
}

void TulvaneTextField::syncHint()
{
    // The hint shows only while the label floats, so it never lies under the resting label.
    _edit->setPlaceholderText(isLabelFloating() ? _hint : QString());
}

bool TulvaneTextField::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == _edit && (event->type() == QEvent::FocusIn || event->type() == QEvent::FocusOut)) {
        syncHint();
        update();
    }
    // The event still goes on to the editor: the base filter returns false and leaves it
    // unhandled.
    return QWidget::eventFilter(watched, event);
}

void TulvaneTextField::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // The editor sits inside the outline by the padding: 16 px at each side, 12 px above and
    // below.
    _edit->setGeometry(
        outlineRect().adjusted(kFieldPaddingX, kFieldPaddingY, -kFieldPaddingX, -kFieldPaddingY));
}

void TulvaneTextField::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::FontChange) {
        // The editor keeps its 16 px size in the new family. updateGeometry is needed because the
        // outline and error heights are measured from the font.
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

    // The error colour wins over the focus colour, and the focus colour wins over the plain
    // outline.
    QColor line = failed ? _scheme.error : (focused ? _scheme.primary : _scheme.outline());
    const qreal lineWidth = focused ? 2 : 1;
    if (!isEnabled())
        line.setAlphaF(0.38f);

    // The floating label sits in a gap of the top line.
    const bool floating = isLabelFloating();
    QRectF gap;
    if (floating && !_label.isEmpty()) {
        const int labelWidth = smallMetrics.horizontalAdvance(_label);
        // The gap runs from the widget's top to 3 px below the outline's top, and 4 px past the
        // label on each side. The outline pen is at most 2 px wide and drawn inside the box, so it
        // is cut fully there.
        gap = QRectF(kFieldPaddingX - kLabelGapPadding, 0, labelWidth + 2 * kLabelGapPadding, box.top() + 3);
    }
    painter.save();
    if (!gap.isNull()) {
        QPainterPath clip;
        clip.addRect(rect());
        QPainterPath hole;
        hole.addRect(gap);
        // Clipping to the widget minus the gap leaves the top line broken behind the floating
        // label.
        painter.setClipPath(clip.subtracted(hole));
    }
    painter.setPen(QPen(line, lineWidth));
    painter.setBrush(Qt::NoBrush);
    // Moving in by half the pen width on each side keeps the whole stroke inside the outline rect.
    const qreal inset = lineWidth / 2;
    painter.drawRoundedRect(QRectF(box).adjusted(inset, inset, -inset, -inset), kFieldRadius, kFieldRadius);
    // Restoring drops the clip, so the captions below are drawn in full.
    painter.restore();

    for (const Caption &caption : captions()) {
        painter.setFont(caption.font);
        painter.setPen(caption.colour);
        painter.drawText(caption.room, caption.flags, caption.text);
    }
}

QList<TulvaneTextField::Caption> TulvaneTextField::captions() const
{
    const bool focused = _edit->hasFocus();
    const bool failed = !_error.isEmpty();
    const QFont small = smallFont(font());
    const QFontMetrics smallMetrics(small);
    QList<Caption> shown;
    QColor labelColour = failed ? _scheme.error : _scheme.onSurface;
    // An unfocused field with no error dims its label to 70%. A disabled field sets 38% in place
    // of any earlier alpha.
    if (!focused && !failed)
        labelColour.setAlphaF(0.7f);
    if (!isEnabled())
        labelColour.setAlphaF(0.38f);
    if (isLabelFloating())
        shown.append({_label, small, labelColour,
                      QRect(kFieldPaddingX, 0, width() - 2 * kFieldPaddingX, smallMetrics.height()),
                      Qt::AlignLeft | Qt::AlignVCenter});
    else
        shown.append({_label, inputFont(font()), labelColour,
                      _edit->geometry().adjusted(leadingInset(), 0, 0, 0), Qt::AlignLeft | Qt::AlignVCenter});
    if (failed) {
        // The error starts 4 px below the outline and may use the rest of the widget's height for
        // its wrapped lines.
        const int top = outlineRect().bottom() + 1 + kErrorGap;
        shown.append({_error, small, _scheme.error,
                      QRect(kFieldPaddingX, top, width() - 2 * kFieldPaddingX, height() - top),
                      Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap});
    }
    return shown;
}

} // namespace vesk::tulvane
