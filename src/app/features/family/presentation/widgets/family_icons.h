/*
 * Declares a stateless set of static factories, each returning a QIcon in the one colour passed
 * in. Callers choose the colour for each state and turn the icon into a pixmap at the size and
 * ratio they need, as the member tile and the SOS banner do. The class holds no data, so the
 * factories can be called in any order.
 */
#pragma once

#include <QColor>
#include <QIcon>

namespace vesk {

// The line icons of the family screens, drawn at any device pixel ratio.
class FamilyIcons
{
public:
    static QIcon back(const QColor &colour);
    static QIcon qrCode(const QColor &colour);
    static QIcon qrScanner(const QColor &colour);
    static QIcon personAdd(const QColor &colour);
    static QIcon shield(const QColor &colour);
    static QIcon warning(const QColor &colour);
    static QIcon check(const QColor &colour);
    static QIcon checkCircle(const QColor &colour);
    static QIcon cancel(const QColor &colour);
    static QIcon close(const QColor &colour);
    static QIcon hourglass(const QColor &colour);
    static QIcon sync(const QColor &colour);
    static QIcon personHistory(const QColor &colour);
    // The member tile passes alert as true exactly when the level is under 20, and pairs it with
    // the red colour. Every other factory takes only a colour.
    static QIcon battery(const QColor &colour, bool alert);
    static QIcon removeCircle(const QColor &colour);
    static QIcon people(const QColor &colour);
    static QIcon chat(const QColor &colour);
    static QIcon phone(const QColor &colour);
    static QIcon video(const QColor &colour);
    static QIcon info(const QColor &colour);
    static QIcon lock(const QColor &colour);
    static QIcon locationPin(const QColor &colour);
    static QIcon refresh(const QColor &colour);
    static QIcon at(const QColor &colour);
    static QIcon copy(const QColor &colour);
    static QIcon camera(const QColor &colour);
    static QIcon send(const QColor &colour);
    static QIcon heart(const QColor &colour);
    static QIcon sensors(const QColor &colour);
    static QIcon emergency(const QColor &colour);
    static QIcon mailRead(const QColor &colour);
};

} // namespace vesk
