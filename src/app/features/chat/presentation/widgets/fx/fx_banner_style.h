#pragma once

#include <QColor>
#include <QString>

namespace vesk {

// The look of one effect's banner: its icon, title and panel.
struct FxBannerStyle
{
    QString emoji;
    int emojiPx = 20;
    QString title;
    int titlePx = 13;
    int titleWeight = 700;
    qreal letterSpacing = 1.1;
    QColor titleColor;
    QColor panel;
    qreal cornerRadius = 24;
    QColor border;
    qreal borderWidth = 1.5;
    QColor glow;
    qreal glowBlur = 18;
    qreal glowSpread = 2;
};

// A banner button: filled (with an icon) or plain text.
struct FxButtonStyle
{
    QString text;
    int textPx = 11;
    bool bold = true;
    QColor textColor;
    // Transparent for a text button.
    QColor background;
    enum class Icon { none, checkCircle, headphones } icon = Icon::checkCircle;
};

} // namespace vesk
