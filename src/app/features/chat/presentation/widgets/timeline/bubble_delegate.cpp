/*
 * Paints each timeline row from a precomputed RowLayout, the row's MessageEntity and its
 * RowPaintState, and answers tooltips from the same layout. paint and sizeHint fetch all three
 * from _source by row and draw or size nothing while it has no layout callback; because the height
 * also comes from the layout, geometry is decided elsewhere and this code only draws into the
 * rects it is given. paintRow draws the day divider, then either a pill for the special kinds or
 * the avatar, the name and the swipe indicator, followed by the bubble, quote, type-specific body,
 * text and timestamp shifted by the swipe offset, with chips last and unshifted. The helpers in
 * the anonymous namespace draw the shared pieces: text blocks with selection, elided labels, the
 * bubble outline and small drawn icons.
 */
#include "bubble_delegate.h"

#include "features/call/presentation/widgets/call_icons.h"
#include "features/chat/domain/message_entity.h"
#include "features/chat/presentation/widgets/screen_icons.h"
#include "meeting_minutes.h"
#include "timeline_fonts.h"
#include "timeline_texts.h"
#include "tulvane/tulvane_colors.h"
#include "tulvane/tulvane_colour_mix.h"
#include "tulvane/tulvane_isolated_name.h"
#include "tulvane/tulvane_message_colors.h"
#include "tulvane/tulvane_text_line.h"

#include <QAbstractItemView>
#include <QHelpEvent>
#include <QPainter>
#include <QPainterPath>
#include <QTextLayout>
#include <QToolTip>
#include <cmath>

