/*
 * Checks a rendered widget tree against layout and colour rules and reports each widget that
 * breaks one. Every list check walks visibleWidgets from a root. It asks the widget's style, font
 * metrics or drawn pixels how much room or contrast its content needs, compares that with what the
 * widget has, and appends one message per offender, naming it with describe. The verify functions
 * run these lists in a fixed order and turn any non-empty list into a QtTest failure. QVERIFY2
 * only returns from the function it is written in, so verifyDesign and verifyMenu check
 * QTest::currentTestFailed before going on.
 */
#include "support/screen_checks.h"

#include "tulvane/tulvane_contrast.h"
#include "tulvane/tulvane_elidable_name.h"
#include "tulvane/tulvane_modal_layer.h"
#include "tulvane/tulvane_text_field.h"

#include <QAbstractButton>
#include <QAbstractScrollArea>
#include <QComboBox>
#include <QHash>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QStyle>
#include <QStyleFactory>
#include <QStyleOptionButton>
#include <QStyleOptionComboBox>
#include <QStyleOptionToolButton>
#include <QTest>
#include <QTextDocument>
#include <QTextEdit>
#include <QToolButton>
#include <algorithm>
#include <memory>

namespace vesk::testsupport {

namespace {

// Collects root first, then every descendant at any depth that would be shown if root were. Child
// windows, such as popups or dialogs parented here, are left out because they are not drawn inside
// root. Children of a hidden container are excluded too, since isVisibleTo considers every
// ancestor up to root.
QList<const QWidget *> visibleWidgets(const QWidget *root)
{
    QList<const QWidget *> result {root};
    for (const QWidget *child : root->findChildren<QWidget *>()) {
        if (child->isVisibleTo(root) && !child->isWindow())
            result.append(child);
    }
    return result;
}

const QPalette &toolkitPalette()
{
    // Built once on first use and kept for the process. Fusion's standard palette is the reference
    // for the toolkit's default colours, whatever style the application runs. The unique_ptr
    // deletes the style object after its palette is copied out.
    static const QPalette palette = [] {
        std::unique_ptr<QStyle> fusion(QStyleFactory::create(QStringLiteral("Fusion")));
        return fusion->standardPalette();
    }();
    return palette;
}

// Returns the size a label's text needs, measured the way its format renders: rich text through a
// QTextDocument in the label's font, plain text through its font metrics. With word wrap the width
// is bounded by availableWidth, so extra lines show up as extra height. Without it the width is
// unbounded and one line reports its full width.
QSize textSize(const QLabel *label, int availableWidth)
{
    const QString text = label->text();
    // AutoText counts as rich only when Qt::mightBeRichText finds markup, the same test QLabel
    // applies.
    const bool rich = label->textFormat() == Qt::RichText
        || (label->textFormat() == Qt::AutoText && Qt::mightBeRichText(text));
    if (rich) {
        QTextDocument document;
        // Zero document margin, so the size is the text alone. The label's own margin is already
        // taken off the room by the callers.
        document.setDocumentMargin(0);
        document.setDefaultFont(label->font());
        document.setHtml(text);
        if (label->wordWrap())
            document.setTextWidth(availableWidth);
        // When wrapping, idealWidth is the widest line actually laid out, which can be narrower
        // than availableWidth. Both dimensions are rounded up, so a fractional pixel counts as
        // needed.
        return QSize(qCeil(label->wordWrap() ? document.idealWidth() : document.size().width()),
                     qCeil(document.size().height()));
    }
    const QFontMetrics metrics = label->fontMetrics();
    // Measured from the top left: a centring alignment in an unbounded rectangle only adds rounding.
    const int flags = Qt::AlignLeft | Qt::AlignTop | (label->wordWrap() ? Qt::TextWordWrap : 0);
    // An unbounded width when not wrapping keeps each line whole. The height is never bounded, so
    // a wrapped text's extra lines appear in the returned height.
    const int boundWidth = label->wordWrap() ? availableWidth : QWIDGETSIZE_MAX;
    return metrics.boundingRect(QRect(0, 0, boundWidth, QWIDGETSIZE_MAX), flags, text).size();
}

// The width a push or tool button needs to show its text whole (its icon, text and the style's padding),
// or 0 when it shows no text.
int widthForText(const QAbstractButton *button)
{
    const QString text = button->text();
    if (text.isEmpty())
        return 0;
    const QFontMetrics metrics = button->fontMetrics();
    // TextShowMnemonic measures an '&' marker as the underline it becomes, so "&Save" is measured
    // as "Save".
    const int textWidth = metrics.size(Qt::TextShowMnemonic, text).width();
    const QSize icon = button->iconSize();
    if (const auto *push = qobject_cast<const QPushButton *>(button)) {
        QStyleOptionButton option;
        option.initFrom(push);
        option.features = push->isFlat() ? QStyleOptionButton::Flat : QStyleOptionButton::None;
        if (push->menu())
            option.features |= QStyleOptionButton::HasMenu;
        option.iconSize = icon;
        // The option carries no text: Fusion widens any button with a text to 80 px, room a short
        // text does not need.
        const int content = textWidth + (push->icon().isNull() ? 0 : icon.width() + 4);
        // The style adds its frame and margins around the content size. Only the width is used;
        // the height passed is the font's line height.
        return push->style()
            ->sizeFromContents(QStyle::CT_PushButton, &option, QSize(content, metrics.height()), push)
            .width();
    }
    // Any other button kind, such as a check box or radio button, gets 0, so buttonsThatDoNotFit
    // never reports it.
    const auto *tool = qobject_cast<const QToolButton *>(button);
    if (!tool)
        return 0;
    // Resolves the layout the tool button really uses. FollowStyle is asked of the style, and a
    // button with neither icon nor arrow is measured as text only, whatever its setting.
    auto look = tool->toolButtonStyle();
    if (look == Qt::ToolButtonFollowStyle)
        look = Qt::ToolButtonStyle(tool->style()->styleHint(QStyle::SH_ToolButtonStyle, nullptr, tool));
    if (tool->icon().isNull() && tool->arrowType() == Qt::NoArrow)
        look = Qt::ToolButtonTextOnly;
    int content = textWidth;
    // An icon-only button shows no text, so it needs no room for one and never counts as too
    // narrow.
    if (look == Qt::ToolButtonIconOnly)
        return 0;
    // Beside the icon the widths add, plus 4 px; under it the wider of the two sets the content.
    // E.g. a 40 px text under a 24 px icon needs 40 px.
    if (look == Qt::ToolButtonTextBesideIcon)
        content += icon.width() + 4;
    else if (look == Qt::ToolButtonTextUnderIcon)
        content = qMax(content, icon.width());
    QStyleOptionToolButton option;
    option.initFrom(tool);
    option.subControls = QStyle::SC_ToolButton;
    option.toolButtonStyle = look;
    option.iconSize = icon;
    return tool->style()
        ->sizeFromContents(QStyle::CT_ToolButton, &option, QSize(content, metrics.height()), tool)
        .width();
}

bool hasVisibleChildren(const QWidget *widget)
{
    // Direct children only. A widget with any shown child is treated as a container whose content
    // lies in those children.
    const QList<QWidget *> children = widget->findChildren<QWidget *>(Qt::FindDirectChildrenOnly);
    return std::any_of(children.cbegin(), children.cend(),
                       [widget](const QWidget *child) { return child->isVisibleTo(widget); });
}

// Where a widget's content lies, in `root`'s coordinates: a label's text or picture as the label
// aligns it, the whole of a widget that draws itself; empty for a container or an empty label.
QRect contentBox(const QWidget *widget, const QWidget *root)
{
    if (hasVisibleChildren(widget))
        return {};
    QRect box;
    if (const auto *label = qobject_cast<const QLabel *>(widget)) {
        const int margin = label->margin();
        // The room is the contents rect shrunk by the label's margin on each side, the same room
        // labelsThatDoNotFit measures against.
        const QRect room = label->contentsRect().adjusted(margin, margin, -margin, -margin);
        QSize size;
        // A pixmap takes precedence over text and is sized in device-independent pixels, so a
        // 64x64 image at ratio 2 counts as 32x32.
        if (!label->pixmap().isNull())
            size = label->pixmap().deviceIndependentSize().toSize();
        else if (!label->text().isEmpty())
            size = textSize(label, room.width());
        if (size.isEmpty())
            return {};
        // Places the content in the room as the label's alignment and layout direction would, then
        // clips it to the label, since the label cannot draw outside its own rect.
        box = QStyle::alignedRect(label->layoutDirection(), label->alignment(), size, room)
                  .intersected(label->rect());
    } else if (widget->metaObject() != &QWidget::staticMetaObject) {
        box = widget->rect();
    }
    // Moved into root's coordinates, so boxes of widgets in different containers can be compared
    // directly.
    return box.isEmpty() ? QRect() : box.translated(widget->mapTo(root, QPoint(0, 0)));
}

// The colour that covers most of `area`: a button's fill, or the surface behind a flat button.
QColor dominantColour(const QImage &image, const QRect &area)
{
    // Counts each exact RGB value inside the area, clipped to the image. An area wholly outside
    // the image leaves the map empty, and black is returned.
    QHash<QRgb, int> counts;
    const QRect inside = area.intersected(image.rect());
    for (int y = inside.top(); y <= inside.bottom(); ++y) {
        for (int x = inside.left(); x <= inside.right(); ++x)
            ++counts[image.pixel(x, y)];
    }
    QRgb best = 0;
    int bestCount = -1;
    // Ties go to whichever colour the hash iteration reaches first, because only a strictly larger
    // count replaces the best.
    for (auto it = counts.cbegin(); it != counts.cend(); ++it) {
        if (it.value() > bestCount) {
            best = it.key();
            bestCount = it.value();
        }
    }
    return QColor::fromRgb(best);
}

// Widgets whose whole face the user must see: a text, a button, a field.
bool mustShowWhole(const QWidget *widget)
{
    // A label with neither text nor pixmap shows nothing, so it is exempt.
    if (const auto *label = qobject_cast<const QLabel *>(widget))
        return !label->text().isEmpty() || !label->pixmap().isNull();
    return qobject_cast<const QAbstractButton *>(widget) || qobject_cast<const QLineEdit *>(widget)
        || qobject_cast<const QComboBox *>(widget) || qobject_cast<const QPlainTextEdit *>(widget)
        || qobject_cast<const QTextEdit *>(widget) || qobject_cast<const tulvane::TulvaneTextField *>(widget);
}

// The scroll area whose viewport `widget` is, if any.
const QAbstractScrollArea *scrollAreaOfViewport(const QWidget *widget)
{
    const auto *area = qobject_cast<const QAbstractScrollArea *>(widget->parentWidget());
    return area && area->viewport() == widget ? area : nullptr;
}

// The part of `widget` that its ancestors up to `root` (and `root` itself) leave visible, in its own
// coordinates. A viewport leaves everything along a direction its scroll area can be scrolled.
QRect visiblePart(const QWidget *widget, const QWidget *root)
{
    QRect visible = widget->rect();
    QPoint offset(0, 0);
    // Set once a viewport that scrolls along that direction holds the widget: it can be brought in.
    bool reachableX = false;
    bool reachableY = false;
    // Walks up from the widget, accumulating its position relative to each ancestor in offset. At
    // each level, visible is clipped to the parent's rect expressed in the widget's own
    // coordinates.
    for (const QWidget *w = widget; w != root && w->parentWidget(); w = w->parentWidget()) {
        offset += w->pos();
        const QWidget *parent = w->parentWidget();
        if (const QAbstractScrollArea *area = scrollAreaOfViewport(parent)) {
            // A strip that scrolls sideways (a row of chips, no vertical scrolling) shows its next
            // entry cut on purpose; a page whose horizontal bar is kept off is cut.
            const bool sideways = area->horizontalScrollBarPolicy() != Qt::ScrollBarAlwaysOff
                || area->verticalScrollBarPolicy() == Qt::ScrollBarAlwaysOff;
            // Once set, reachability stays set for every ancestor further up. Content a viewport
            // can scroll into view is then not counted as cut by outer containers along that
            // direction either.
            reachableX = reachableX || (sideways && area->horizontalScrollBar()->maximum() > 0);
            reachableY = reachableY || area->verticalScrollBar()->maximum() > 0;
        }
        // Example: a widget 40 wide at x=90 in a parent 100 wide gives a clip from -90 to 9, so
        // visible shrinks to x 0..9, 10 px wide.
        QRect clip = parent->rect().translated(-offset);
        // Along a reachable direction the clip takes visible's own edges, so that direction is
        // never narrowed further.
        if (reachableX) {
            clip.setLeft(visible.left());
            clip.setRight(visible.right());
        }
        if (reachableY) {
            clip.setTop(visible.top());
            clip.setBottom(visible.bottom());
        }
        visible = visible.intersected(clip);
        // Stops once root's rect has been applied, so root clips but nothing above it does. The
        // loop condition also stops at a widget with no parent.
        if (parent == root)
            break;
    }
    return visible;
}

// The text a label shows or the one on a button, for messages.
QString shownText(const QWidget *widget)
{
    if (const auto *label = qobject_cast<const QLabel *>(widget))
        return label->text();
    if (const auto *button = qobject_cast<const QAbstractButton *>(widget))
        return button->text();
    // Fields and drop-downs give an empty text in messages.
    return {};
}

// What of `widget` its parents leave shown, in `root`'s coordinates.
QRect faceOf(const QWidget *widget, const QWidget *root)
{
    QRect face(widget->mapTo(root, QPoint(0, 0)), widget->size());
    // Intersects with each ancestor's rect up to and including root, all in root's coordinates.
    // Unlike visiblePart, this ignores scrolling.
    for (const QWidget *w = widget; w != root && w->parentWidget(); w = w->parentWidget())
        face &= QRect(w->parentWidget()->mapTo(root, QPoint(0, 0)), w->parentWidget()->size());
    return face;
}

// The first sibling stacked above `widget` (later among its parent's children) that lies over `face`
// (in `root`'s coordinates), and the part it covers.
std::pair<const QWidget *, QRect> siblingAbove(const QWidget *widget, const QRect &face, const QWidget *root)
{
    // Children are stacked in list order: later siblings paint over earlier ones, so only those
    // after the widget can cover it.
    const QObjectList &siblings = widget->parentWidget()->children();
    for (qsizetype i = siblings.indexOf(widget) + 1; i < siblings.size(); ++i) {
        const auto *sibling = qobject_cast<const QWidget *>(siblings[i]);
        // A sibling that lets clicks through draws over nothing the user would press; a modal layer is
        // over the page on purpose, and its own content is checked as a screen of its own.
        if (!sibling || sibling->isWindow() || !sibling->isVisibleTo(root)
            || sibling->testAttribute(Qt::WA_TransparentForMouseEvents)
            || qobject_cast<const tulvane::TulvaneModalLayer *>(sibling))
            continue;
        const QRect shared = face.intersected(QRect(sibling->mapTo(root, QPoint(0, 0)), sibling->size()));
        // A pixel's seam between neighbours covers nothing a user reads.
        if (shared.width() > 1 && shared.height() > 1)
            return {sibling, shared};
    }
    return {nullptr, {}};
}

// The whole text an elided label stands for, as its tooltip or accessible name carries it; empty when
// the label shows its text whole.
QString elidedFrom(const QLabel *label)
{
    const QString shown = label->text();
    // Only a text ending in the ellipsis character U+2026 counts as elided.
    if (!shown.endsWith(QChar(0x2026)))
        return {};
    // The shown part, without the ellipsis and surrounding spaces, must begin the full text; e.g.
    // "Monthly rep…" gives "Monthly rep", which "Monthly report" matches.
    const QString start = shown.chopped(1).trimmed();
    QTextDocument tip;
    // The tooltip may be rich text, so it is tried as the plain text its HTML renders to, then as
    // the raw string, then the accessible name is tried.
    tip.setHtml(label->toolTip());
    for (const QString &full : {tip.toPlainText(), label->toolTip(), label->accessibleName()}) {
        // A candidate must be longer than the kept start and differ from the shown text, so a
        // tooltip repeating the elided text is not taken for the full one.
        if (full.size() > start.size() && full != shown && full.startsWith(start))
            return full;
    }
    return {};
}

} // namespace

QString ScreenChecks::describe(const QWidget *widget)
{
    // The class name comes from the meta-object, so a Q_OBJECT subclass reports its own name. An
    // unnamed widget gives empty quotes.
    return QStringLiteral("%1 '%2'").arg(QString::fromLatin1(widget->metaObject()->className()),
                                         widget->objectName());
}

QStringList ScreenChecks::widgetsWithDefaultPalette(const QWidget *root)
{
    const QPalette &standard = toolkitPalette();
    QStringList offenders;
    for (const QWidget *widget : visibleWidgets(root)) {
        const QPalette &palette = widget->palette();
        QStringList roles;
        // Any single background role still equal to Fusion's colour in the Active group is
        // reported, with its role number and colour.
        for (const QPalette::ColorRole role : {QPalette::Window, QPalette::Base, QPalette::Button}) {
            if (palette.color(QPalette::Active, role) == standard.color(QPalette::Active, role))
                roles.append(
                    QStringLiteral("background role %1 %2").arg(int(role)).arg(palette.color(role).name()));
        }
        // Text colours are reported only when all three roles still match Fusion, so a widget that
        // sets just one text colour passes.
        bool allTextDefault = true;
        for (const QPalette::ColorRole role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText})
            allTextDefault = allTextDefault
                && palette.color(QPalette::Active, role) == standard.color(QPalette::Active, role);
        if (allTextDefault)
            roles.append(QStringLiteral("default text colours"));
        if (!roles.isEmpty())
            offenders.append(describe(widget) + QStringLiteral(": ") + roles.join(QStringLiteral(", ")));
    }
    return offenders;
}

