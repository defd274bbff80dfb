#pragma once

#include <QColor>
#include <QIcon>

namespace vesk {

// The small line icons of the sign-in pages, drawn at any device pixel ratio.
class SignInIcons
{
public:
    static QIcon backArrow(const QColor &colour);
    static QIcon forwardArrow(const QColor &colour);
    // An open eye, or a crossed-out one.
    static QIcon eye(const QColor &colour, bool crossed);
    // A circle with an exclamation mark.
    static QIcon error(const QColor &colour);
};

} // namespace vesk