namespace vesk {

using tulvane::mix;
using tulvane::withAlpha;

namespace colors = tulvane::colors;
namespace mc = tulvane::messageColors;

namespace {

// Empty blocks are skipped, so callers may pass layout blocks that were never filled. The pen is
// set here because the layout draws unformatted text with the painter's pen.
void drawText(QPainter &p, const TextBlock &block, const QColor &colour)
{
    if (block.isEmpty())
        return;
    p.setPen(colour);
    block.layout->draw(&p, block.origin);
}

// A selectable text with its selected part, drawn by the same layout so the highlight lies on its glyphs.
void drawSelectable(QPainter &p, const TextBlock &block, const QColor &colour, SelectableText which,
                    const TextSpan &selection)
{
    if (block.isEmpty())
        return;
    // Without a non-empty selection in this very block, the plain draw is used; selection.block
    // names which of the row's texts the span lies in.
    if (selection.block != which || selection.isEmpty()) {
        drawText(p, block, colour);
        return;
    }
    QTextLayout::FormatRange selected;
    selected.start = selection.start;
    // The end is cut to the layout's text length, so a span reaching past the text highlights only
    // what exists. For example, a span 3..40 over 25 characters gives a length of 22.
    selected.length = std::min(selection.end, int(block.layout->text().size())) - selection.start;
    selected.format.setBackground(withAlpha(colors::accent, 0.45));
    selected.format.setForeground(colors::white);
    p.setPen(colour);
    block.layout->draw(&p, block.origin, {selected});
}

// Draws a single line, elided to the rect's width, in the given font and colour; it is vertically
// centred by default.
void drawLabel(QPainter &p, const QRect &rect, const QString &text, const QFont &font, const QColor &colour,
               Qt::Alignment align = Qt::AlignLeft | Qt::AlignVCenter)
{
    p.setFont(font);
    p.setPen(colour);
    tulvane::drawTextLine(p, rect, align, tulvane::elidedTextLine(text, font, rect.width()));
}

// Colour of the size/progress line under a file name: the accent while downloading, the failure
// colour after a failure, and grey otherwise.
QColor fileLineColour(FileDownloadState::Phase phase)
{
    switch (phase) {
    case FileDownloadState::Phase::running:
        return colors::accent;
    case FileDownloadState::Phase::failed:
        return colors::failureText;
    case FileDownloadState::Phase::none:
        break;
    }
    // Reached for Phase::none and for any value the switch does not list.
    return mc::greyText;
}

// The bubble's outline: 18 px corners, 4 px on the sender's bottom corner.
QPainterPath bubblePath(const QRectF &r, bool mine)
{
    // The top corners are always big. Only the bottom corner on the sender's side is small: the
    // right one for own messages, the left one for others. Each corner is a quadratic curve with
    // the rect's corner as its control point.
    const qreal big = 18;
    const qreal small = 4;
    const qreal bl = mine ? big : small;
    const qreal br = mine ? small : big;
    QPainterPath path;
    path.moveTo(r.left() + big, r.top());
    path.lineTo(r.right() - big, r.top());
    path.quadTo(r.topRight(), QPointF(r.right(), r.top() + big));
    path.lineTo(r.right(), r.bottom() - br);
    path.quadTo(r.bottomRight(), QPointF(r.right() - br, r.bottom()));
    path.lineTo(r.left() + bl, r.bottom());
    path.quadTo(r.bottomLeft(), QPointF(r.left(), r.bottom() - bl));
    path.lineTo(r.left(), r.top() + big);
    path.quadTo(r.topLeft(), QPointF(r.left() + big, r.top()));
    path.closeSubpath();
    return path;
}

// Pause is two bars and play is a triangle pointing right, both sized from half the rect's width
// s. For example, a 20 px rect gives s = 10, so the triangle spans 10 px across and 12 px down.
void drawPlayIcon(QPainter &p, const QRectF &r, bool pause, const QColor &colour)
{
    p.setPen(Qt::NoPen);
    p.setBrush(colour);
    const QPointF c = r.center();
    const qreal s = r.width() / 2;
    if (pause) {
        p.drawRoundedRect(QRectF(c.x() - s * 0.55, c.y() - s * 0.6, s * 0.38, s * 1.2), 1, 1);
        p.drawRoundedRect(QRectF(c.x() + s * 0.17, c.y() - s * 0.6, s * 0.38, s * 1.2), 1, 1);
    } else {
        QPolygonF tri;
        tri << QPointF(c.x() - s * 0.4, c.y() - s * 0.6) << QPointF(c.x() - s * 0.4, c.y() + s * 0.6)
            << QPointF(c.x() + s * 0.6, c.y());
        p.drawPolygon(tri);
    }
}

// Draws one check mark, or two 4 px apart when doubled. A single mark sits 2 px further right than
// the first of a pair.
void drawTick(QPainter &p, const QRectF &r, bool doubled, const QColor &colour)
{
    QPen pen(colour, 1.6);
    pen.setCapStyle(Qt::RoundCap);
    pen.setJoinStyle(Qt::RoundJoin);
    p.setPen(pen);
    p.setBrush(Qt::NoBrush);
    const qreal y = r.center().y();
    auto check = [&](qreal x) {
        QPolygonF line;
        line << QPointF(x, y) << QPointF(x + 3, y + 3) << QPointF(x + 8, y - 3.5);
        p.drawPolyline(line);
    };
    check(r.left() + (doubled ? 1 : 3));
    if (doubled)
        check(r.left() + 5);
}

// Drawn rather than taken from a font: the emoji font's check marks are grey whatever the pen says.
void drawCheckCircle(QPainter &p, const QRectF &r, const QColor &colour)
{
    // The circle is 3 px smaller than the rect's shorter side. The tick inside is placed in tenths
    // u of that side, so it keeps its shape at any size.
    const qreal side = std::min(r.width(), r.height()) - 3;
    const QRectF circle(r.center().x() - side / 2, r.center().y() - side / 2, side, side);
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(colour, 1.6));
    p.setBrush(Qt::NoBrush);
    p.drawEllipse(circle);
    p.setPen(QPen(colour, 1.8, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    const QPointF c = circle.center();
    const qreal u = side / 10;
    p.drawPolyline(QPolygonF {c + QPointF(-2.6 * u, 0.2 * u), c + QPointF(-0.8 * u, 2 * u),
                              c + QPointF(2.8 * u, -1.8 * u)});
    p.restore();
}

// A small list with a ticked first line: the action plan's heading icon.
void drawChecklist(QPainter &p, const QRectF &r, const QColor &colour)
{
    // Sized like the check circle. Coordinates in tenths of the box side place a tick and a short
    // dash on the first line and a longer dash on the second.
    const qreal side = std::min(r.width(), r.height()) - 3;
    const QRectF box(r.center().x() - side / 2, r.center().y() - side / 2, side, side);
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(colour, 1.6, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.setBrush(Qt::NoBrush);
    p.drawRoundedRect(box, 2, 2);
    const qreal u = side / 10;
    const QPointF o = box.topLeft();
    p.drawPolyline(QPolygonF {o + QPointF(2 * u, 3.6 * u), o + QPointF(3.2 * u, 4.8 * u),
                              o + QPointF(5.2 * u, 2.6 * u)});
    p.drawLine(o + QPointF(6.4 * u, 3.6 * u), o + QPointF(8.2 * u, 3.6 * u));
    p.drawLine(o + QPointF(2 * u, 7 * u), o + QPointF(8.2 * u, 7 * u));
    p.restore();
}

// Draws font glyphs, emoji and symbols, centred in r at px size in the timeline font.
void drawGlyph(QPainter &p, const QRect &r, const QString &glyph, qreal px, const QColor &colour)
{
    p.setFont(TimelineFonts::font(px));
    p.setPen(colour);
    p.drawText(r, Qt::AlignCenter, glyph);
}

// A drawn icon of `side` px centred in `r`: for symbols no font of the client has.
void drawIcon(QPainter &p, const QRect &r, ScreenIcons::Glyph icon, int side, const QColor &colour)
{
    // The box is centred on r and nudged 1 px right and down before the icon's pixmap is drawn
    // into it.
    const QRect box(r.center().x() - side / 2 + 1, r.center().y() - side / 2 + 1, side, side);
    p.drawPixmap(box, ScreenIcons::pixmap(icon, colour, side));
}

} // namespace

BubbleDelegate::BubbleDelegate(QObject *parent)
    : QAbstractItemDelegate(parent)
{ }

// The painter is moved to the row's top-left because the layout's rects are row-relative.
// helpEvent subtracts the same offset from the pointer.
void BubbleDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option,
                           const QModelIndex &index) const
{
    if (!_source.layout)
        return;
    // save and restore keep this row's translation from carrying into whatever the view paints
    // next.
    painter->save();
    painter->translate(option.rect.topLeft());
    paintRow(*painter, _source.layout(index.row()), _source.message(index.row()), _source.state(index.row()));
    painter->restore();
}

// The width follows the view and the height is the layout's. A row's content change therefore
// reaches the view's row height only through its layout.
QSize BubbleDelegate::sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    if (!_source.layout)
        return {};
    return {option.rect.width(), _source.layout(index.row()).height};
}

bool BubbleDelegate::helpEvent(QHelpEvent *event, QAbstractItemView *view, const QStyleOptionViewItem &option,
                               const QModelIndex &index)
{
    // Only tooltip events are handled here. Any other event, or a missing event, view or layout
    // callback, goes to the base class.
    if (!event || !view || event->type() != QEvent::ToolTip || !_source.layout)
        return QAbstractItemDelegate::helpEvent(event, view, option, index);
    // Unlike paint, this tolerates a missing state callback by using a default RowPaintState. A
    // file row then gets the non-running download tip.
    const QString tip = tooltipAt(_source.layout(index.row()), _source.message(index.row()),
                                  event->pos() - option.rect.topLeft(),
                                  _source.state ? _source.state(index.row()) : RowPaintState());
    // An empty tip hides any tooltip on screen and still consumes the event, so nothing else shows
    // a tooltip for that point.
    if (tip.isEmpty()) {
        QToolTip::hideText();
        return true;
    }
    QToolTip::showText(event->globalPos(), tip, view);
    return true;
}

QString BubbleDelegate::tooltipAt(const RowLayout &l, const MessageEntity &m, const QPoint &point,
                                  const RowPaintState &s)
{
    // The tick is checked before the other parts. Its text follows the message's read flag.
    if (!l.tick.isNull() && l.tick.contains(point))
        return m.isRead ? QStringLiteral("Lida") : QStringLiteral("Enviada");
    // Every other part comes from BubbleLayout::hitTest on the same layout paint used, so the tip
    // matches what is drawn under the pointer; parts with no case here give an empty string.
    switch (BubbleLayout::hitTest(l, point).part) {
    case RowHit::Part::download:
        // The download part's tip follows the phase: cancel while running, and download or open
        // otherwise.
        if (s.download.phase == FileDownloadState::Phase::running)
            return QStringLiteral("Cancelar download");
        return QStringLiteral("Baixar / Abrir Arquivo");
    case RowHit::Part::speed:
        return QStringLiteral("Velocidade de reprodução");
    case RowHit::Part::transcriptCopy:
        return QStringLiteral("Copiar transcrição");
    case RowHit::Part::minutesCopy:
        return QStringLiteral("Copiar Ata Formatada");
    default:
        return {};
    }
}

// Order matters. The divider comes first; special kinds then return early because they have no
// bubble. Avatar, name and swipe indicator are drawn before the translate, so they do not slide.
// Frame, quote, body, text and timestamp are drawn inside the translate, so they all move by
// s.swipeOffset.
void BubbleDelegate::paintRow(QPainter &p, const RowLayout &l, const MessageEntity &m,
                              const RowPaintState &s) const
{
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);
    if (!l.dayDivider.isNull())
        paintDivider(p, l);
    if (l.kind != RowLayout::Kind::regular) {
        paintSpecial(p, l, m);
        return;
    }
    // The avatar is drawn only when an avatar painter was set and the layout gave an avatar rect.
    if (_avatarPainter && !l.avatar.isNull())
        _avatarPainter(p, l.avatar, m);
    if (!l.senderName.isNull())
        tulvane::drawNameLine(p, l.senderName, l.senderText, TimelineFonts::font(12, QFont::Bold),
                              colors::accent);