QStringList ScreenChecks::labelsThatDoNotFit(const QWidget *root)
{
    QStringList offenders;
    for (const QWidget *widget : visibleWidgets(root)) {
        const auto *label = qobject_cast<const QLabel *>(widget);
        if (!label || label->text().isEmpty())
            continue;
        const int margin = label->margin();
        const QRect room = label->contentsRect().adjusted(margin, margin, -margin, -margin);
        // Too wide catches an unwrapped line that is too long; too high catches a wrapped text
        // with more lines than fit.
        const QSize needed = textSize(label, room.width());
        if (needed.width() > room.width() || needed.height() > room.height())
            offenders.append(QStringLiteral("%1 \"%2\": needs %3x%4, has %5x%6")
                                 .arg(describe(label), label->text())
                                 .arg(needed.width())
                                 .arg(needed.height())
                                 .arg(room.width())
                                 .arg(room.height()));
    }
    return offenders;
}

QStringList ScreenChecks::comboBoxesThatDoNotFit(const QWidget *root)
{
    QStringList offenders;
    for (const QWidget *widget : visibleWidgets(root)) {
        const auto *box = qobject_cast<const QComboBox *>(widget);
        if (!box || box->currentText().isEmpty())
            continue;
        // Fills the style option as the combo box would for itself, so the style reports the edit
        // field's rect, the text area beside the arrow, for this box.
        QStyleOptionComboBox option;
        option.initFrom(box);
        option.editable = box->isEditable();
        option.currentText = box->currentText();
        option.subControls = QStyle::SC_All;
        const QRect room
            = box->style()->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxEditField, box);
        const int needed = box->fontMetrics().horizontalAdvance(box->currentText());
        if (needed > room.width())
            offenders.append(QStringLiteral("%1 \"%2\": needs %3 px, has %4")
                                 .arg(describe(box), box->currentText())
                                 .arg(needed)
                                 .arg(room.width()));
    }
    return offenders;
}

