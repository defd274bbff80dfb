/*
 * Builds a frameless popup strip of six emoji buttons and a "+" button, places it inside the
 * context's window and reports exactly one outcome. A button's click, or Return and Enter through
 * the event filter, goes to finish(), which runs once: it emits closedWith, closes the strip, then
 * hands an emoji to the chosen callback or, for "+", opens the more picker with that same
 * callback. A hide that comes before any finish, as a click outside does, finishes with an empty
 * value.
 */
#include "quick_reaction_picker.h"

#include "timeline_icons.h"
#include "tulvane/tulvane_colors.h"
#include "tulvane/tulvane_enter_key.h"
#include "tulvane/tulvane_fonts.h"
#include "tulvane/tulvane_message_colors.h"
#include "tulvane/tulvane_overlay.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QToolButton>

namespace vesk {

// Built once on the first call; the buttons are made in this order, so the first one here is the
// one takeKeyboard() focuses.
const QStringList &QuickReactionPicker::reactions()
{
    static const QStringList list {QStringLiteral("👍"), QStringLiteral("\u2764\uFE0F"),
                                   QStringLiteral("😂"), QStringLiteral("😮"),
                                   QStringLiteral("😢"), QStringLiteral("🙏")};
    return list;
}

QuickReactionPicker::QuickReactionPicker(QWidget *context, Chosen chosen, MorePicker more)
    : QWidget(context ? context->window() : nullptr, Qt::Popup | Qt::FramelessWindowHint)
    , _context(context)
    , _chosen(std::move(chosen))
    , _more(std::move(more))
{
    setObjectName(QStringLiteral("quickReactionPicker"));
    setAttribute(Qt::WA_TranslucentBackground);
    // With this attribute close() lets the strip be deleted, which is why finish() copies what it
    // needs before closing.
    setAttribute(Qt::WA_DeleteOnClose);
    setFixedHeight(48);
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(6, 0, 6, 0);
    row->setSpacing(0);
    // A radius of 19 px is half the 38 px buttons, so the hover and focus background is a circle.
    const QString buttonStyle = QStringLiteral("QToolButton { border: none; border-radius: 19px; padding: 0; "
                                               "background: transparent; }"
                                               "QToolButton:hover, QToolButton:focus { background: %1; }")
                                    .arg(tulvane::colors::border.name());
    for (const QString &emoji : reactions()) {
        auto *button = new QToolButton(this);
        button->setText(emoji);
        button->setFont(tulvane::TulvaneFonts::emojiFont(22));
        button->setFixedSize(38, 38);
        button->setStyleSheet(buttonStyle);
        button->setCursor(Qt::PointingHandCursor);
        button->setAccessibleName(emoji);
        connect(button, &QToolButton::clicked, this, [this, emoji] { finish(emoji); });
        button->installEventFilter(this);
        row->addWidget(button);
    }
    auto *plus = new QToolButton(this);
    plus->setObjectName(QStringLiteral("quickReactionMore"));
    plus->setIcon(TimelineIcons::glyph(QStringLiteral("+"), tulvane::messageColors::greyText, 22));
    plus->setIconSize(QSize(22, 22));
    plus->setFixedSize(38, 38);
    plus->setStyleSheet(buttonStyle);
    plus->setCursor(Qt::PointingHandCursor);
    plus->setToolTip(QStringLiteral("Mais reações"));
    // The "+" goes through finish() like an emoji, with moreValue() as its value, and finish()
    // sends that to the more picker instead of the chosen callback.
    connect(plus, &QToolButton::clicked, this, [this] { finish(moreValue()); });
    plus->installEventFilter(this);
    row->addWidget(plus);
    adjustSize();
}

QuickReactionPicker *QuickReactionPicker::show(QWidget *context, const QPoint &globalPos, Chosen chosen,
                                               MorePicker more)
{
    auto *picker = new QuickReactionPicker(context, std::move(chosen), std::move(more));
    // The window's rect in global coordinates: its top-left mapped to the screen, with its size;
    // without a context the strip's own rect at the point stands in for it.
    const QRect window = context
        ? QRect(context->window()->mapToGlobal(QPoint(0, 0)), context->window()->size())
        : QRect(globalPos, picker->size());
    picker->move(placement(globalPos, picker->size(), window));
    picker->QWidget::show();
    return picker;
}

void QuickReactionPicker::takeKeyboard()
{
    // The first QToolButton child is the first emoji, since the buttons are created in reaction
    // order.
    if (auto *first = findChild<QToolButton *>())
        first->setFocus(Qt::PopupFocusReason);
}

bool QuickReactionPicker::eventFilter(QObject *watched, QEvent *event)
{
    // Return and Enter choose as Space does.
    if (!tulvane::isPlainEnterPress(event))
        return QWidget::eventFilter(watched, event);
    // The filter is installed only on the strip's QToolButtons, so the cast holds; click() emits
    // clicked as a mouse press would.
    static_cast<QToolButton *>(watched)->click();
    return true;
}

QPoint QuickReactionPicker::placement(const QPoint &point, const QSize &size, const QRect &window)
{
    constexpr int kEdge = 8;
    // Nearer the right edge than the left, the strip grows to the left of the point.
    const bool growsLeft = point.x() - window.left() > window.left() + window.width() - point.x();
    // Worked example: a window from x 0 to 1000 and a point at x 700 gives 700 > 300, so the
    // strip's right edge sits at 700 and its left at 700 minus its width.
    const QPoint wanted(growsLeft ? point.x() - size.width() : point.x(), point.y());
    return tulvane::placeInside(wanted, size, window.adjusted(kEdge, kEdge, -kEdge, -kEdge));
}

void QuickReactionPicker::finish(const QString &value)
{
    if (_finished)
        return;
    // Set before emitting and closing: close() hides the strip, and hideEvent() would otherwise
    // call finish() again with an empty value.
    _finished = true;
    Q_EMIT closedWith(value);
    // The callbacks and context are copied before close(), so nothing that runs after it relies on
    // this object's members.
    const Chosen chosen = _chosen;
    const MorePicker more = _more;
    const QPointer<QWidget> context = _context;
    close();
    if (value.isEmpty())
        return;
    // The more picker needs both a context still alive (the QPointer is null once it is gone) and
    // a more callback; without either, "+" does nothing more.
    if (value == moreValue()) {
        if (context && more)
            more(context, chosen);
        return;
    }
    if (chosen)
        chosen(value);
}

void QuickReactionPicker::hideEvent(QHideEvent *event)
{
    QWidget::hideEvent(event);
    // Closed by a click outside: nothing is handed on.
    if (!_finished)
        finish(QString());
}

void QuickReactionPicker::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setBrush(tulvane::colors::panel);
    painter.setPen(QPen(tulvane::colors::border, 1));
    // Inset by half a pixel so the 1 px border falls on whole pixels; a radius of 24 is half the
    // fixed height of 48, so both ends are fully round.
    painter.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 24, 24);
}

} // namespace vesk