    paintSwipeIndicator(p, l, s);
    p.save();
    p.translate(s.swipeOffset, 0);
    paintBubbleFrame(p, l, m, s);
    paintQuote(p, l);
    switch (m.type) {
    case MessageType::audioPtt:
        paintVoice(p, l, m, s);
        break;
    case MessageType::image:
        paintImage(p, l, m, s);
        break;
    case MessageType::file:
        paintFile(p, l, s.download);
        break;
    case MessageType::video:
        paintVideo(p, l, s);
        break;
    case MessageType::meetingMinutes:
        paintMinutes(p, l, m, s);
        break;
    default:
        break;
    }
    // Minutes cards have no body text or timestamp; paintMinutes lays out everything they show.
    if (m.type != MessageType::meetingMinutes) {
        drawSelectable(p, l.text, mc::bodyText, SelectableText::text, s.selection);
        paintTimestamp(p, l, m);
    }
    p.restore();
    // Chips come after restore, so they stay in place while the bubble slides.
    paintChips(p, l);
}

// The pill is as wide as the label's advance plus 12 px on each side, and the rules run from the
// divider's edges to 10 px short of the pill. Example: a 60 px label gives an 84 px pill centred
// on the divider.
void BubbleDelegate::paintDivider(QPainter &p, const RowLayout &l) const
{
    const QFont font = [] {
        QFont f = TimelineFonts::font(11.5, QFont::Bold);
        f.setLetterSpacing(QFont::AbsoluteSpacing, 0.4);
        return f;
    }();
    const int textW = QFontMetrics(font).horizontalAdvance(l.dayLabel);
    const QRect chip(l.dayDivider.center().x() - (textW + 24) / 2, l.dayDivider.top(), textW + 24,
                     l.dayDivider.height());
    p.setPen(QPen(mc::dividerRule, 1));
    const int y = l.dayDivider.center().y();
    p.drawLine(l.dayDivider.left(), y, chip.left() - 10, y);
    p.drawLine(chip.right() + 10, y, l.dayDivider.right(), y);
    p.setBrush(colors::panel);
    p.setPen(QPen(colors::border, 1));
    // The half-pixel inset keeps the 1 px border inside the pill's rect.
    p.drawRoundedRect(QRectF(chip).adjusted(0.5, 0.5, -0.5, -0.5), 12, 12);
    drawLabel(p, chip, l.dayLabel, font, mc::greyText, Qt::AlignCenter);
}