QStringList ScreenChecks::fieldTextsThatDoNotFit(const QWidget *root)
{
    QStringList offenders;
    for (const QWidget *widget : visibleWidgets(root)) {
        const auto *field = qobject_cast<const tulvane::TulvaneTextField *>(widget);
        if (!field)
            continue;
        // Each caption carries the text, font, flags and room the field paints it with, and is
        // measured with those same values.
        for (const tulvane::TulvaneTextField::Caption &caption : field->captions()) {
            if (caption.text.isEmpty())
                continue;
            const QSize needed
                = QFontMetrics(caption.font)
                      .boundingRect(QRect(0, 0, caption.room.width(), QWIDGETSIZE_MAX),
                                    Qt::AlignLeft | Qt::AlignTop | (caption.flags & Qt::TextWordWrap),
                                    caption.text)
                      .size();
            if (needed.width() > caption.room.width() || needed.height() > caption.room.height())
                offenders.append(QStringLiteral("%1 \"%2\": needs %3x%4, has %5x%6")
                                     .arg(describe(field), caption.text)
                                     .arg(needed.width())
                                     .arg(needed.height())
                                     .arg(caption.room.width())
                                     .arg(caption.room.height()));
        }
    }
    return offenders;
}

QStringList ScreenChecks::hintsThatDoNotFit(const QWidget *root)
{
    QStringList offenders;
    for (const QWidget *widget : visibleWidgets(root)) {
        const auto *field = qobject_cast<const QPlainTextEdit *>(widget);
        // Only an empty document shows the placeholder, so fields with typed text are skipped.
        if (!field || field->placeholderText().isEmpty() || !field->document()->isEmpty())
            continue;
        const QWidget *room = field->viewport();
        // Measured as a single line against the viewport, the area the hint is drawn in.
        const int needed = room->fontMetrics().horizontalAdvance(field->placeholderText());
        if (needed > room->width())
            offenders.append(QStringLiteral("%1 hint \"%2\": needs %3 px, has %4")
                                 .arg(describe(field), field->placeholderText())
                                 .arg(needed)
                                 .arg(room->width()));
    }
    return offenders;
}

