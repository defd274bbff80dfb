/*
 * Provides the base layer for the call and huddle cards. It is a cover the size of its parent: it
 * paints a dim fill, centres a column holding the avatar, name, line and buttons, and takes all
 * input while a card is shown. showCard fills the column, takes over the buttons, remembers which
 * widget outside the layer had focus and moves focus to the first button; hideCard reverses these
 * steps. followParent keeps an event filter on the current parent so the layer follows its
 * resizes. placeColumn recomputes the column's size after each show and resize.
 */
#include "call_card_layer.h"

#include "call_avatar_circle.h"
#include "round_action_button.h"
#include "tulvane/tulvane_call_colors.h"
#include "tulvane/tulvane_colors.h"
#include "tulvane/tulvane_fonts.h"
#include "tulvane/tulvane_isolated_name.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>

namespace vesk {

namespace colors = tulvane::colors;
using tulvane::TulvaneFonts;

namespace {

constexpr int kButtonGap = 32;
constexpr int kMargin = 16;
constexpr int kColumnWidth = 420;

// Builds a centred, word-wrapped label; the PlainText format keeps names and lines from being read
// as rich text.
QLabel *plainLabel(const char *name, int pixelSize, QFont::Weight weight, const QColor &colour,
                   QWidget *parent)
{
    auto *label = new QLabel(parent);
    label->setObjectName(QLatin1String(name));
    label->setTextFormat(Qt::PlainText);
    label->setAlignment(Qt::AlignHCenter);
    label->setWordWrap(true);
    label->setFont(TulvaneFonts::font(pixelSize, weight));
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, colour);
    label->setPalette(palette);
    return label;
}

} // namespace

CallCardLayer::CallCardLayer(QWidget *parent)
    : QWidget(parent)
    , _column(new QWidget(this))
    , _avatar(new CallAvatarCircle(_column))
    , _name(plainLabel("callCardName", 22, QFont::Bold, colors::white, _column))
    , _line(plainLabel("callCardLine", 14, QFont::Normal, colors::mutedText, _column))
    , _buttonRow(new QWidget(_column))
    , _buttonLayout(new QHBoxLayout(_buttonRow))
{
    setFocusPolicy(Qt::NoFocus);
    // Mouse events that reach the layer stop here and do not go on to the parent.
    setAttribute(Qt::WA_NoMousePropagation);
    _column->setObjectName(QStringLiteral("callCardColumn"));
    auto *column = new QVBoxLayout(_column);
    column->setContentsMargins(kMargin, kMargin, kMargin, kMargin);
    column->setSpacing(0);
    column->addWidget(_avatar, 0, Qt::AlignHCenter);
    column->addSpacing(20);
    column->addWidget(_name);
    column->addSpacing(8);
    column->addWidget(_line);
    column->addSpacing(40);
    column->addWidget(_buttonRow, 0, Qt::AlignHCenter);
    _buttonLayout->setContentsMargins(0, 0, 0, 0);
    _buttonLayout->setSpacing(kButtonGap);
    // The layer starts hidden, and because _holdsCard is still false, even a later show() keeps it
    // hidden until showCard runs.
    hide();
    followParent();
}

RoundActionButton *CallCardLayer::button(const QString &label) const
{
    // Buttons are matched by accessible name; when two names are equal, the first in the list
    // wins.
    for (RoundActionButton *candidate : _buttons) {
        if (candidate->accessibleName() == label)
            return candidate;
    }
    return nullptr;
}

QString CallCardLayer::textOr(const std::optional<QString> &text, const QString &fallback)
{
    // A text made only of whitespace falls back, but a text that is kept is returned untrimmed.
    return text && !text->trimmed().isEmpty() ? *text : fallback;
}

QSize CallCardLayer::sizeHint() const
{
    // A cover: as large as the place it is given.
    return parentWidget() ? parentWidget()->size() : _column->sizeHint();
}

QSize CallCardLayer::minimumSizeHint() const
{
    return QSize(0, 0);
}

void CallCardLayer::setVisible(bool visible)
{
    // Any request to show the layer turns into a hide while it holds no card.
    QWidget::setVisible(visible && _holdsCard);
}

void CallCardLayer::setPhotoCache(MediaImageCache *cache)
{
    _avatar->setPhotoCache(cache);
}

void CallCardLayer::showCard(const Content &content, const QList<RoundActionButton *> &buttons)
{
    _avatar->setAvatar(content.avatar, content.photoUrl);
    _name->setText(tulvane::isolatedName(content.name));
    _line->setText(content.line);
    // The old buttons are scheduled for deletion before the new list replaces them; adding the new
    // buttons to _buttonLayout reparents them into the row.
    dropButtons();
    _buttons = buttons;
    for (RoundActionButton *button : _buttons)
        _buttonLayout->addWidget(button);
    // The focus origin is captured only when the layer is not yet visible. Replacing one card with
    // another therefore keeps the first return target instead of pointing at a button of the
    // earlier card.
    if (!isVisible()) {
        QWidget *focused = QApplication::focusWidget();
        _returnFocus = focused && !isAncestorOf(focused) ? focused : nullptr;
    }
    followParent();
    // This must be set before show(), because setVisible refuses to show the layer otherwise.
    _holdsCard = true;
    raise();
    show();
    // The column is placed after the layer has its geometry from the parent, because placeColumn
    // reads width() and height().
    placeColumn();
    if (!_buttons.isEmpty())
        _buttons.first()->setFocus(Qt::OtherFocusReason);
}