// Three looks share the pill rect. A nudge gets an amber halo 4 px outside the pill and two emoji.
// A call record is green when answered and grey otherwise. Any other non-regular kind is a neutral
// pill with a symbol and grey text.
void BubbleDelegate::paintSpecial(QPainter &p, const RowLayout &l, const MessageEntity &m) const
{
    const QRectF pill = QRectF(l.pill).adjusted(0.75, 0.75, -0.75, -0.75);
    if (l.kind == RowLayout::Kind::nudge) {
        p.setPen(Qt::NoPen);
        p.setBrush(withAlpha(mc::amber, 0.08));
        p.drawRoundedRect(pill.adjusted(-4, -4, 4, 4), 24, 24);
        p.setBrush(withAlpha(mc::amber, 0.15));
        p.setPen(QPen(withAlpha(mc::amber, 0.6), 1.5));
        p.drawRoundedRect(pill, 20, 20);
        drawGlyph(p, QRect(l.pill.left() + 12, l.pill.top(), 28, l.pill.height()), QStringLiteral("🐶"), 24,
                  colors::white);
        drawGlyph(p, QRect(l.pill.right() - 12 - 24, l.pill.top(), 24, l.pill.height()), QStringLiteral("📳"),
                  20, colors::white);
        drawText(p, l.nudgeText, mc::amber);
        return;
    }
    if (l.kind == RowLayout::Kind::callPill) {
        // Whether the call was answered is read from the message content, and it picks both the
        // colour and the icon.
        const bool answered = timeline::callPillAnswered(m.content);
        const QColor colour = answered ? mc::callGreen : mc::greyText;
        p.setBrush(withAlpha(colour, 0.12));
        p.setPen(QPen(withAlpha(colour, 0.45), 1));
        p.drawRoundedRect(pill, 15, 15);
        // Drawn, not a font's phone: the emoji font's would come out in its own colours.
        const QRect slot(l.pill.left() + 12, l.pill.top(), 18, l.pill.height());
        CallIcons::paint(p, answered ? CallIcons::Kind::phone : CallIcons::Kind::hangUp,
                         QRectF(slot.center().x() - 7.5, slot.center().y() - 7.5, 16, 16), colour);
        // The label starts 38 px in, past the 14 px margin, the 16 px icon and an 8 px gap, and
        // stops 12 px before the right edge.
        drawLabel(p, l.pill.adjusted(14 + 16 + 8, 0, -12, 0), l.pillText,
                  TimelineFonts::font(12.5, QFont::DemiBold), colour);
        return;
    }
    p.setBrush(colors::panel);
    p.setPen(QPen(colors::border, 1));
    p.drawRoundedRect(pill, 17, 17);
    drawGlyph(p, QRect(l.pill.left() + 12, l.pill.top(), 18, l.pill.height()), QStringLiteral("⊘"), 14,
              mc::greyText);
    drawLabel(p, l.pill.adjusted(14 + 16 + 8, 0, -12, 0), l.pillText,
              TimelineFonts::font(13, QFont::Normal, true), mc::greyText);
}

// Highlight h, clamped to 0..1, blends the incoming fill, the border colour and the border width
// toward the accent. At h = 0.5 an incoming border is 1.5 px wide and an own border 1.6 px.
void BubbleDelegate::paintBubbleFrame(QPainter &p, const RowLayout &l, const MessageEntity &m,
                                      const RowPaintState &s) const
{
    const QRectF r = QRectF(l.bubble).adjusted(0.6, 0.6, -0.6, -0.6);
    const QPainterPath path = bubblePath(r, m.isMine);
    const qreal h = std::clamp(s.highlight, 0.0, 1.0);
    // Shadow, and the accent glow while highlighted.
    for (int i = 3; i >= 1; --i) {
        p.setPen(Qt::NoPen);
        p.setBrush(withAlpha(colors::black, 0.08));
        p.drawPath(bubblePath(r.adjusted(-i, -i + 2, i, i + 2), m.isMine));
    }
    if (h > 0) {
        // While highlighted, six accent copies grow in 1.6 px steps, up to 9.6 px out. Their alpha
        // scales with h, so the glow fades out as the highlight does.
        for (int i = 6; i >= 1; --i) {
            p.setBrush(withAlpha(colors::accent, 0.05 * h));
            p.drawPath(bubblePath(r.adjusted(-i * 1.6, -i * 1.6, i * 1.6, i * 1.6), m.isMine));
        }
    }
    // Own bubbles keep their gradient whatever the highlight; only the incoming fill is mixed
    // toward the highlighted colour.
    if (m.isMine) {
        QLinearGradient gradient(r.topLeft(), r.bottomRight());
        gradient.setColorAt(0, mc::ownBubbleStart);
        gradient.setColorAt(1, mc::ownBubbleEnd);
        p.setBrush(gradient);
    } else {
        p.setBrush(mix(mc::incomingBubble, mc::highlightedBubble, h));
    }
    const QColor plainBorder = m.isMine ? withAlpha(colors::accent, 0.4) : colors::border;
    p.setPen(QPen(mix(plainBorder, colors::accent, h),
                  (m.isMine ? 1.2 : 1.0) + h * (2.0 - (m.isMine ? 1.2 : 1.0))));
    p.drawPath(path);
}

void BubbleDelegate::paintQuote(QPainter &p, const RowLayout &l) const
{
    // A quote is drawn only where the layout placed one.
    if (l.quote.isNull())
        return;
    const QRectF q = l.quote;
    // The quote box gets a rounded fill, a 3 px accent bar down its left side, an arrow, the
    // quoted sender's name and the quoted lines.
    p.setPen(Qt::NoPen);
    p.setBrush(mc::quoteFill);
    p.drawRoundedRect(q, 8, 8);
    p.setBrush(colors::accent);
    QPainterPath bar;
    bar.addRoundedRect(QRectF(q.left(), q.top(), 3, q.height()), 1.5, 1.5);
    p.drawPath(bar);
    drawGlyph(p, QRect(l.quote.left() + 8, l.quote.top() + 6, 16, 18), QStringLiteral("↩"), 12,
              colors::accent);
    const QFont bold = TimelineFonts::font(12, QFont::Bold);
    // A clickable quote takes 18 px from the name's width for an up-arrow at the right.
    const int arrowSpace = l.quoteClickable ? 18 : 0;
    tulvane::drawNameLine(
        p, QRect(l.quote.left() + 28, l.quote.top() + 6, l.quote.width() - 36 - arrowSpace, 18),
        l.quoteSender, bold, colors::accent);
    if (l.quoteClickable)
        drawGlyph(p, QRect(l.quote.right() - 22, l.quote.top() + 6, 16, 18), QStringLiteral("↑"), 12,
                  mc::greyText);
    drawText(p, l.quoteLines, mc::greyText);
}

void BubbleDelegate::paintTimestamp(QPainter &p, const RowLayout &l, const MessageEntity &m) const
{
    // Own messages use their own time colour, and the edited mark uses that colour at 70% alpha.
    const QColor timeColour = m.isMine ? mc::ownTimeText : mc::greyText;
    if (!l.edited.isNull())
        drawLabel(p, l.edited, QStringLiteral("editado"), TimelineFonts::font(10, QFont::Normal, true),
                  withAlpha(timeColour, 0.7), Qt::AlignRight | Qt::AlignVCenter);
    drawLabel(p, l.time, l.timeText, TimelineFonts::font(10.5, QFont::Medium), timeColour,
              Qt::AlignRight | Qt::AlignVCenter);
    // The tick is drawn only where the layout placed one: doubled and in the accent once read,
    // single and grey before.
    if (!l.tick.isNull())
        drawTick(p, l.tick, m.isRead, m.isRead ? colors::accent : mc::greyText);
}

