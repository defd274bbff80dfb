// Guards the emoji and effects picker: a wrong or reordered emoji table, a lost variation selector, a
// filter that hides the categories or forgets the chosen one, an effect that also inserts an emoji,
// state kept between openings, and a picker not placed at the window's bottom-left corner.
#include "features/chat/presentation/widgets/fx/effect_card.h"
#include "features/chat/presentation/widgets/fx/emoji_cell_delegate.h"
#include "features/chat/presentation/widgets/fx/emoji_effects_picker.h"
#include "features/chat/presentation/widgets/fx/emoji_grid_view.h"
#include "features/chat/presentation/widgets/fx/emoji_picker_tab.h"
#include "features/chat/presentation/widgets/fx/emoji_table.h"
#include "features/chat/presentation/widgets/fx/super_zorp_effects_tab.h"
#include "features/chat/presentation/widgets/timeline/quick_reaction_picker.h"
#include "support/chat_stack.h"
#include "support/screen_artifacts.h"
#include "support/screen_checks.h"
#include "support/stand_in_page.h"
#include "tulvane/tulvane_fonts.h"
#include "tulvane/tulvane_overlay.h"

#include <QLineEdit>
#include <QPainter>
#include <QPointer>
#include <QSet>
#include <QStandardItemModel>
#include <QStyleOptionViewItem>
#include <QTabBar>
#include <QTest>
#include <QToolButton>
#include <functional>

using namespace vesk;
using vesk::testing::ChatStack;
using vesk::testing::StandInPage;

namespace {

// Ana's window with the picker opened over a stand-in page; every chosen emoji is recorded.
struct PickerRig
{
    PickerRig()
    {
        window.resize(1280, 720);
        page->setGeometry(window.rect());
        window.show();
    }

    // Activates the window, then signs in and opens the chat through the stack. The `&&` means the
    // wait for an active window runs only when sign-in succeeds. Every test checks this before it
    // opens the picker.
    bool ready()
    {
        window.activateWindow();
        return stack.signInAndOpen() && QTest::qWaitForWindowActive(&window);
    }

    // Shows the picker over the window, wired to the stack's cubit and to a callback that appends
    // each chosen emoji to `chosen`. The event pass lets the show settle before a test reads
    // geometry or focus. Each call replaces `picker` with the newest one.
    EmojiEffectsPicker *open()
    {
        picker = EmojiEffectsPicker::show(&window, stack.cubit,
                                          [this](const QString &emoji) { chosen << emoji; });
        QCoreApplication::processEvents();
        return picker;
    }

    // Treats the picker as open while the window's overlay holds any layer at all. The
    // `const_cast` is there because `of()` takes a non-const widget.
    bool isOpen() const
    {
        return !tulvane::TulvaneOverlay::of(const_cast<QWidget *>(&window)).layers().isEmpty();
    }

    // Scrolls first so the row's cell lies inside the viewport, then clicks the centre of
    // `cellRect(row)`, which is taken in viewport coordinates.
    void clickCell(EmojiGridView *grid, int row)
    {
        grid->scrollTo(grid->model()->index(row, 0));
        QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, grid->cellRect(row).center());
    }

    // Members are built in declaration order and destroyed in reverse, so the window, which owns
    // the page as its child, goes away before the stack.
    ChatStack stack;
    QWidget window;
    StandInPage *page = new StandInPage(&window);
    // A `QPointer` reads null once the picker is deleted, instead of dangling after it closes.
    QPointer<EmojiEffectsPicker> picker;
    QStringList chosen;
};

} // namespace

class TestEmojiPicker : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void tableHasItsCategoriesInOrder();
    void opensAtTheBottomLeftCornerWithTheFilterFocused();
    void filterSwitchesBetweenCategoriesAndTheCombinedGrid();
    void sameEmojiFromTwoPagesIsTheSameText();
    void keyboardChoosesLikeAClick();
    void effectRowsFollowTheWorkspaceAndSendTheNudge();
    void closesByEscBarrierAndButtonAndReopensFresh();
    void screenshots();
    void emojiComeOutInColour_data();
    void emojiComeOutInColour();
};

