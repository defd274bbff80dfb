#include "call_avatar_circle.h"

#include "tulvane/tulvane_colors.h"
#include "tulvane/tulvane_fonts.h"

#include <QPainter>
#include <QTextLayout>

namespace vesk {

namespace {

constexpr int kEmojiPixels = 40;
constexpr qreal kRing = 2;

} // namespace

CallAvatarCircle::CallAvatarCircle(QWidget *parent)
    : QWidget(parent)
    , _avatar(QStringLiteral("👤"))
{
    setObjectName(QStringLiteral("callAvatarCircle"));
    setFixedSize(kDiameter, kDiameter);
}

void CallAvatarCircle::setAvatar(const QString &avatar)
{
    const QString next = avatar.trimmed().isEmpty() ? QStringLiteral("👤") : avatar.trimmed();
    if (next == _avatar)
        return;
    _avatar = next;
    setAccessibleName(_avatar);
    update();
}

void CallAvatarCircle::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QColor tint = tulvane::colors::accent;
    tint.setAlphaF(0.15f);
    QColor ring = tulvane::colors::accent;
    ring.setAlphaF(0.5f);
    painter.setPen(QPen(ring, kRing));
    painter.setBrush(tint);
    painter.drawEllipse(QRectF(rect()).adjusted(kRing / 2, kRing / 2, -kRing / 2, -kRing / 2));
    // The avatar is a peer's text: laid out as plain text, emoji from the colour font.
    QTextLayout layout(_avatar, tulvane::TulvaneFonts::font(kEmojiPixels));
    layout.setFormats(tulvane::TulvaneFonts::emojiRanges(_avatar));
    layout.beginLayout();
    QTextLine line = layout.createLine();
    layout.endLayout();
    if (!line.isValid())
        return;
    const QSizeF size(line.naturalTextWidth(), line.height());
    painter.setPen(tulvane::colors::white);
    layout.draw(&painter, QPointF((width() - size.width()) / 2, (height() - size.height()) / 2));
}

} // namespace vesk
