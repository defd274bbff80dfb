#pragma once

#include <QStringList>

class QImage;
class QMenu;
class QWidget;

namespace vesk::testsupport {

// Checks a rendered screen against the design. Each returns a description per offending widget, so a
// failing test says which widget broke the rule.
class ScreenChecks
{
public:
    // Visible widgets under `root` (itself included) whose palette still has the toolkit's default
    // colours: a light background, or dark text on every text role.
    static QStringList widgetsWithDefaultPalette(const QWidget *root);
    // Visible labels under `root` whose text needs more room than the label has.
    static QStringList labelsThatDoNotFit(const QWidget *root);
    // Visible push and tool buttons under `root` that show a text the style gives less room than it
    // needs (beside the button's icon, inside its padding): the text is cut off or elided.
    static QStringList buttonsThatDoNotFit(const QWidget *root);
    // Visible drop-downs under `root` whose shown entry needs more room than the box leaves beside its
    // arrow, inside its padding: the entry's end is cut off.
    static QStringList comboBoxesThatDoNotFit(const QWidget *root);
    // Visible outlined text fields under `root` whose label or error text, as the field paints it, needs
    // more room than the field gives it: the end of a word is cut off.
    static QStringList fieldTextsThatDoNotFit(const QWidget *root);
    // Visible empty multi-line fields under `root` whose hint is wider than the field: the toolkit wraps
    // it, and a field one line high shows only its first words.
    static QStringList hintsThatDoNotFit(const QWidget *root);
    // Visible labels and drawn widgets under `root` whose content lies over another's: an icon box drawn
    // over the first letters of a text, two texts on top of each other.
    static QStringList contentsThatOverlap(const QWidget *root);
    // Visible, enabled buttons under `root` whose polished text colour has less than `minimum` contrast
    // with what lies behind their label as drawn (their own fill, else the surface they sit on).
    static QStringList buttonsBelowContrast(QWidget *root, double minimum);
    // Visible texts, buttons and fields under `root` that a parent, a scroll area's viewport or `root`
    // itself cuts: less of them shows than their own room. A viewport cuts freely along the direction
    // its scroll area scrolls.
    static QStringList widgetsCutByTheirParents(const QWidget *root);
    // Visible controls (buttons, fields, drop-downs) under `root` that a later sibling of theirs, or of a
    // container holding them, lies over: drawn on top and taking the clicks, it hides them wholly or in
    // part.
    static QStringList widgetsCoveredBySiblings(const QWidget *root);
    // Visible labels under `root` that show their text cut to "…": a text a user must read to choose
    // wraps or shows whole; only a name marked by tulvane::markElidableName may be cut.
    static QStringList textsElided(const QWidget *root);
    // Visible horizontal scroll bars under `root` that can move: the content is wider than its room.
    static QStringList horizontalScrollBarsShown(const QWidget *root);
    // Fails the running test with every label, button text, drop-down entry, field text or hint below
    // `root` that does not fit, every one a parent cuts or a sibling covers, and every elided text.
    static void verifyTextsFit(const QWidget *root);
    // verifyTextsFit, and fails it with every widget on default colours and button under 4.5:1 contrast
    // below `root`.
    static void verifyDesign(QWidget *root);
    // Where a shown popup (a menu, a picker: a window of its own) sticks out of the window it was
    // opened for (its parent's); empty when it lies inside.
    static QString popupOutsideItsWindow(const QWidget *popup);
    // verifyDesign on an open menu, no content of its entries over another's, and the menu inside its
    // window.
    static void verifyMenu(QMenu *menu);
    // Pixels that are clearly coloured (not grey, not transparent), e.g. of a colour emoji.
    static int colouredPixelCount(const QImage &image);
    // "QLabel 'name'" for messages.
    static QString describe(const QWidget *widget);
};

} // namespace vesk::testsupport
