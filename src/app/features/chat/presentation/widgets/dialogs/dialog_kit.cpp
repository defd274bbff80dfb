/*
 * Builds the shared widgets, icons and row painting the channel and contact dialogs use. Each
 * widget helper returns a new parentless widget, and each painting helper draws through a painter
 * the caller owns. Colours reach the style sheets through cssColour, so every sheet here writes
 * them as rgba with an integer alpha. The two icons hand tulvaneKeptIcon a key made of the shape
 * and the colour, together with a lambda that draws a 36×36 pixmap. The row painters save and
 * restore around their own pen, brush and font changes.
 */
#include "features/chat/presentation/widgets/dialogs/dialog_kit.h"

#include "features/chat/presentation/widgets/paint_avatar.h"
#include "tulvane/tulvane_colors.h"
#include "tulvane/tulvane_drawn_icon.h"
#include "tulvane/tulvane_fonts.h"
#include "tulvane/tulvane_plain_label.h"
#include "tulvane/tulvane_text_line.h"

#include <QFrame>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>
#include <QPushButton>
#include <QToolButton>

namespace vesk::dialogs {

namespace tc = tulvane::colors;

QString cssColour(const QColor &colour)
{
    // Qt style sheets take the rgba alpha as 0–255, so alpha() is used rather than alphaF(). For
    // example, a red with alpha 128 becomes "rgba(255, 0, 0, 128)".
    return QStringLiteral("rgba(%1, %2, %3, %4)")
        .arg(colour.red())
        .arg(colour.green())
        .arg(colour.blue())
        .arg(colour.alpha());
}

QLabel *plainLabel(const QString &text, int pixelSize, QFont::Weight weight, const QColor &colour)
{
    // An invalid colour, which is the default {}, falls back to near-white text.
    return tulvane::plainLabel(text, tulvane::TulvaneFonts::font(pixelSize, weight),
                               colour.isValid() ? colour : tc::nearWhite);
}

QPushButton *roleButton(const QString &text, tulvane::TulvaneRole role)
{
    auto *button = new QPushButton(text);
    button->setCursor(Qt::PointingHandCursor);
    tulvane::applyRole(button, role);
    return button;
}

QPushButton *dangerButton(const QString &text)
{
    auto *button = new QPushButton(text);
    button->setCursor(Qt::PointingHandCursor);
    // %1 fills both the background and the border, so the border melts into the button. Hover
    // darkens both by the factor 115, to about 87% brightness. Focus shows only as a near-white
    // border.
    button->setStyleSheet(QStringLiteral("QPushButton { background-color: %1; border-color: %1; color: %2; }"
                                         " QPushButton:hover { background-color: %3; border-color: %3; }"
                                         " QPushButton:focus { border-color: %4; }")
                              .arg(cssColour(tc::dangerRed), cssColour(tc::white),
                                   cssColour(tc::dangerRed.darker(115)), cssColour(tc::nearWhite)));
    return button;
}

QToolButton *closeButton()
{
    auto *button = new QToolButton;
    button->setText(QStringLiteral("✕"));
    // The button shows only a glyph, so the same word serves as its tooltip and its accessible
    // name.
    button->setToolTip(QStringLiteral("Fechar"));
    button->setAccessibleName(QStringLiteral("Fechar"));
    button->setCursor(Qt::PointingHandCursor);
    button->setAutoRaise(true);
    button->setFocusPolicy(Qt::StrongFocus);
    button->setFont(tulvane::TulvaneFonts::font(16, QFont::Bold));
    // A 16-px radius on a button at least 32 px square makes the hover fill a circle. The
    // transparent 1-px border keeps the size steady when focus colours it.
    button->setStyleSheet(
        QStringLiteral("QToolButton { color: %1; background: transparent; border: 1px solid"
                       " transparent; border-radius: 16px; min-width: 32px; min-height: 32px; }"
                       " QToolButton:hover { background-color: %2; }"
                       " QToolButton:focus { border-color: %3; }")
            .arg(cssColour(tc::mutedText), cssColour(tc::border), cssColour(tc::accent)));
    return button;
}

QFrame *divider()
{
    auto *line = new QFrame;
    line->setFixedHeight(1);
    line->setStyleSheet(QStringLiteral("background-color: %1; border: none;").arg(cssColour(tc::border)));
    return line;
}

QIcon personAddIcon(const QColor &colour)
{
    // The key joins the shape's name with the colour's key, so each colour is kept as its own
    // icon.
    return tulvaneKeptIcon(QStringLiteral("personAdd/") + tulvaneColourKey(colour), [&] {
        QPixmap pixmap(QSize(36, 36));
        pixmap.fill(Qt::transparent);
        QPainter painter(&pixmap);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(colour);
        // The head is a 12-px circle, and the shoulders are a curve closed back along y = 31. The
        // plus beside them is centred on (29, 15) with 12-px arms.
        painter.drawEllipse(QRectF(6, 5, 12, 12));
        QPainterPath shoulders;
        shoulders.moveTo(1, 31);
        shoulders.cubicTo(1, 21, 23, 21, 23, 31);
        shoulders.closeSubpath();
        painter.drawPath(shoulders);
        painter.setPen(QPen(colour, 3.5, Qt::SolidLine, Qt::RoundCap));
        painter.drawLine(QLineF(29, 9, 29, 21));
        painter.drawLine(QLineF(23, 15, 35, 15));
        return QIcon(pixmap);
    });
}

QIcon glyphIcon(const QString &glyph, const QColor &colour)
{
    // The glyph and the colour both go into the key, so "@" and a loupe in the same colour stay
    // apart.
    const QString key = QStringLiteral("glyph/") + glyph + QLatin1Char('/') + tulvaneColourKey(colour);
    return tulvaneKeptIcon(key, [&] {
        QPixmap pixmap(QSize(36, 36));
        pixmap.fill(Qt::transparent);
        QPainter painter(&pixmap);
        painter.setRenderHint(QPainter::TextAntialiasing);
        painter.setPen(colour);
        // A 26-px font centred in the 36-px pixmap leaves a small margin around the glyph.
        painter.setFont(tulvane::TulvaneFonts::font(26, QFont::DemiBold));
        painter.drawText(pixmap.rect(), Qt::AlignCenter, glyph);
        return QIcon(pixmap);
    });
}

void paintAvatar(QPainter &painter, const QRectF &circle, const QString &emoji, const QString &photoUrl,
                 MediaImageCache *cache, const bool *online)
{
    // The avatar itself comes from the shared painter, outside this function's save/restore. The
    // dot is painted afterwards so it lies on top of the avatar.
    vesk::paintAvatar(painter, circle, AvatarLook {emoji, photoUrl, tc::border, std::nullopt, 1}, cache);
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    if (online) {
        // The dot's diameter is 30% of the circle: a 40-px avatar gets a 12-px dot tucked into its
        // lower-right corner. The 2-px slate ring separates the dot from the photo.
        const qreal d = circle.width() * 0.3;
        const QRectF dot(circle.right() - d, circle.bottom() - d, d, d);
        painter.setPen(QPen(tc::slateSurface, 2));
        painter.setBrush(*online ? tc::onlineGreen : tc::mutedText);
        painter.drawEllipse(dot);
    }
    painter.restore();
}

int paintBadge(QPainter &painter, int left, int centreY, const QString &text, const QColor &colour)
{
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    const QFont font = tulvane::TulvaneFonts::font(11, QFont::Bold);
    const QFontMetrics metrics(font);
    // There are 7 px of padding on each side and 2 px above and below the text. For example, text
    // 30 px wide gives a 44-px badge.
    const int width = metrics.horizontalAdvance(text) + 14;
    const int height = metrics.height() + 4;
    const QRect box(left, centreY - height / 2, width, height);
    QColor fill = colour;
    // The fill is the badge colour at 18% opacity, while the text uses the full colour.
    fill.setAlphaF(0.18f);
    painter.setPen(Qt::NoPen);
    painter.setBrush(fill);
    painter.drawRoundedRect(box, 6, 6);
    painter.setFont(font);
    painter.setPen(colour);
    painter.drawText(box, Qt::AlignCenter, text);
    painter.restore();
    return width;
}

void paintRowDivider(QPainter &painter, const QRect &row)
{
    painter.save();
    painter.setPen(tc::border);
    // The line runs along the row's last pixel row, so it sits inside the row's own rect.
    painter.drawLine(row.left(), row.bottom(), row.right(), row.bottom());
    painter.restore();
}

QString menuText(const QString &text)
{
    QString escaped = text;
    // Qt menus read "&" as a mnemonic mark, so each one is doubled: "Tom & Jerry" becomes "Tom &&
    // Jerry" and shows a literal ampersand.
    return escaped.replace(QLatin1Char('&'), QStringLiteral("&&"));
}

} // namespace vesk::dialogs
