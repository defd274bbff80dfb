/*
 * Builds one selectable card for an effect from a catalog item and turns a left-button release
 * inside it, or Enter, Return or Space while it has focus, into the picked signal carrying the
 * item's type. The labels inside ignore the mouse, so presses, releases and hovers reach the card
 * itself. The full name and description are kept apart from the labels, because each resize
 * recomputes the cut texts from those originals and never from text already shortened. Hover and
 * focus change only how the rounded frame is painted.
 */
#include "features/chat/presentation/widgets/fx/effect_card.h"

#include "features/chat/presentation/widgets/fx/fx_icons.h"
#include "tulvane/tulvane_effect_colors.h"
#include "tulvane/tulvane_fonts.h"
#include "tulvane/tulvane_plain_label.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QVBoxLayout>

namespace vesk {

namespace fxc = tulvane::colors::fx;

namespace {

// Every label on the card passes mouse events through, so the card gets the press and release that
// make a click, and the hand cursor and hover state stay the card's.
QLabel *passiveLabel(const QString &text, const QFont &font, const QColor &colour, QWidget *parent)
{
    QLabel *label = tulvane::plainLabel(text, font, colour, parent);
    label->setAttribute(Qt::WA_TransparentForMouseEvents);
    return label;
}

} // namespace

EffectCard::EffectCard(const ZorpEffectCatalogItem &item, QWidget *parent)
    : QFrame(parent)
    , _type(item.type)
    , _name(item.name)
    , _description(item.description)
{
    setFocusPolicy(Qt::StrongFocus);
    setCursor(Qt::PointingHandCursor);
    // The tooltip carries the full name and description, which the labels may show cut.
    setToolTip(item.name + QStringLiteral("\n") + item.description);
    setAccessibleName(item.name);
    // Needed for the HoverEnter and HoverLeave events that event() turns into the hover tint.
    setAttribute(Qt::WA_Hover);

    auto *emoji
        = passiveLabel(item.emoji, tulvane::TulvaneFonts::emojiFont(22), QColor::fromRgba(fxc::white), this);
    _nameLabel = passiveLabel(item.name, tulvane::TulvaneFonts::font(13, QFont::Bold), item.color, this);
    _descriptionLabel = passiveLabel(item.description, tulvane::TulvaneFonts::font(10),
                                     QColor::fromRgba(fxc::pickerMuted), this);
    _descriptionLabel->setWordWrap(true);
    // Caps the label at two lines plus 2 px; elide uses the same bound to decide when to cut.
    _descriptionLabel->setMaximumHeight(_descriptionLabel->fontMetrics().lineSpacing() * 2 + 2);

    auto *bolt = new QLabel(this);
    bolt->setPixmap(FxIcons::bolt(item.color).pixmap(20, 20));
    bolt->setAttribute(Qt::WA_TransparentForMouseEvents);

    auto *texts = new QVBoxLayout;
    texts->setSpacing(2);
    texts->addWidget(_nameLabel);
    texts->addWidget(_descriptionLabel);
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(12, 8, 12, 8);
    row->setSpacing(10);
    row->addWidget(emoji);
    // Stretch 1 gives any extra width to the text column, so the emoji and bolt keep their size.
    row->addLayout(texts, 1);
    row->addWidget(bolt);
}

void EffectCard::elide()
{
    // One line for the name, two for the description, each cut with an ellipsis.
    const QFontMetrics nameMetrics(_nameLabel->font());
    _nameLabel->setText(nameMetrics.elidedText(_name, Qt::ElideRight, _nameLabel->width()));
    const QFontMetrics metrics(_descriptionLabel->font());
    const int width = _descriptionLabel->width();
    // A label with no width yet, or text that already wraps within two lines, shows the full
    // description.
    if (width <= 0
        || metrics.boundingRect(QRect(0, 0, width, 10000), Qt::TextWordWrap, _description).height()
            <= metrics.lineSpacing() * 2 + 2) {
        _descriptionLabel->setText(_description);
        return;
    }
    // Chops one character at a time until the text plus an ellipsis wraps within the bound; with
    // 20 px line spacing that is 42 px. Empty text ends the loop, leaving only the ellipsis. Each
    // pass measures the whole string again.
    QString cut = _description;
    while (!cut.isEmpty()
           && metrics.boundingRect(QRect(0, 0, width, 10000), Qt::TextWordWrap, cut + QStringLiteral("…"))
                   .height()
               > metrics.lineSpacing() * 2 + 2)
        cut.chop(1);
    // Trimming drops blanks left at the cut, so the ellipsis follows the last visible character.
    _descriptionLabel->setText(cut.trimmed() + QStringLiteral("…"));
}

void EffectCard::resizeEvent(QResizeEvent *event)
{
    QFrame::resizeEvent(event);
    elide();
}

bool EffectCard::event(QEvent *event)
{
    if (event->type() == QEvent::HoverEnter || event->type() == QEvent::HoverLeave) {
        // Only enter and leave change the flag; every event still goes on to QFrame.
        _hovered = event->type() == QEvent::HoverEnter;
        update();
    }
    return QFrame::event(event);
}

void EffectCard::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QColor border = QColor::fromRgba(fxc::pickerBorder);
    if (hasFocus())
        border = QColor::fromRgba(fxc::pickerAccent);
    // A focused card gets the accent border at 1.5 px; otherwise the plain border at 1 px.
    painter.setPen(QPen(border, hasFocus() ? 1.5 : 1));
    painter.setBrush(QColor::fromRgba(fxc::pickerField));
    // The half-pixel inset keeps the stroke inside the widget rather than cut at its edges.
    painter.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 12, 12);
    if (_hovered) {
        painter.setPen(Qt::NoPen);
        painter.setBrush(fxc::rgba(fxc::pickerAccent, 0.08));
        // The tint is drawn 1 px inside, over the fill, so the border stays visible.
        painter.drawRoundedRect(QRectF(rect()).adjusted(1, 1, -1, -1), 12, 12);
    }
}

void EffectCard::mouseReleaseEvent(QMouseEvent *event)
{
    // Only a left release that ends inside the card picks, so dragging off before releasing
    // cancels.
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint())) {
        event->accept();
        Q_EMIT picked(_type);
        return;
    }
    QFrame::mouseReleaseEvent(event);
}

void EffectCard::keyPressEvent(QKeyEvent *event)
{
    // Return, the keypad Enter and Space pick; other keys go to QFrame, which keeps focus
    // navigation working.
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter || event->key() == Qt::Key_Space) {
        event->accept();
        Q_EMIT picked(_type);
        return;
    }
    QFrame::keyPressEvent(event);
}

} // namespace vesk