void CallCardLayer::hideCard()
{
    // Focus is checked before hide(), since hiding takes focus away from the layer's children.
    const bool hadFocus = QApplication::focusWidget() && isAncestorOf(QApplication::focusWidget());
    _holdsCard = false;
    hide();
    dropButtons();
    // Focus is returned only if it was on the card. _returnFocus is a QPointer, so a widget
    // deleted in the meantime reads as null and is skipped.
    if (hadFocus && _returnFocus)
        _returnFocus->setFocus(Qt::OtherFocusReason);
    _returnFocus = nullptr;
}

void CallCardLayer::dropButtons()
{
    // A button may be the one whose click led here: it goes once its signal has returned.
    for (RoundActionButton *button : std::as_const(_buttons)) {
        // hide() takes the button out of view at once, while deleteLater waits for the event loop.
        button->hide();
        button->deleteLater();
    }
    _buttons.clear();
}

void CallCardLayer::followParent()
{
    QWidget *host = parentWidget();
    // If the parent is unchanged, the filter is already installed on it.
    if (host == _followed)
        return;
    if (_followed)
        _followed->removeEventFilter(this);
    _followed = host;
    if (host) {
        host->installEventFilter(this);
        setGeometry(host->rect());
    }
}

bool CallCardLayer::event(QEvent *event)
{
    switch (event->type()) {
    case QEvent::ParentChange:
        followParent();
        break;
    case QEvent::ShortcutOverride:
        // Shortcuts of the screens underneath stay quiet while the card has the keys.
        event->accept();
        return true;
    default:
        break;
    }
    return QWidget::event(event);
}

bool CallCardLayer::eventFilter(QObject *watched, QEvent *event)
{
    // Only resizes of the followed parent reshape the layer, which always takes the parent's full
    // rect.
    if (watched == _followed && event->type() == QEvent::Resize)
        setGeometry(_followed->rect());
    return QWidget::eventFilter(watched, event);
}

bool CallCardLayer::focusNextPrevChild(bool next)
{
    // Tab stays among the card's buttons.
    if (_buttons.isEmpty())
        return true;
    int index = 0;
    for (int i = 0; i < _buttons.size(); ++i) {
        if (_buttons[i]->hasFocus())
            index = i + (next ? 1 : -1);
    }
    // The index wraps around. With 3 buttons and the last one focused, Tab gives 3, which wraps to
    // 0; Shift+Tab from the first gives -1, which wraps to 2. When no button has focus, the index
    // stays 0 and the first button gets focus.
    index = (index + _buttons.size()) % _buttons.size();
    _buttons[index]->setFocus(next ? Qt::TabFocusReason : Qt::BacktabFocusReason);
    return true;
}

void CallCardLayer::keyPressEvent(QKeyEvent *event)
{
    // Keys meant for what lies under the card (Enter for the composer, Esc) end here.
    event->accept();
}

void CallCardLayer::mousePressEvent(QMouseEvent *event)
{
    // Clicks end here, so nothing beneath the cover reacts to them.
    event->accept();
}

void CallCardLayer::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.fillRect(rect(), tulvane::call::cardLayer);
}

void CallCardLayer::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    placeColumn();
}

void CallCardLayer::placeColumn()
{
    // The column is at most 420 px wide, and narrower when the layer is; each label gets that
    // width minus both margins, never less than zero.
    const int columnWidth = qMin(width(), kColumnWidth);
    _name->setFixedWidth(qMax(0, columnWidth - 2 * kMargin));
    _line->setFixedWidth(qMax(0, columnWidth - 2 * kMargin));
    QLayout *layout = _column->layout();
    const auto neededHeight = [layout, columnWidth] {
        // The layout is invalidated so the label widths just set are taken into account when the
        // height is computed.
        layout->invalidate();
        return layout->hasHeightForWidth() ? layout->totalHeightForWidth(columnWidth)
                                           : layout->totalSizeHint().height();
    };
    // At small heights the circle goes first, so the buttons stay in view.
    _avatar->setVisible(true);
    int columnHeight = neededHeight();
    if (columnHeight > height()) {
        _avatar->setVisible(false);
        columnHeight = neededHeight();
    }
    // Example: a layer 300 px high where the column needs 360 px with the avatar and 250 without.
    // The avatar is hidden and the column is placed at y=25. A column still taller than the layer
    // is cut to its height at y=0.
    columnHeight = qMin(height(), columnHeight);
    _column->setGeometry((width() - columnWidth) / 2, (height() - columnHeight) / 2, columnWidth,
                         columnHeight);
}

} // namespace vesk