void BubbleDelegate::paintImage(QPainter &p, const RowLayout &l, const MessageEntity &m,
                                const RowPaintState &s) const
{
    if (l.media.isNull())
        return;
    // Drawing is clipped to a 10 px rounded rect. The box is filled dark first, so that fill shows
    // around a scaled image and in place of one not yet loaded.
    QPainterPath clip;
    clip.addRoundedRect(QRectF(l.media), 10, 10);
    p.save();
    p.setClipPath(clip);
    p.fillRect(l.media, mc::darkFill);
    if (!s.image.isNull()) {
        p.setRenderHint(QPainter::SmoothPixmapTransform);
        // Its own shape in the middle of the box: a very thin picture's box is wider than it is.
        const QSize shown = s.image.size().scaled(l.media.size(), Qt::KeepAspectRatio).expandedTo({1, 1});
        p.drawImage(QRect(l.media.topLeft()
                              + QPoint((l.media.width() - shown.width()) / 2,
                                       (l.media.height() - shown.height()) / 2),
                          shown),
                    s.image);
    } else if (s.imageFailed) {
        // With no image and a failure, the attachment's name, or a fallback text, shows under a
        // picture glyph, with a download arrow where the layout placed one.
        drawGlyph(p, l.media.adjusted(0, 0, 0, -30), QStringLiteral("🖼"), 30, mc::greyText);
        drawLabel(p, QRect(l.media.left() + 8, l.media.center().y() + 14, l.media.width() - 16, 20),
                  m.attachmentName.value_or(QStringLiteral("Erro ao carregar imagem")),
                  TimelineFonts::font(12), mc::greyText, Qt::AlignCenter);
        if (!l.download.isNull())
            drawGlyph(p, l.download, QStringLiteral("⬇"), 18, colors::accent);
    }
    p.restore();
    // The border is drawn after restore, so the rounded clip does not cut its outer half.
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(colors::border, 1));
    p.drawRoundedRect(QRectF(l.media).adjusted(0.5, 0.5, -0.5, -0.5), 10, 10);
}

// While running, this gives the full progress text if it fits the size rect, else the short form,
// elided. After a failure it gives the out-of-space or the general failure text. Otherwise it
// gives the file's size text.
QString BubbleDelegate::fileLine(const RowLayout &l, const FileDownloadState &download)
{
    const QFont font = TimelineFonts::font(11);
    const int width = l.fileSize.width();
    switch (download.phase) {
    case FileDownloadState::Phase::running: {
        const QString whole = timeline::downloadProgressText(download.received, download.total);
        if (tulvane::textLineWidth(whole, font) <= width)
            return whole;
        // The narrowest cards keep the share and the size rather than lose the share to an ellipsis.
        return tulvane::elidedTextLine(timeline::downloadProgressShortText(download.received, download.total),
                                       font, width);
    }
    case FileDownloadState::Phase::failed:
        if (download.outOfSpace)
            return tulvane::elidedTextLine(QStringLiteral("Sem espaço em disco"), font, width);
        return tulvane::elidedTextLine(QStringLiteral("Falha no download"), font, width);
    case FileDownloadState::Phase::none:
        break;
    }
    return tulvane::elidedTextLine(l.fileSizeText, font, width);
}

void BubbleDelegate::paintFile(QPainter &p, const RowLayout &l, const FileDownloadState &download) const
{
    p.setBrush(mc::darkFill);
    p.setPen(QPen(colors::border, 1));
    p.drawRoundedRect(QRectF(l.fileCard).adjusted(0.5, 0.5, -0.5, -0.5), 10, 10);
    p.setPen(Qt::NoPen);
    p.setBrush(withAlpha(colors::accent, 0.15));
    p.drawRoundedRect(QRectF(l.fileIcon), 8, 8);
    // The file icon is a drawn pixmap, centred in the icon's tinted square.
    drawIcon(p, l.fileIcon, ScreenIcons::Glyph::File, 22, colors::accent);
    tulvane::drawNameLine(p, l.fileName, l.fileNameText, TimelineFonts::font(13, QFont::Bold), colors::white);
    drawLabel(p, l.fileSize, fileLine(l, download), TimelineFonts::font(11), fileLineColour(download.phase));
    if (download.phase == FileDownloadState::Phase::running) {
        // A bar along the card's foot, filled as far as the bytes have come.
        const QRectF track(l.fileCard.left() + 10, l.fileCard.bottom() - 6, l.fileCard.width() - 20, 3);
        p.setPen(Qt::NoPen);
        p.setBrush(colors::border);
        p.drawRoundedRect(track, 1.5, 1.5);
        // An unknown total, 0 or less, leaves only the empty track. Otherwise the fill is the
        // received share clamped to 0..1; for example, 3 of 12 MB fills a quarter.
        if (download.total > 0) {
            const qreal done = std::clamp(qreal(download.received) / qreal(download.total), 0.0, 1.0);
            p.setBrush(colors::accent);
            p.drawRoundedRect(QRectF(track.topLeft(), QSizeF(track.width() * done, track.height())), 1.5,
                              1.5);
        }
    }
    if (!l.download.isNull()) {
        // The same slot shows a cancel cross while running and a download arrow otherwise,
        // matching its tooltip.
        const bool running = download.phase == FileDownloadState::Phase::running;
        drawGlyph(p, l.download, running ? QStringLiteral("✕") : QStringLiteral("⬇"), 18, colors::accent);
    }
}

