/*
 * Draws a pill-shaped button holding overlapping member avatars, an optional "+N" count and a
 * people glyph. setMembers stores the list and the count, then asks for a new layout and a
 * repaint. sizeHint and paintEvent walk the same sequence of horizontal widths, so any change to
 * the painted spacing must be made in both. Photos come from the image cache, and its imageReady
 * signal repaints the widget once a requested photo arrives.
 */
#include "member_avatar_stack.h"

#include "core/services/media_image_cache.h"
#include "enter_clicks.h"
#include "tulvane/tulvane_colors.h"
#include "tulvane/tulvane_fonts.h"
#include "tulvane/tulvane_text_line.h"

#include <QPainter>

namespace vesk {

namespace colors = tulvane::colors;
using tulvane::TulvaneFonts;

namespace {

// Inner margin at the left and right ends of the pill.
constexpr int kPad = 8;
// Distance between the left edges of neighbouring avatars. The avatars are 20 px wide, so each one
// covers 7 px of the one before it.
constexpr int kStep = 13;
constexpr int kIconWidth = 18;

QFont moreFont()
{
    return TulvaneFonts::font(12, QFont::DemiBold);
}

} // namespace

MemberAvatarStack::MemberAvatarStack(MediaImageCache *cache, QWidget *parent)
    : QAbstractButton(parent)
    , _cache(cache)
{
    setObjectName(QStringLiteral("memberStack"));
    setToolTip(QStringLiteral("Ver membros do grupo"));
    setAccessibleName(QStringLiteral("Ver membros do grupo"));
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::StrongFocus);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    clickOnEnter(this);
    // The cache may be null. Then nothing repaints on image arrival, and paintAvatar falls back to
    // the emoji.
    if (_cache)
        connect(_cache, &MediaImageCache::imageReady, this, qOverload<>(&QWidget::update));
}

void MemberAvatarStack::setMembers(const QList<AvatarLook> &shown, int more)
{
    // Equal input returns early, so repeated identical state updates cause no relayout or repaint.
    if (shown == _shown && more == _more)
        return;
    _shown = shown;
    _more = more;
    updateGeometry();
    update();
}

QString MemberAvatarStack::moreText() const
{
    return _more > 0 ? QStringLiteral("+") + QString::number(_more) : QString();
}

QSize MemberAvatarStack::sizeHint() const
{
    // The 7 is the last avatar's overhang past its 13 px step (20 − 13). For example, 3 avatars
    // and no "+N" give 8 + 39 + 7 = 54, then 54 + 6 + 18 + 8 = 86 px wide.
    int width = kPad + kStep * int(_shown.size()) + 7;
    if (_more > 0)
        width += 4 + QFontMetrics(moreFont()).horizontalAdvance(moreText());
    width += 6 + kIconWidth + kPad;
    return {width, 30};
}

void MemberAvatarStack::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF pill = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    painter.setPen(QPen(hasFocus() ? colors::accent : colors::border, hasFocus() ? 1.5 : 1));
    painter.setBrush(colors::panel);
    painter.drawRoundedRect(pill, pill.height() / 2, pill.height() / 2);
    // Centres the 20 px avatar column vertically. Each avatar is painted into the inner 18 px of
    // its ring.
    const qreal top = (height() - 20) / 2.0;
    for (int i = 0; i < _shown.size(); ++i) {
        // Each avatar sits in a 1.5 px ring of the page colour; later ones over earlier ones.
        const QRectF ring(kPad + kStep * i, top, 20, 20);
        painter.setPen(Qt::NoPen);
        painter.setBrush(colors::page);
        painter.drawEllipse(ring);
        paintAvatar(painter, ring.adjusted(1, 1, -1, -1), _shown[i], _cache);
    }
    // Starts the same running x as sizeHint, so the "+N" text and the icon land in the space the
    // hint reserved.
    qreal x = kPad + kStep * _shown.size() + 7;
    if (_more > 0) {
        x += 4;
        painter.setFont(moreFont());
        painter.setPen(colors::nearWhite);
        const int width = QFontMetrics(moreFont()).horizontalAdvance(moreText());
        painter.drawText(QRectF(x, 0, width, height()), Qt::AlignVCenter | Qt::AlignLeft, moreText());
        x += width;
    }
    x += 6;
    painter.setFont(TulvaneFonts::font(12));
    painter.setPen(colors::mutedText);
    tulvane::drawTextLine(painter, QRectF(x, 0, kIconWidth, height()), Qt::AlignCenter, QStringLiteral("👥"));
}

} // namespace vesk
