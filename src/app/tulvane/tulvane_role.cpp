/*
 * Maps each TulvaneRole to a style name and a shadow height, and applyRole writes both onto a
 * widget. The name goes into the tulvaneRole dynamic property that stylesheet selectors match, and
 * an unpolish and polish make the new value take effect. The elevation goes to
 * TulvaneElevation::apply.
 */
#include "tulvane/tulvane_role.h"

#include "tulvane/tulvane_elevation.h"

#include <QStyle>
#include <QWidget>

namespace vesk::tulvane {

namespace {

// In logical pixels.
qreal roleElevation(TulvaneRole role)
{
    switch (role) {
    case TulvaneRole::ElevatedButton:
    case TulvaneRole::FloatingActionButton:
    case TulvaneRole::Card:
    case TulvaneRole::BottomSheet:
    case TulvaneRole::AppBar:
        return 3;
    case TulvaneRole::Dialog:
        return 6;
    case TulvaneRole::Chip:
        return 1.5;
    case TulvaneRole::OutlinedButton:
    case TulvaneRole::TextButton:
    case TulvaneRole::LinkButton:
        return 0;
    }
    // Reached only for a value outside the listed enumerators, which then casts no shadow.
    return 0;
}

const char *roleStyleName(TulvaneRole role)
{
    switch (role) {
    case TulvaneRole::ElevatedButton:
        return "elevated";
    case TulvaneRole::OutlinedButton:
        return "outlined";
    case TulvaneRole::TextButton:
        return "text";
    case TulvaneRole::FloatingActionButton:
        return "fab";
    case TulvaneRole::Chip:
        return "chip";
    case TulvaneRole::Card:
        return "card";
    case TulvaneRole::Dialog:
        return "dialog";
    case TulvaneRole::BottomSheet:
        return "sheet";
    case TulvaneRole::AppBar:
        return "appbar";
    case TulvaneRole::LinkButton:
        return "link";
    }
    // A value outside the listed enumerators gets an empty style name.
    return "";
}

} // namespace

void applyRole(QWidget *widget, TulvaneRole role)
{
    widget->setProperty("tulvaneRole", QString::fromLatin1(roleStyleName(role)));
    // Property selectors are evaluated at polish time only.
    widget->style()->unpolish(widget);
    widget->style()->polish(widget);
    TulvaneElevation::apply(widget, roleElevation(role));
    // Only link buttons get the pointing-hand cursor; giving the widget another role later leaves
    // that cursor in place.
    if (role == TulvaneRole::LinkButton)
        widget->setCursor(Qt::PointingHandCursor);
}

} // namespace vesk::tulvane