void BubbleDelegate::paintVideo(QPainter &p, const RowLayout &l, const RowPaintState &s) const
{
    if (l.media.isNull())
        return;
    // The tile is clipped to 12 px corners, and the current frame, if any, is fitted centred
    // inside at its own aspect ratio.
    QPainterPath clip;
    clip.addRoundedRect(QRectF(l.media), 12, 12);
    p.save();
    p.setClipPath(clip);
    p.fillRect(l.media, mc::videoTile);
    if (!s.videoFrame.isNull()) {
        const QSize fitted = s.videoFrame.size().scaled(l.media.size(), Qt::KeepAspectRatio);
        p.drawImage(QRect(QPoint(l.media.center().x() - fitted.width() / 2,
                                 l.media.center().y() - fitted.height() / 2),
                          fitted),
                    s.videoFrame);
    }
    p.restore();
    // Overlays go in priority order: a warning after a failure, a spinner while loading, or a play
    // button while there is no frame. A frame shown without failure or loading gets no overlay.
    if (s.videoFailed) {
        drawGlyph(p, l.media, QStringLiteral("⚠"), 28, colors::dangerRed);
    } else if (s.videoLoading) {
        p.setPen(QPen(colors::accent, 2));
        p.setBrush(Qt::NoBrush);
        // Angles are in 1/16 degree, so the arc starts at 12 o'clock and sweeps 270 degrees
        // clockwise, leaving a quarter gap.
        p.drawArc(QRectF(l.media.center().x() - 12, l.media.center().y() - 12, 24, 24), 90 * 16, -270 * 16);
    } else if (s.videoFrame.isNull()) {
        const QRectF button(l.media.center().x() - 22, l.media.center().y() - 22, 44, 44);
        p.setBrush(mc::playButtonFill);
        p.setPen(QPen(withAlpha(colors::white, 0.25), 1));
        p.drawEllipse(button);
        drawPlayIcon(p, button.adjusted(10, 10, -10, -10), false, colors::white);
    }
}

void BubbleDelegate::paintVoice(QPainter &p, const RowLayout &l, const MessageEntity &m,
                                const RowPaintState &s) const
{
    // The card's border turns accent while the clip plays.
    p.setBrush(mc::darkFill);
    p.setPen(QPen(s.playing ? withAlpha(colors::accent, 0.6) : colors::border, 1));
    p.drawRoundedRect(QRectF(l.playerCard).adjusted(0.5, 0.5, -0.5, -0.5), 12, 12);
    QLinearGradient gradient(l.playButton.topLeft(), l.playButton.bottomRight());
    gradient.setColorAt(0, colors::accent);
    gradient.setColorAt(1, mc::ownBubbleStart);
    p.setPen(Qt::NoPen);
    p.setBrush(gradient);
    p.drawEllipse(QRectF(l.playButton));
    drawPlayIcon(p, QRectF(l.playButton).adjusted(9, 9, -9, -9), s.playing, colors::white);

    // Progress is the position over the clip length in ms. For example, 12000 ms of a 48 s clip
    // gives 0.25.
    const qreal total = qreal(l.clipSeconds) * 1000;
    const qreal progress = std::clamp(qreal(s.positionMs) / total, 0.0, 1.0);
    // The waveform is seeded by the attachment URL, else by the message id, so a clip's 26 bars,
    // each at most 16 px high, are the same on every repaint.
    const QString seed = m.attachmentUrl.value_or(m.id);
    AudioWaveform::paint(p, l.waveform, AudioWaveform::barHeights(seed, 26, 16), progress, s.knob);
    if (s.knob == AudioWaveform::Knob::dragging && l.clipSeconds > 0) {
        // The time under the knob, on a pill above the bars while the knob is dragged.
        const qreal w = l.waveform.width();
        // The 36 px pill is centred on the knob but kept within the waveform's width. The max with
        // 0 keeps the clamp's range valid when the waveform is narrower than the pill.
        const qreal left = l.waveform.left() + std::clamp(w * progress - 18, 0.0, std::max(0.0, w - 36));
        const QRectF pill(left, l.waveform.top() - 18, 36, 15);
        p.setBrush(mc::darkFill);
        p.setPen(QPen(colors::accent, 1));
        p.drawRoundedRect(pill.adjusted(0.5, 0.5, -0.5, -0.5), 6, 6);
        // The pill shows progress times the clip length, rounded to whole seconds; 0.25 of 48 s
        // shows 12 s.
        drawLabel(p, pill.toRect(), timeline::minutesSeconds(qRound64(progress * qreal(l.clipSeconds))),
                  TimelineFonts::mono(9, QFont::Bold), colors::accent, Qt::AlignCenter);
    }
    drawLabel(p, l.positionLabel, timeline::voicePositionText(s.positionMs, l.clipSeconds, s.playing),
              TimelineFonts::mono(10, QFont::Bold), colors::accent);
    drawLabel(p, l.lengthLabel, timeline::twoDigitMinutesSeconds(l.clipSeconds), TimelineFonts::mono(10),
              mc::greyText, Qt::AlignRight | Qt::AlignVCenter);
    // Any speed above 1.0 turns the chip to the accent. Its label has one decimal and an x, e.g.
    // 1.5x.
    const bool fast = s.speed > 1.0;
    p.setBrush(fast ? withAlpha(colors::accent, 0.18) : withAlpha(colors::white, 0.06));
    p.setPen(QPen(fast ? colors::accent : colors::border, 1));
    p.drawRoundedRect(QRectF(l.speedChip).adjusted(0.5, 0.5, -0.5, -0.5), 9, 9);
    drawLabel(p, l.speedChip, QString::number(s.speed, 'f', 1) + QLatin1Char('x'),
              TimelineFonts::font(11, QFont::Bold), fast ? colors::accent : mc::greyText, Qt::AlignCenter);

    // Only one of these shows under the player, in this order: the transcribing notice, the
    // transcript box, then the transcribe button, each where the layout gave a rect.
    if (!l.transcribing.isNull()) {
        p.setBrush(withAlpha(colors::white, 0.04));
        p.setPen(QPen(colors::border, 1));
        p.drawRoundedRect(QRectF(l.transcribing).adjusted(0.5, 0.5, -0.5, -0.5), 8, 8);
        p.setPen(QPen(colors::accent, 1.6));
        p.setBrush(Qt::NoBrush);
        p.drawArc(QRectF(l.transcribing.left() + 8, l.transcribing.center().y() - 5.5, 11, 11), 90 * 16,
                  -270 * 16);
        drawLabel(p, l.transcribing.adjusted(26, 0, -6, 0), QStringLiteral("Transcrevendo com IA..."),
                  TimelineFonts::font(11, QFont::Normal, true), mc::greyText);
    } else if (!l.transcriptBox.isNull()) {
        p.setBrush(withAlpha(colors::accent, 0.06));
        p.setPen(QPen(withAlpha(colors::accent, 0.25), 1));
        p.drawRoundedRect(QRectF(l.transcriptBox).adjusted(0.5, 0.5, -0.5, -0.5), 10, 10);
        QFont heading = TimelineFonts::font(9.5, QFont::Bold);
        heading.setLetterSpacing(QFont::AbsoluteSpacing, 0.5);
        drawGlyph(p, QRect(l.transcriptBox.left() + 8, l.transcriptBox.top() + 6, 14, 18),
                  QStringLiteral("✦"), 11, colors::accent);
        drawLabel(p, QRect(l.transcriptBox.left() + 26, l.transcriptBox.top() + 6, 160, 18),
                  QStringLiteral("TRANSCRIÇÃO"), heading, colors::accent);
        drawIcon(p, l.transcriptCopy, ScreenIcons::Glyph::Copy, 14, mc::greyText);
        // The transcript shares the row's selection with the body text, told apart by
        // SelectableText::transcript.
        drawSelectable(p, l.transcript, mc::bodyText, SelectableText::transcript, s.selection);
    } else if (!l.transcribeButton.isNull()) {
        p.setBrush(withAlpha(colors::accent, 0.1));
        p.setPen(QPen(withAlpha(colors::accent, 0.45), 1));
        p.drawRoundedRect(QRectF(l.transcribeButton).adjusted(0.5, 0.5, -0.5, -0.5), 14, 14);
        drawGlyph(
            p,
            QRect(l.transcribeButton.left() + 8, l.transcribeButton.top(), 16, l.transcribeButton.height()),
            QStringLiteral("✦"), 12, colors::accent);
        drawLabel(p, l.transcribeButton.adjusted(28, 0, -8, 0), QStringLiteral("Transcrever áudio"),
                  TimelineFonts::font(12, QFont::DemiBold), colors::accent);
    }
}