// Loads the app's fonts once, before any test builds widgets or asks `TulvaneFonts` for a font.
void TestEmojiPicker::initTestCase()
{
    tulvane::TulvaneFonts::load();
}

// Checks the six category names and their sizes in order. The sizes sum to 141, while the combined
// list below has 133, so eight entries repeat an emoji from an earlier category.
void TestEmojiPicker::tableHasItsCategoriesInOrder()
{
    QStringList names;
    QList<int> counts;
    for (const EmojiCategory &category : emojiCategories()) {
        names << category.name;
        counts << int(category.emojis.size());
    }
    QCOMPARE(names,
             (QStringList {QStringLiteral("🔥 Populares"), QStringLiteral("🐶 Pets"),
                           QStringLiteral("😀 Expressões"), QStringLiteral("💻 Tech & Dev"),
                           QStringLiteral("✌️ Gestos"), QStringLiteral("✨ Símbolos")}));
    QCOMPARE(counts, (QList<int> {16, 16, 31, 24, 24, 30}));

    // The combined list: 133 distinct emojis, each at its first place.
    const QStringList &all = combinedEmojis();
    QCOMPARE(all.size(), 133);
    // A set as large as the list proves the combined list has no duplicates.
    QCOMPARE(QSet<QString>(all.begin(), all.end()).size(), 133);
    QCOMPARE(all.first(), QStringLiteral("👍"));
    // Index 16 holds the first emoji after the sixteen distinct ones from the first category.
    QCOMPARE(all.at(16), QStringLiteral("🐕"));
    QCOMPARE(all.last(), QStringLiteral("⚪"));
    // Walks the categories in order and advances `position` only when an emoji's first index in
    // the combined list equals it. For example, 👍 at index 0 in the first category moves
    // `position` to 1. A later 👍 in Gestos still has index 0, so it is skipped. Ending at 133
    // proves the combined list is exactly the first occurrences, in category order.
    int position = 0;
    for (const EmojiCategory &category : emojiCategories()) {
        for (const QString &emoji : category.emojis) {
            if (all.indexOf(emoji) == position)
                ++position;
        }
    }
    QCOMPARE(position, 133);

    // The variation selector stays in the text passed on.
    const QChar selector(0xFE0F);
    for (const QString &emoji :
         {QStringLiteral("❤️"), QStringLiteral("🖥️"), QStringLiteral("⌨️"),
          QStringLiteral("🖱️"), QStringLiteral("🛠️"), QStringLiteral("⚙️"),
          QStringLiteral("🖐️"), QStringLiteral("☝️"), QStringLiteral("❣️")}) {
        // Each listed emoji must end with the selector and also appear, selector included, in the
        // combined list, so the table never drops it.
        QVERIFY2(emoji.endsWith(selector), qPrintable(emoji));
        QVERIFY2(all.contains(emoji), qPrintable(emoji));
    }
    // The Gestos category name keeps the selector after its leading ✌️ too.
    QVERIFY(emojiCategories().at(4).name.startsWith(QStringLiteral("✌️")));
}

void TestEmojiPicker::opensAtTheBottomLeftCornerWithTheFilterFocused()
{
    PickerRig rig;
    QVERIFY(rig.ready());
    EmojiEffectsPicker *picker = rig.open();
    QVERIFY(rig.isOpen());
    // The picker has a fixed 380 by 460 size.
    QCOMPARE(picker->size(), QSize(380, 460));
    // Maps the picker's origin into window coordinates to get its rectangle within the window.
    const QRect placed(picker->mapTo(&rig.window, QPoint(0, 0)), picker->size());
    QCOMPARE(placed.left(), 60);
    // `bottom()` is the last pixel row, so adding 1 gives the bottom edge. In a 720-high window
    // the edge sits at 640 and the top at 180.
    QCOMPARE(rig.window.height() - (placed.bottom() + 1), 80);
    // Right after opening, the filter field holds the keyboard focus.
    QCOMPARE(QApplication::focusWidget(), picker->emojiTab()->filterField());
    QCOMPARE(picker->mainTabs()->currentIndex(), 0);
    QCOMPARE(picker->mainTabs()->tabText(0), QStringLiteral("😊 Emojis"));
    QCOMPARE(picker->mainTabs()->tabText(1), QStringLiteral("✨ Efeitos"));
    QCOMPARE(picker->emojiTab()->filterField()->placeholderText(), QStringLiteral("Filtrar emoji..."));

    // The window keeps the corner placement when it is resized.
    rig.window.resize(1000, 640);
    // The event pass lets the resize reach the overlay, which must re-place the picker. At 640
    // high its bottom edge moves to 560.
    QCoreApplication::processEvents();
    const QRect moved(picker->mapTo(&rig.window, QPoint(0, 0)), picker->size());
    QCOMPARE(moved.left(), 60);
    QCOMPARE(rig.window.height() - (moved.bottom() + 1), 80);
}