QStringList ScreenChecks::buttonsThatDoNotFit(const QWidget *root)
{
    QStringList offenders;
    for (const QWidget *widget : visibleWidgets(root)) {
        const auto *button = qobject_cast<const QAbstractButton *>(widget);
        if (!button)
            continue;
        // A button without text gets 0 from widthForText, which never exceeds a width, so it
        // passes.
        const int needed = widthForText(button);
        if (needed > button->width())
            offenders.append(QStringLiteral("%1 \"%2\": needs %3 px, has %4")
                                 .arg(describe(button), button->text())
                                 .arg(needed)
                                 .arg(button->width()));
    }
    return offenders;
}

QStringList ScreenChecks::contentsThatOverlap(const QWidget *root)
{
    QList<std::pair<const QWidget *, QRect>> boxes;
    for (const QWidget *widget : visibleWidgets(root)) {
        const QRect box = contentBox(widget, root);
        if (!box.isEmpty())
            boxes.append({widget, box});
    }
    QStringList offenders;
    // Each pair is compared once, since j starts after i, so an overlap is reported once per pair.
    // Five boxes give ten comparisons.
    for (qsizetype i = 0; i < boxes.size(); ++i) {
        for (qsizetype j = i + 1; j < boxes.size(); ++j) {
            const QRect shared = boxes[i].second.intersected(boxes[j].second);
            if (shared.isEmpty())
                continue;
            offenders.append(QStringLiteral("%1 and %2 share %3x%4 px at %5,%6")
                                 .arg(describe(boxes[i].first), describe(boxes[j].first))
                                 .arg(shared.width())
                                 .arg(shared.height())
                                 .arg(shared.x())
                                 .arg(shared.y()));
        }
    }
    return offenders;
}