void BubbleDelegate::paintMinutes(QPainter &p, const RowLayout &l, const MessageEntity &m,
                                  const RowPaintState &s) const
{
    // The minutes are parsed from the message on each paint, for the duration and the assignees.
    // Title, summary, decisions and tasks come already laid out in the RowLayout.
    const MeetingMinutes minutes = MeetingMinutes::fromMessage(m);
    p.setBrush(mc::darkFill);
    p.setPen(QPen(withAlpha(colors::accent, 0.35), 1.5));
    p.drawRoundedRect(QRectF(l.minutesCard).adjusted(0.75, 0.75, -0.75, -0.75), 14, 14);
    // The header is rounded on every corner, then united with a plain rect over its lower half.
    // Only its top corners stay rounded, matching the card's top.
    QPainterPath header;
    header.addRoundedRect(QRectF(l.minutesHeader).adjusted(1.5, 1.5, -1.5, 0), 12, 12);
    QPainterPath bottomHalf;
    bottomHalf.addRect(QRectF(l.minutesHeader).adjusted(1.5, l.minutesHeader.height() / 2.0, -1.5, 0));
    p.setPen(Qt::NoPen);
    p.setBrush(colors::panel);
    p.drawPath(header.united(bottomHalf));
    p.setPen(QPen(withAlpha(colors::accent, 0.25), 1));
    p.drawLine(l.minutesHeader.left() + 2, l.minutesHeader.bottom(), l.minutesHeader.right() - 2,
               l.minutesHeader.bottom());
    const QRect spark(l.minutesHeader.left() + 12, l.minutesHeader.top() + 8, 24, 24);
    p.setPen(Qt::NoPen);
    p.setBrush(withAlpha(colors::accent, 0.18));
    p.drawEllipse(spark);
    drawGlyph(p, spark, QStringLiteral("✦"), 13, colors::accent);
    drawLabel(p, QRect(spark.right() + 10, l.minutesHeader.top(), 220, l.minutesHeader.height()),
              QStringLiteral("Ata Inteligente de Huddle"), TimelineFonts::font(13, QFont::Bold),
              colors::accent);
    // The duration chip appears only where the layout made room for one.
    if (!l.minutesChip.isNull()) {
        p.setBrush(withAlpha(colors::accent, 0.15));
        p.setPen(Qt::NoPen);
        p.drawRoundedRect(QRectF(l.minutesChip), 10, 10);
        drawLabel(p, l.minutesChip, QStringLiteral("⏱️ %1 min").arg(minutes.minutes),
                  TimelineFonts::font(11, QFont::DemiBold), colors::accent, Qt::AlignCenter);
    }
    drawText(p, l.minutesTitle, colors::white);
    drawText(p, l.minutesSummary, mc::bodyText);
    const QFont heading = TimelineFonts::font(12, QFont::Bold);
    if (!l.decisionsHeading.isNull()) {
        drawCheckCircle(p, QRectF(l.decisionsHeading.left(), l.decisionsHeading.top(), 16, 18),
                        mc::decisionGreen);
        drawLabel(p, l.decisionsHeading.adjusted(22, 0, 0, 0), QStringLiteral("Decisões Tomadas"), heading,
                  colors::white);
        // Each decision gets a bullet in the 12 px to the left of its text block.
        for (const TextBlock &decision : l.decisions) {
            drawLabel(p, QRect(decision.rect.left() - 12, decision.rect.top(), 12, 16), QStringLiteral("• "),
                      TimelineFonts::font(12, QFont::Bold), mc::decisionGreen);
            drawText(p, decision, mc::bodyText);
        }
    }
    if (!l.actionsHeading.isNull()) {
        drawChecklist(p, QRectF(l.actionsHeading.left(), l.actionsHeading.top(), 16, 18), colors::accent);
        drawLabel(p, l.actionsHeading.adjusted(22, 0, 0, 0), QStringLiteral("Plano de Ação"), heading,
                  colors::white);
        // actionRows, actionChips and actionTasks are read with at() by the same index, so the
        // layout must give the chips and tasks at least as many entries as the rows. value()
        // returns an empty assignee when the parsed minutes have fewer items.
        for (int i = 0; i < l.actionRows.size(); ++i) {
            // A task is ticked when its index is in s.checkedActionItems.
            const bool ticked = s.checkedActionItems.contains(i);
            const QRect box(l.actionRows.at(i).left(), l.actionRows.at(i).top() + 1, 18, 18);
            p.setBrush(ticked ? colors::accent : colors::transparent);
            p.setPen(QPen(ticked ? colors::accent : mc::greyText, 1.4));
            p.drawRoundedRect(QRectF(box).adjusted(2, 2, -2, -2), 3, 3);
            if (ticked)
                drawTick(p, QRectF(box).adjusted(2, 0, 0, 0), false, colors::page);
            const QRect chip = l.actionChips.at(i);
            p.setPen(Qt::NoPen);
            p.setBrush(withAlpha(colors::accent, 0.15));
            p.drawRoundedRect(QRectF(chip), 9, 9);
            drawLabel(p, chip, QLatin1Char('@') + minutes.actionItems.value(i).assignee,
                      TimelineFonts::font(11, QFont::DemiBold), colors::accent, Qt::AlignCenter);
            const TextBlock &task = l.actionTasks.at(i);
            drawText(p, task, ticked ? mc::greyText : colors::white);
            if (ticked) {
                p.setPen(QPen(mc::greyText, 1));
                // A ticked task is greyed and struck through line by line: the rule lies 65% of
                // the ascent below each line's top and is only as wide as that line's text.
                for (int line = 0; line < task.layout->lineCount(); ++line) {
                    const QTextLine tl = task.layout->lineAt(line);
                    const qreal y = task.origin.y() + tl.y() + tl.ascent() * 0.65;
                    p.drawLine(QPointF(task.origin.x(), y),
                               QPointF(task.origin.x() + tl.naturalTextWidth(), y));
                }
            }
        }
    }
    p.fillRect(l.minutesDivider, colors::border);
    // The play control appears only where the layout placed it. Its icon and label switch with
    // s.minutesPlaying.
    if (!l.minutesPlay.isNull()) {
        const QRect icon(l.minutesPlay.left() + 4, l.minutesPlay.top() + 6, 20, 20);
        p.setPen(QPen(colors::accent, 1.5));
        p.setBrush(Qt::NoBrush);
        p.drawEllipse(QRectF(icon).adjusted(1, 1, -1, -1));
        drawPlayIcon(p, QRectF(icon).adjusted(5, 5, -5, -5), s.minutesPlaying, colors::accent);
        drawLabel(p, l.minutesPlay.adjusted(30, 0, 0, 0),
                  s.minutesPlaying ? QStringLiteral("Pausar Áudio") : QStringLiteral("Ouvir Reunião"),
                  TimelineFonts::font(13, QFont::DemiBold), colors::accent);
    }
    drawIcon(p, l.minutesCopy, ScreenIcons::Glyph::Copy, 16, mc::greyText);
}