void TestEmojiPicker::filterSwitchesBetweenCategoriesAndTheCombinedGrid()
{
    PickerRig rig;
    QVERIFY(rig.ready());
    EmojiPickerTab *tab = rig.open()->emojiTab();
    // A fresh picker starts on the per-category view with the first category chosen.
    QVERIFY(!tab->showsCombined());
    QCOMPARE(tab->selectedCategory(), 0);
    // Choosing bar index 3 must show exactly that category's emojis.
    tab->categoryBar()->setCurrentIndex(3);
    QCOMPARE(tab->visibleGrid()->emojis(), emojiCategories().at(3).emojis);

    // Whitespace-only text, here three spaces, counts as no filter, so the categories stay.
    QTest::keyClicks(tab->filterField(), QStringLiteral("   "));
    QVERIFY(!tab->showsCombined());
    QVERIFY(tab->categoryBar()->isVisible());

    tab->filterField()->clear();
    // Any real text switches to the combined grid and hides the category bar. As asserted, the
    // grid then lists the whole combined list even for "gato".
    QTest::keyClicks(tab->filterField(), QStringLiteral("gato"));
    QVERIFY(tab->showsCombined());
    QVERIFY(!tab->categoryBar()->isVisible());
    QCOMPARE(tab->visibleGrid()->emojis(), combinedEmojis());

    // Clearing the filter brings the category view back on the category chosen before filtering.
    tab->filterField()->clear();
    QVERIFY(!tab->showsCombined());
    QVERIFY(tab->categoryBar()->isVisible());
    QCOMPARE(tab->selectedCategory(), 3);
}

void TestEmojiPicker::sameEmojiFromTwoPagesIsTheSameText()
{
    PickerRig rig;
    QVERIFY(rig.ready());
    // Opens a new picker on each pass, because a click closes it: first Gestos, then Populares,
    // clicking 👍 in each.
    for (const int category : {4, 0}) {
        EmojiPickerTab *tab = rig.open()->emojiTab();
        tab->categoryBar()->setCurrentIndex(category);
        const int row = int(tab->visibleGrid()->emojis().indexOf(QStringLiteral("👍")));
        QVERIFY(row >= 0);
        rig.clickCell(tab->visibleGrid(), row);
        QVERIFY(!rig.isOpen());
    }
    // Both clicks must pass on the identical text, and choosing an emoji sends no nudge.
    QCOMPARE(rig.chosen, (QStringList {QStringLiteral("👍"), QStringLiteral("👍")}));
    QVERIFY(rig.stack.sent(QStringLiteral("chat_nudge")).isEmpty());
}