QStringList ScreenChecks::buttonsBelowContrast(QWidget *root, double minimum)
{
    // Renders root once into an image, and every button is measured against that single grab.
    const QImage image = root->grab().toImage();
    // The grab carries the device pixel ratio, so logical widget rectangles are scaled to image
    // pixels. At ratio 2, a 100x30 button at 10,10 covers 200x60 pixels at 20,20.
    const qreal scale = image.devicePixelRatio();
    QStringList offenders;
    for (const QWidget *widget : visibleWidgets(root)) {
        const auto *button = qobject_cast<const QAbstractButton *>(widget);
        // Disabled buttons and buttons without text are skipped.
        if (!button || button->text().isEmpty() || !button->isEnabled())
            continue;
        const QRect area(button->mapTo(root, QPoint(0, 0)) * scale, button->size() * scale);
        const QColor background = dominantColour(image, area);
        // The text colour is the palette's ButtonText in the Active group; only the background is
        // read from the drawn pixels.
        const QColor text = button->palette().color(QPalette::Active, QPalette::ButtonText);
        const qreal ratio = tulvane::contrastRatio(text, background);
        if (ratio < minimum)
            offenders.append(QStringLiteral("%1 \"%2\": %3 on %4 is %5:1")
                                 .arg(describe(button), button->text(), text.name(), background.name())
                                 .arg(ratio, 0, 'f', 2));
    }
    return offenders;
}