void BubbleDelegate::paintChips(QPainter &p, const RowLayout &l) const
{
    // chips and chipTexts are read by the same index, so the texts must have at least as many
    // entries as the rects.
    for (int i = 0; i < l.chips.size(); ++i) {
        const QRectF chip = QRectF(l.chips.at(i)).adjusted(0.5, 0.5, -0.5, -0.5);
        p.setBrush(mc::darkFill);
        p.setPen(QPen(withAlpha(colors::accent, 0.3), 1));
        p.drawRoundedRect(chip, 11, 11);
        drawLabel(p, l.chips.at(i), l.chipTexts.at(i), TimelineFonts::font(11), mc::bodyText,
                  Qt::AlignCenter);
    }
}

void BubbleDelegate::paintSwipeIndicator(QPainter &p, const RowLayout &l, const RowPaintState &s) const
{
    // Drawn only while the row is swiped right.
    if (s.swipeOffset <= 0)
        return;
    // The circle grows with the offset: 30 px at 42 px, up to 1.15 times that. Its centre moves at
    // 0.45 of the offset from 17 px left of the bubble. Example: an offset of 21 px gives scale
    // 0.5 and a 15 px circle centred at bubble.left() - 7.55.
    const qreal scale = std::clamp(s.swipeOffset / 42.0, 0.0, 1.15);
    const qreal size = 30 * scale;
    const QPointF centre(l.bubble.left() + 0.45 * s.swipeOffset - 32 + 15, l.bubble.center().y());
    const QRectF circle(centre.x() - size / 2, centre.y() - size / 2, size, size);
    // Once armed, the circle fills with the accent and gets a halo 4 px wider, and the arrow takes
    // the page colour.
    if (s.swipeArmed) {
        p.setPen(Qt::NoPen);
        p.setBrush(withAlpha(colors::accent, 0.3));
        p.drawEllipse(circle.adjusted(-4, -4, 4, 4));
        p.setBrush(colors::accent);
    } else {
        p.setBrush(colors::panel);
        p.setPen(QPen(colors::border, 1));
    }
    p.drawEllipse(circle);
    // The + 1 keeps the glyph's pixel size above zero even when the scale is near 0.
    drawGlyph(p, circle.toRect(), QStringLiteral("↩"), 14 * scale + 1,
              s.swipeArmed ? colors::page : mc::bodyText);
}

} // namespace vesk
