/*
 * Paints a sign-in method as a clickable card. paintEvent draws the rounded card, the symbol box
 * on the left and the chevron on the right by hand. Real QLabel children in a layout carry the
 * title and the optional subtitle, and the layout's margins keep them clear of the painted shapes.
 * Hover, tracked in the enter and leave events, and keyboard focus both light the border and
 * chevron in the accent colour.
 */
#include "login_method_tile.h"

#include "tulvane/tulvane_colors.h"
#include "tulvane/tulvane_colour_mix.h"
#include "tulvane/tulvane_fonts.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

namespace vesk {

using tulvane::withAlpha;

namespace {

namespace colors = tulvane::colors;

constexpr int kTileRadius = 18;
constexpr int kSymbolSide = 44;
constexpr int kPadding = 16;

QLabel *tileLabel(QWidget *tile, const QString &text, int pixelSize, QFont::Weight weight,
                  const QColor &colour, const char *name)
{
    // Labels ignore the mouse, so presses, hover and the hand cursor belong to the tile itself.
    auto *label = new QLabel(text, tile);
    label->setObjectName(QLatin1String(name));
    label->setFont(tulvane::TulvaneFonts::font(pixelSize, weight));
    label->setAttribute(Qt::WA_TransparentForMouseEvents);
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, colour);
    label->setPalette(palette);
    return label;
}

} // namespace

LoginMethodTile::LoginMethodTile(Symbol symbol, const QString &title, const QString &subtitle,
                                 QWidget *parent)
    : QAbstractButton(parent)
    , _symbol(symbol)
{
    setFocusPolicy(Qt::StrongFocus);
    setCursor(Qt::PointingHandCursor);
    setAccessibleName(title);
    setAttribute(Qt::WA_Hover);

    auto *row = new QHBoxLayout(this);
    // Left margin 16 + 44 + 14 = 74 px clears the padding, symbol box and gap; right margin 16 +
    // 28 = 44 px clears the chevron.
    row->setContentsMargins(kPadding + kSymbolSide + 14, 14, kPadding + 28, 14);
    auto *texts = new QVBoxLayout;
    texts->setSpacing(3);
    _title = tileLabel(this, title, 18, QFont::Bold, colors::white, "tileTitle");
    texts->addWidget(_title);
    if (!subtitle.isEmpty()) {
        _subtitle = tileLabel(this, subtitle, 13, QFont::Normal, colors::mutedText, "tileSubtitle");
        _subtitle->setWordWrap(true);
        texts->addWidget(_subtitle);
    }
    row->addLayout(texts, 1);
    setMinimumHeight(72);
    // A small window gets a tile narrower than it prefers, down to what its texts need.
    setSizePolicy(QSizePolicy::Preferred, sizePolicy().verticalPolicy());
}

QSize LoginMethodTile::sizeHint() const
{
    // The layout's own preference wins when larger; otherwise the tile asks for 360 by 72.
    return layout()->sizeHint().expandedTo(QSize(360, 72));
}

QSize LoginMethodTile::minimumSizeHint() const
{
    // A tile never shrinks below 240 by 72, nor below what its labels need.
    return layout()->minimumSize().expandedTo(QSize(240, 72));
}

QRectF LoginMethodTile::symbolBox() const
{
    // The 44 px box sits 16 px from the left edge, centred vertically: in a 72 px tall tile its
    // top is at 14.
    return QRectF(kPadding, (height() - kSymbolSide) / 2.0, kSymbolSide, kSymbolSide);
}

void LoginMethodTile::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // Inset by half a pixel so the 1 px border lands on whole pixels instead of being split across
    // two.
    const QRectF card = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    const bool lit = _hovered || hasFocus();
    // A pressed tile fills with the panel colour; a lit tile gets a 1.5 px accent border instead
    // of the 1 px panel one.
    painter.setBrush(isDown() ? colors::panel : colors::page);
    painter.setPen(QPen(lit ? withAlpha(colors::accent, 0.8) : colors::panel, lit ? 1.5 : 1));
    painter.drawRoundedRect(card, kTileRadius, kTileRadius);

    const QRectF box = symbolBox();
    painter.setPen(Qt::NoPen);
    painter.setBrush(withAlpha(colors::accent, 0.14));
    painter.drawRoundedRect(box, 12, 12);
    paintSymbol(painter, box);

    // The chevron at the right end.
    const qreal cx = width() - kPadding - 8;
    // The chevron's two strokes span 14 px in height and meet 3 px right of cx, which is 24 px
    // from the right edge.
    const qreal cy = height() / 2.0;
    painter.setPen(
        QPen(lit ? colors::accent : colors::mutedText, 2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    painter.setBrush(Qt::NoBrush);
    QPainterPath chevron;
    chevron.moveTo(cx - 4, cy - 7);
    chevron.lineTo(cx + 3, cy);
    chevron.lineTo(cx - 4, cy + 7);
    painter.drawPath(chevron);
}

void LoginMethodTile::paintSymbol(QPainter &painter, const QRectF &box) const
{
    painter.save();
    painter.setPen(QPen(colors::accent, 2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    painter.setBrush(Qt::NoBrush);
    // Both symbols are centred on the box: the envelope is 22 by 16 with a flap from near its top
    // corners down to just below the centre, and the keypad dots sit 7.5 px apart.
    const QPointF c = box.center();
    if (_symbol == Symbol::Email) {
        const QRectF envelope(c.x() - 11, c.y() - 8, 22, 16);
        painter.drawRoundedRect(envelope, 3, 3);
        QPainterPath flap;
        flap.moveTo(envelope.left() + 2, envelope.top() + 3);
        flap.lineTo(c.x(), c.y() + 1);
        flap.lineTo(envelope.right() - 2, envelope.top() + 3);
        painter.drawPath(flap);
    } else {
        // A keypad: three rows of three dots.
        painter.setPen(Qt::NoPen);
        painter.setBrush(colors::accent);
        for (int row = -1; row <= 1; ++row) {
            for (int col = -1; col <= 1; ++col)
                painter.drawEllipse(QPointF(c.x() + col * 7.5, c.y() + row * 7.5), 2.4, 2.4);
        }
    }
    // Restoring keeps this method's pen and brush from leaking into the chevron drawn afterwards.
    painter.restore();
}

void LoginMethodTile::keyPressEvent(QKeyEvent *event)
{
    // Return and Enter click the tile; every other key, Space included, goes to QAbstractButton.
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        click();
        return;
    }
    QAbstractButton::keyPressEvent(event);
}

void LoginMethodTile::enterEvent(QEnterEvent *event)
{
    // These events arrive because WA_Hover is set in the constructor; update repaints the lit
    // state.
    _hovered = true;
    update();
    QAbstractButton::enterEvent(event);
}

void LoginMethodTile::leaveEvent(QEvent *event)
{
    _hovered = false;
    update();
    QAbstractButton::leaveEvent(event);
}

} // namespace vesk