QStringList ScreenChecks::widgetsCutByTheirParents(const QWidget *root)
{
    QStringList offenders;
    for (const QWidget *widget : visibleWidgets(root)) {
        // Root and zero-sized widgets are skipped: root is the outermost clip, and an empty widget
        // has nothing to cut.
        if (widget == root || !mustShowWhole(widget) || widget->size().isEmpty())
            continue;
        const QRect shown = visiblePart(widget, root);
        // A single pixel lost in either direction reports the widget.
        if (shown.size() == widget->size())
            continue;
        offenders.append(QStringLiteral("%1 \"%2\": %3x%4, of which %5x%6 show")
                             .arg(describe(widget), shownText(widget))
                             .arg(widget->width())
                             .arg(widget->height())
                             .arg(qMax(shown.width(), 0))
                             .arg(qMax(shown.height(), 0)));
    }
    return offenders;
}

QStringList ScreenChecks::widgetsCoveredBySiblings(const QWidget *root)
{
    QStringList offenders;
    for (const QWidget *widget : visibleWidgets(root)) {
        // Controls: a text under a floating panel (call statistics over a video) is read around it.
        if (widget == root || !mustShowWhole(widget) || qobject_cast<const QLabel *>(widget)
            || widget->size().isEmpty())
            continue;
        // Nothing of the widget shows, so nothing can cover it.
        const QRect face = faceOf(widget, root);
        if (face.isEmpty())
            continue;
        // Checks later siblings of the widget, then of each container holding it, up to root's
        // direct children, so a panel stacked over the button's group counts too. Only the first
        // cover found is reported.
        for (const QWidget *w = widget; w != root && w->parentWidget(); w = w->parentWidget()) {
            // The face stays in root's coordinates at every level, matching the sibling rectangles
            // siblingAbove maps to root.
            const auto [sibling, shared] = siblingAbove(w, face, root);
            if (sibling) {
                offenders.append(QStringLiteral("%1 \"%2\": %3x%4 of its %5x%6 covered by %7")
                                     .arg(describe(widget), shownText(widget))
                                     .arg(shared.width())
                                     .arg(shared.height())
                                     .arg(face.width())
                                     .arg(face.height())
                                     .arg(describe(sibling)));
                break;
            }
            if (w->parentWidget() == root)
                break;
        }
    }
    return offenders;
}