void TestEmojiPicker::keyboardChoosesLikeAClick()
{
    PickerRig rig;
    QVERIFY(rig.ready());
    EmojiPickerTab *tab = rig.open()->emojiTab();
    // Tab from the filter goes on into the category bar, then the grid.
    EmojiGridView *grid = tab->visibleGrid();
    // Puts the focus straight on the grid with a Tab reason, starting from cell 0.
    grid->setFocus(Qt::TabFocusReason);
    grid->setCurrentIndex(grid->model()->index(0, 0));
    // Right, Right, Down, Return lands on index 9. That is 2 plus one row down, so the asserted
    // index implies seven cells per row in the first category.
    QTest::keyClick(grid, Qt::Key_Right);
    QTest::keyClick(grid, Qt::Key_Right);
    QTest::keyClick(grid, Qt::Key_Down);
    QTest::keyClick(grid, Qt::Key_Return);
    QCOMPARE(rig.chosen, QStringList {emojiCategories().first().emojis.at(9)});
    QVERIFY(!rig.isOpen());

    // On the effects page the cards take the focus and Space picks one.
    EmojiEffectsPicker *picker = rig.open();
    picker->mainTabs()->setCurrentIndex(1);
    EffectCard *first = picker->effectsTab()->cards().first();
    // Cards take both Tab and click focus and carry a tooltip.
    QCOMPARE(first->focusPolicy(), Qt::StrongFocus);
    QVERIFY(!first->toolTip().isEmpty());
    first->setFocus(Qt::TabFocusReason);
    // Space activates the focused card like a click. The nudge goes out asynchronously, so the
    // test waits up to 5000 ms before reading its payload kind.
    QTest::keyClick(first, Qt::Key_Space);
    QVERIFY(!rig.isOpen());
    QVERIFY(QTest::qWaitFor([&] { return !rig.stack.sent(QStringLiteral("chat_nudge")).isEmpty(); }, 5000));
    QCOMPARE(rig.stack.lastPayload(QStringLiteral("chat_nudge")).value(QLatin1String("kind")).toString(),
             QStringLiteral("shake"));
}

void TestEmojiPicker::effectRowsFollowTheWorkspaceAndSendTheNudge()
{
    PickerRig rig;
    QVERIFY(rig.ready());
    EmojiEffectsPicker *picker = rig.open();
    picker->mainTabs()->setCurrentIndex(1);
    // Collects the card types in shown order for the shared workspace.
    QList<ZorpEffectType> types;
    for (EffectCard *card : picker->effectsTab()->cards())
        types << card->type();
    QCOMPARE(types,
             (QList<ZorpEffectType> {ZorpEffectType::shake, ZorpEffectType::melt, ZorpEffectType::bugSwarm,
                                     ZorpEffectType::wolfPack, ZorpEffectType::bite}));
    // The melt card: sent to the open channel with its wire kind, then the picker closes.
    QTest::mouseClick(picker->effectsTab()->cards().at(1), Qt::LeftButton);
    QVERIFY(!rig.isOpen());
    QVERIFY(rig.chosen.isEmpty());
    QCOMPARE(rig.stack.state().activeEffect, std::optional<ZorpEffectType>(ZorpEffectType::melt));
    QVERIFY(QTest::qWaitFor([&] { return !rig.stack.sent(QStringLiteral("chat_nudge")).isEmpty(); }, 5000));
    QCOMPARE(rig.stack.lastPayload(QStringLiteral("chat_nudge")).value(QLatin1String("kind")).toString(),
             QStringLiteral("melt"));

    // In the personal workspace there is no war room.
    rig.stack.cubit.selectWorkspace(ChatState::kPersonalWorkspaceId);
    QVERIFY(rig.stack.state().isCurrentWorkspacePersonal());
    picker = rig.open();
    QCOMPARE(picker->effectsTab()->cards().size(), 4);
    for (EffectCard *card : picker->effectsTab()->cards())
        QVERIFY(card->type() != ZorpEffectType::wolfPack);
}

