/*
 * Provides free helper functions that build the family screens' widgets. Each widget gets its own
 * style sheet, with palette colours turned into rgba strings by css(). Each helper returns a new
 * widget (only label takes an optional parent) for the caller to place in a layout, which then
 * owns it. discard is the counterpart for widgets that a screen replaces while it is running.
 */
#include "family_style.h"

#include "tulvane/tulvane_colors.h"
#include "tulvane/tulvane_fonts.h"
#include "tulvane/tulvane_plain_label.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QToolButton>

namespace vesk::family {

namespace colors = tulvane::colors;

// The colour's own alpha is multiplied by opacity and printed with three decimals. An opaque
// colour at 0.15 gives alpha 0.150; a colour with alpha 0.5 at 0.55 gives 0.275.
QString css(const QColor &colour, qreal opacity)
{
    return QStringLiteral("rgba(%1, %2, %3, %4)")
        .arg(colour.red())
        .arg(colour.green())
        .arg(colour.blue())
        .arg(QString::number(colour.alphaF() * opacity, 'f', 3));
}

QLabel *label(const QString &text, int pixelSize, QFont::Weight weight, const QColor &colour, bool wrap,
              QWidget *parent)
{
    QLabel *label = tulvane::plainLabel(text, tulvane::TulvaneFonts::font(pixelSize, weight), colour, parent);
    label->setWordWrap(wrap);
    return label;
}

QLabel *sheetBadge(const QIcon &icon)
{
    auto *badge = new QLabel;
    badge->setFixedSize(44, 44);
    badge->setAlignment(Qt::AlignCenter);
    // The pixmap uses a fixed ratio of 2.0 rather than the screen's, so it has 48 physical pixels
    // and shows at 24 logical pixels.
    badge->setPixmap(icon.pixmap(QSize(24, 24), 2.0));
    badge->setStyleSheet(QStringLiteral("QLabel { background-color: %1; border-radius: 12px; }")
                             .arg(css(colors::skyBlue, 0.15)));
    return badge;
}

QFrame *card(const char *name, const QColor &fill, const QColor &border, int radius, qreal borderWidth)
{
    auto *frame = new QFrame;
    frame->setObjectName(QLatin1String(name));
    // The first arg call fills %1 to %4 with strings, and the second fills %5 with the radius. The
    // name appears both as the object name and in the selector, which keeps the rule off child
    // QLabels, since those are QFrames too.
    frame->setStyleSheet(QStringLiteral("QFrame#%1 { background-color: %2; border: %3px solid %4;"
                                        " border-radius: %5px; }")
                             .arg(QLatin1String(name), css(fill), QString::number(borderWidth), css(border))
                             .arg(radius));
    return frame;
}

QPushButton *filledButton(const QString &text, const QIcon &icon, const QColor &fill, const QColor &text_,
                          int radius, int minHeight)
{
    auto *button = new QPushButton(icon, text);
    button->setCursor(Qt::PointingHandCursor);
    button->setMinimumHeight(minHeight);
    button->setIconSize(QSize(20, 20));
    button->setFont(tulvane::TulvaneFonts::font(15, QFont::Bold));
    // The focus ring's room is kept when unfocused, so focus does not make the text need more.
    button->setStyleSheet(QStringLiteral("QPushButton { background-color: %1; color: %2;"
                                         " border: 2px solid transparent;"
                                         " border-radius: %3px; padding: 6px 16px; }"
                                         "QPushButton:hover { background-color: %4; }"
                                         "QPushButton:focus { border: 2px solid %5; }"
                                         "QPushButton:disabled { background-color: %6; }")
                              .arg(css(fill), css(text_))
                              .arg(radius)
                              .arg(css(fill.lighter(112)), css(colors::white), css(fill, 0.55)));
    return button;
}

QPushButton *outlinedButton(const QString &text, const QIcon &icon, const QColor &colour, int radius)
{
    auto *button = new QPushButton(icon, text);
    button->setCursor(Qt::PointingHandCursor);
    button->setMinimumHeight(44);
    button->setIconSize(QSize(20, 20));
    button->setFont(tulvane::TulvaneFonts::font(15, QFont::Bold));
    // arg replaces every %1, so the text and the border share the one colour. Hover and focus tint
    // the background with that colour at 15%.
    button->setStyleSheet(QStringLiteral("QPushButton { background-color: transparent; color: %1;"
                                         " border: 1.5px solid %1; border-radius: %2px; padding: 6px 16px; }"
                                         "QPushButton:hover, QPushButton:focus { background-color: %3; }")
                              .arg(css(colour))
                              .arg(radius)
                              .arg(css(colour, 0.15)));
    return button;
}

QPushButton *textButton(const QString &text, const QIcon &icon, const QColor &colour, int pixelSize)
{
    auto *button = new QPushButton(icon, text);
    button->setCursor(Qt::PointingHandCursor);
    button->setIconSize(QSize(18, 18));
    button->setFont(tulvane::TulvaneFonts::font(pixelSize, QFont::DemiBold));
    button->setStyleSheet(QStringLiteral("QPushButton { background-color: transparent; color: %1;"
                                         " border: none; border-radius: 8px; padding: 6px 10px; }"
                                         "QPushButton:hover, QPushButton:focus { background-color: %2; }")
                              .arg(css(colour), css(colour, 0.15)));
    return button;
}

QToolButton *iconButton(const QIcon &icon, const QString &tooltip, int side, int iconSide)
{
    auto *button = new QToolButton;
    button->setIcon(icon);
    button->setIconSize(QSize(iconSide, iconSide));
    button->setToolTip(tooltip);
    button->setAccessibleName(tooltip);
    button->setFixedSize(side, side);
    button->setCursor(Qt::PointingHandCursor);
    button->setFocusPolicy(Qt::StrongFocus);
    // A radius of half the side makes the button round: the default 40 gives 20 px. An odd side
    // rounds down, so 41 also gives 20.
    button->setStyleSheet(QStringLiteral("QToolButton { background: transparent; border: none;"
                                         " border-radius: %1px; }"
                                         "QToolButton:hover, QToolButton:focus { background-color: %2; }")
                              .arg(side / 2)
                              .arg(css(colors::white, 0.12)));
    return button;
}

// The bar fills its background from the palette's Window role, not from a style sheet. It has only
// a minimum height, so a wrapping title can make it taller.
TopBar topBar(const char *name, int height, int left, int vertical, int right, int spacing)
{
    auto *bar = new QWidget;
    bar->setObjectName(QLatin1String(name));
    bar->setMinimumHeight(height);
    bar->setAutoFillBackground(true);
    QPalette palette = bar->palette();
    palette.setColor(QPalette::Window, colors::panel);
    bar->setPalette(palette);
    auto *row = new QHBoxLayout(bar);
    row->setContentsMargins(left, vertical, right, vertical);
    row->setSpacing(spacing);
    return {bar, row};
}

QLabel *barTitle(const QString &text, const char *name, int pixelSize)
{
    QLabel *title = label(text, pixelSize, QFont::Bold, colors::white, true);
    title->setObjectName(QLatin1String(name));
    return title;
}

QLabel *emojiBadge(const QString &emoji, int emojiPx, int side, const QColor &fill, int radius,
                   const QColor &border, qreal borderWidth)
{
    auto *badge = new QLabel;
    badge->setTextFormat(Qt::PlainText);
    badge->setText(emoji);
    badge->setAlignment(Qt::AlignCenter);
    badge->setFixedSize(side, side);
    badge->setFont(tulvane::TulvaneFonts::emojiFont(emojiPx));
    QString rule
        = QStringLiteral("QLabel { background-color: %1; border-radius: %2px;").arg(css(fill)).arg(radius);
    // The border is added only when both a valid colour and a positive width are given. The
    // defaults (an invalid QColor and 0) give no border.
    if (border.isValid() && borderWidth > 0)
        rule += QStringLiteral(" border: %1px solid %2;").arg(QString::number(borderWidth), css(border));
    badge->setStyleSheet(rule + QStringLiteral(" }"));
    return badge;
}

// Hiding comes first, then removal from the parent, then deferred deletion. The caller must drop
// its pointer afterwards, because the widget is gone once control returns to the event loop.
void discard(QWidget *widget)
{
    widget->hide();
    widget->setParent(nullptr);
    widget->deleteLater();
}

QString familyEmoji()
{
    return QStringLiteral("\U0001F468\u200D\U0001F469\u200D\U0001F467\u200D\U0001F466");
}

} // namespace vesk::family