QStringList ScreenChecks::textsElided(const QWidget *root)
{
    QStringList offenders;
    for (const QWidget *widget : visibleWidgets(root)) {
        const auto *label = qobject_cast<const QLabel *>(widget);
        // Labels marked by tulvane::isElidableName may be shortened and are skipped.
        if (!label || tulvane::isElidableName(label))
            continue;
        const QString full = elidedFrom(label);
        if (!full.isEmpty())
            offenders.append(QStringLiteral("%1 \"%2\": elided from \"%3\" in %4 px")
                                 .arg(describe(label), label->text(), full)
                                 .arg(label->width()));
    }
    return offenders;
}

QStringList ScreenChecks::horizontalScrollBarsShown(const QWidget *root)
{
    QStringList offenders;
    for (const QWidget *widget : visibleWidgets(root)) {
        const auto *area = qobject_cast<const QAbstractScrollArea *>(widget);
        if (!area)
            continue;
        const QScrollBar *bar = area->horizontalScrollBar();
        // A positive maximum means the content is wider than its room. The bar must also be shown
        // to root, so a bar kept hidden is not reported even when it has a range.
        if (bar->maximum() > 0 && bar->isVisibleTo(root))
            offenders.append(QStringLiteral("%1: content %2 px wider than its room")
                                 .arg(describe(area))
                                 .arg(bar->maximum()));
    }
    return offenders;
}