void TestEmojiPicker::closesByEscBarrierAndButtonAndReopensFresh()
{
    PickerRig rig;
    QVERIFY(rig.ready());
    // Opens a picker and dirties its state: filter text "x", category 2 and the effects tab. It
    // returns the picker so the close button can be found.
    const auto dirty = [&] {
        EmojiEffectsPicker *picker = rig.open();
        QTest::keyClicks(picker->emojiTab()->filterField(), QStringLiteral("x"));
        picker->emojiTab()->categoryBar()->setCurrentIndex(2);
        picker->mainTabs()->setCurrentIndex(1);
        return picker;
    };

    dirty();
    // Esc goes to whatever has the focus inside the picker's layer.
    tulvane::TulvaneModalLayer *open = tulvane::TulvaneOverlay::of(&rig.window).topLayer();
    QWidget *focused = QApplication::focusWidget();
    // Sends Esc to the focused widget when it lies inside the top layer, otherwise to the layer
    // itself.
    QTest::keyClick(focused && open->isAncestorOf(focused) ? focused : static_cast<QWidget *>(open),
                    Qt::Key_Escape);
    QVERIFY(!rig.isOpen());

    dirty();
    tulvane::TulvaneModalLayer *layer = tulvane::TulvaneOverlay::of(&rig.window).topLayer();
    // The point (900, 100) is on the layer but outside the picker, which spans x 60 to 440.
    QTest::mouseClick(layer, Qt::LeftButton, {}, QPoint(900, 100));
    QVERIFY(!rig.isOpen());

    EmojiEffectsPicker *picker = dirty();
    // The close button is found by its object name.
    QTest::mouseClick(picker->findChild<QToolButton *>(QStringLiteral("pickerClose")), Qt::LeftButton);
    QVERIFY(!rig.isOpen());
    // None of the three closes passed an emoji on.
    QVERIFY(rig.chosen.isEmpty());

    // After each close, a reopened picker is back on the emoji tab, the first category, an empty
    // filter and the category view.
    picker = rig.open();
    QCOMPARE(picker->mainTabs()->currentIndex(), 0);
    QCOMPARE(picker->emojiTab()->selectedCategory(), 0);
    QVERIFY(picker->emojiTab()->filterField()->text().isEmpty());
    QVERIFY(!picker->emojiTab()->showsCombined());
    // The page below took none of the clicks.
    QCOMPARE(rig.page->clicks(), 0);
}

void TestEmojiPicker::screenshots()
{
    PickerRig rig;
    QVERIFY(rig.ready());
    EmojiEffectsPicker *picker = rig.open();
    // Each picture shows the picker whole, on the page its name says.
    const QRect shown(picker->mapTo(&rig.window, QPoint(0, 0)), picker->size());
    // The whole picker lies inside the window, so each screenshot shows it entirely.
    QVERIFY(rig.window.rect().contains(shown));
    QCOMPARE(picker->mainTabs()->currentIndex(), 0);
    // Only the emoji page is visible before the first picture.
    QVERIFY(picker->emojiTab()->isVisible() && !picker->effectsTab()->isVisible());
    // `saveScreenshot` returns the saved file path. An empty path fails the test.
    const QString emojis
        = testsupport::ScreenArtifacts::saveScreenshot(&rig.window, QStringLiteral("picker_emojis"));
    QVERIFY(!emojis.isEmpty());
    picker->mainTabs()->setCurrentIndex(1);
    // The event pass repaints the window after the tab switch, before the second picture.
    QCoreApplication::processEvents();
    QVERIFY(picker->effectsTab()->isVisible() && !picker->emojiTab()->isVisible());
    const QString effects
        = testsupport::ScreenArtifacts::saveScreenshot(&rig.window, QStringLiteral("picker_effects"));
    QVERIFY(!effects.isEmpty());
    // The two pages differ where the picker stands, and nowhere else.
    const QImage first(emojis);
    const QImage second(effects);
    QCOMPARE(first.size(), second.size());
    // The picture may be larger than the window in logical pixels. A 2560-wide picture of the
    // 1280-wide window gives scale 2, which doubles the picker's rectangle.
    const qreal scale = qreal(first.width()) / rig.window.width();
    const QRect inPicture = QRectF(QPointF(shown.topLeft()) * scale, QSizeF(shown.size()) * scale).toRect();
    // The picker area must differ between the two pages.
    QVERIFY(first.copy(inPicture) != second.copy(inPicture));
    // Both copies are blacked out, then redrawn clipped to everything but the picker area, so the
    // equality below compares only the pixels outside it.
    QImage firstOutside = first;
    QImage secondOutside = second;
    firstOutside.fill(Qt::black);
    secondOutside.fill(Qt::black);
    {
        QPainter a(&firstOutside);
        a.setClipRegion(QRegion(firstOutside.rect()).subtracted(inPicture));
        a.drawImage(0, 0, first);
        QPainter b(&secondOutside);
        b.setClipRegion(QRegion(secondOutside.rect()).subtracted(inPicture));
        b.drawImage(0, 0, second);
    }
    QVERIFY(firstOutside == secondOutside);
}