int ScreenChecks::colouredPixelCount(const QImage &image)
{
    // Converted to ARGB32 so each scan line can be read as QRgb values, whatever the input format.
    const QImage rgb = image.convertToFormat(QImage::Format_ARGB32);
    int count = 0;
    for (int y = 0; y < rgb.height(); ++y) {
        const auto *line = reinterpret_cast<const QRgb *>(rgb.constScanLine(y));
        for (int x = 0; x < rgb.width(); ++x) {
            const QColor colour = QColor::fromRgba(line[x]);
            // A pixel counts when it is mostly opaque, saturated and not dark, on QColor's 0 to
            // 255 scales. E.g. pure red (255,0,0) counts, while any grey has saturation 0 and
            // never does.
            if (colour.alpha() > 200 && colour.hsvSaturation() > 100 && colour.value() > 80)
                ++count;
        }
    }
    return count;
}

void ScreenChecks::verifyTextsFit(const QWidget *root)
{
    const QStringList labels = labelsThatDoNotFit(root);
    // Each QVERIFY2 returns from this function on failure, so checks run in this order and later
    // ones are skipped once one fails.
    QVERIFY2(labels.isEmpty(), qPrintable(labels.join('\n')));
    const QStringList buttons = buttonsThatDoNotFit(root);
    QVERIFY2(buttons.isEmpty(), qPrintable(buttons.join('\n')));
    const QStringList hints = hintsThatDoNotFit(root);
    QVERIFY2(hints.isEmpty(), qPrintable(hints.join('\n')));
    const QStringList boxes = comboBoxesThatDoNotFit(root);
    QVERIFY2(boxes.isEmpty(), qPrintable(boxes.join('\n')));
    const QStringList fields = fieldTextsThatDoNotFit(root);
    QVERIFY2(fields.isEmpty(), qPrintable(fields.join('\n')));
    const QStringList cut = widgetsCutByTheirParents(root);
    QVERIFY2(cut.isEmpty(), qPrintable(cut.join('\n')));
    const QStringList covered = widgetsCoveredBySiblings(root);
    QVERIFY2(covered.isEmpty(), qPrintable(covered.join('\n')));
    const QStringList elided = textsElided(root);
    QVERIFY2(elided.isEmpty(), qPrintable(elided.join('\n')));
    const QStringList sideways = horizontalScrollBarsShown(root);
    QVERIFY2(sideways.isEmpty(), qPrintable(sideways.join('\n')));
}

void ScreenChecks::verifyDesign(QWidget *root)
{
    verifyTextsFit(root);
    // verifyTextsFit's failures return only from verifyTextsFit, so the test's failed state is
    // checked here before more checks add further failures.
    if (QTest::currentTestFailed())
        return;
    const QStringList defaults = widgetsWithDefaultPalette(root);
    QVERIFY2(defaults.isEmpty(), qPrintable(defaults.join('\n')));
    const QStringList dim = buttonsBelowContrast(root, 4.5);
    QVERIFY2(dim.isEmpty(), qPrintable(dim.join('\n')));
}

QString ScreenChecks::popupOutsideItsWindow(const QWidget *popup)
{
    const QWidget *parent = popup->parentWidget();
    // A popup without a parent widget is always reported.
    if (!parent)
        return describe(popup) + QStringLiteral(": opened for no window");
    const QWidget *window = parent->window();
    // The window's rect in global coordinates, since the popup is a window of its own and its
    // geometry is already global.
    const QRect area(window->mapToGlobal(QPoint(0, 0)), window->size());
    const QRect box = popup->geometry();
    // The popup must lie wholly inside; any pixel outside reports it.
    if (area.contains(box))
        return {};
    return QStringLiteral("%1 at %2,%3 %4x%5 sticks out of its window at %6,%7 %8x%9")
        .arg(describe(popup))
        .arg(box.x())
        .arg(box.y())
        .arg(box.width())
        .arg(box.height())
        .arg(area.x())
        .arg(area.y())
        .arg(area.width())
        .arg(area.height());
}

void ScreenChecks::verifyMenu(QMenu *menu)
{
    const QString outside = popupOutsideItsWindow(menu);
    // On a misplaced menu QVERIFY2 returns at once, and no further checks run.
    QVERIFY2(outside.isEmpty(), qPrintable(outside));
    verifyDesign(menu);
    // Overlap of entry contents is checked only for menus, and only after the design checks pass.
    if (QTest::currentTestFailed())
        return;
    const QStringList covered = contentsThatOverlap(menu);
    QVERIFY2(covered.isEmpty(), qPrintable(covered.join('\n')));
}

} // namespace vesk::testsupport