void TestEmojiPicker::emojiComeOutInColour_data()
{
    // Emoji a plain font also has (drawn white by it), and ones only the emoji font has.
    QTest::addColumn<QString>("place");
    QTest::addColumn<QString>("emoji");
    // Five emojis drawn by the picker's delegate, then one row for each quick reaction button,
    // each row tagged with its place and emoji.
    for (const QString &emoji : {QStringLiteral("❤️"), QStringLiteral("☀️"), QStringLiteral("✔️"),
                                 QStringLiteral("😀"), QStringLiteral("👨‍👩‍👧")})
        QTest::addRow("picker cell %s", qPrintable(emoji)) << QStringLiteral("picker cell") << emoji;
    for (const QString &emoji : QuickReactionPicker::reactions())
        QTest::addRow("quick reaction %s", qPrintable(emoji)) << QStringLiteral("quick reaction") << emoji;
}

namespace {

// The cell as the picker's delegate paints it.
QImage paintedCell(const QString &emoji)
{
    // Gives the delegate a one-item model and an option whose rect covers a 44 by 44 black image,
    // then paints index 0 into it.
    QStandardItemModel model;
    model.appendRow(new QStandardItem(emoji));
    EmojiCellDelegate delegate;
    QImage drawn(44, 44, QImage::Format_ARGB32_Premultiplied);
    drawn.fill(Qt::black);
    QPainter painter(&drawn);
    QStyleOptionViewItem option;
    option.rect = drawn.rect();
    delegate.paint(&painter, option, model.index(0, 0));
    return drawn;
}

// A glyph from the colour font keeps its own colours whatever the pen; a plain glyph takes the pen's.
bool drawnInColour(const std::function<QImage(const QColor &pen)> &draw)
{
    // Draws once with a white pen and once with a red one. Two identical, non-null results mean
    // the glyph ignored the pen.
    const QImage white = draw(Qt::white);
    return !white.isNull() && white == draw(Qt::red) && white != QImage(white.size(), white.format());
}

} // namespace

void TestEmojiPicker::emojiComeOutInColour()
{
    QFETCH(QString, place);
    QFETCH(QString, emoji);
    // Draws the emoji white on black, centred, with the plain Inter and DejaVu Sans families at
    // size 22. The delegate's painted cell must not match that image.
    if (place == QLatin1String("picker cell")) {
        // The delegate sets its own white pen: its cell must not be the plain fonts' white glyph.
        QImage plain(44, 44, QImage::Format_ARGB32_Premultiplied);
        plain.fill(Qt::black);
        QPainter painter(&plain);
        QFont inter = tulvane::TulvaneFonts::font(22);
        inter.setFamilies({QStringLiteral("Inter"), QStringLiteral("DejaVu Sans")});
        painter.setFont(inter);
        painter.setPen(Qt::white);
        painter.drawText(plain.rect(), Qt::AlignCenter, emoji);
        painter.end();
        // Not the plain font's white outline.
        QVERIFY2(paintedCell(emoji) != plain, qPrintable(emoji));
        // Returns early so only the quick-reaction rows go on to the button check.
        return;
    }
    QWidget host;
    host.resize(400, 100);
    // Shows a quick reaction picker at (10, 10) inside a 400 by 100 host, with empty remaining
    // arguments.
    auto *picker = QuickReactionPicker::show(&host, QPoint(10, 10), {}, {});
    QToolButton *button = nullptr;
    // Finds the button whose text equals the row's emoji. If several match, the last one wins.
    for (QToolButton *each : picker->findChildren<QToolButton *>()) {
        if (each->text() == emoji)
            button = each;
    }
    QVERIFY(button);
    // The button draws its text in its palette's colour: a plain glyph would follow it.
    const auto grabbed = [button](const QColor &pen) {
        QPalette palette = button->palette();
        palette.setColor(QPalette::ButtonText, pen);
        button->setPalette(palette);
        return button->grab().toImage();
    };
    QVERIFY2(drawnInColour(grabbed), qPrintable(emoji));
    // Closes the quick picker before the host goes out of scope.
    picker->close();
}

// Builds the test runner's `main` for this class.
QTEST_MAIN(TestEmojiPicker)
#include "tst_emoji_picker.moc"
