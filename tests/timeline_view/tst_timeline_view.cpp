// Guards the message list as a user meets it against the chat fake: following new messages, staying at
// the end when a picture lands, live rows laid out as a reopened list lays them out, the spinner and
// first jump, highlights, the hover bar (gone with a deleted message), swipe to reply, reactions, the
// text selection (drag, keys, words, copy), the message menu, the delete confirmation, the edit dialog's keys
// and the action-error notices.

#include "features/chat/presentation/widgets/timeline/channel_message_list.h"
#include "features/chat/presentation/widgets/timeline/edit_message_dialog.h"
#include "features/chat/presentation/widgets/timeline/hover_action_bar.h"
#include "features/chat/presentation/widgets/timeline/message_action_error_listener.h"
#include "features/chat/presentation/widgets/timeline/message_context_menu.h"
#include "features/chat/presentation/widgets/timeline/message_list_view.h"
#include "features/chat/presentation/widgets/timeline/message_row_controller.h"
#include "features/chat/presentation/widgets/timeline/quick_reaction_picker.h"
#include "support/chat_test_support.h"
#include "support/screen_artifacts.h"
#include "timeline_support/timeline_stack.h"
#include "tulvane/tulvane_overlay.h"
#include "tulvane/tulvane_snackbar_host.h"
#include "tulvane/tulvane_theme.h"

#include <QApplication>
#include <QClipboard>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QScrollBar>
#include <QTest>
#include <QTextLayout>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>

using namespace vesk;
using vesk::testing::bia;
using vesk::testing::frame;
using vesk::testing::geral;
using vesk::testing::TimelineStack;
using vesk::testing::visiblePicker;

// Lets QTest data columns hold lists of menu entries, as menuEntriesPerCase_data needs.
Q_DECLARE_METATYPE(QList<vesk::MessageContextMenu::Entry>)

namespace {

// Owns a stack and a message list over the stack's cubit. The list is declared after the stack, so
// it is destroyed first and never outlives the cubit it watches.
struct Screen
{
    explicit Screen(ChannelMessageList::Options options = {}, TimelineServices services = {})
    {
        // The theme is installed before the list is built, so the list is built with it.
        tulvane::TulvaneTheme::install();
        if (!services.clock)
            services.clock = [this] { return now; };
        // The server URL is always taken from the stack, even when the caller passes other
        // services.
        services.chatServer = stack.serverUrl();
        list = std::make_unique<ChannelMessageList>(stack.cubit, std::move(options), std::move(services));
        list->resize(720, 560);
    }
    bool show()
    {
        list->show();
        list->activateWindow();
        // Returns false when the window does not become active within QTest's default timeout.
        return QTest::qWaitForWindowActive(list.get());
    }
    // Signed in, the list shown and `count` history messages in it.
    bool openWith(int count)
    {
        // Sign-in comes before showing, so the list opens on the selected channel.
        if (!stack.signInAndOpen() || !show())
            return false;
        // Each history message gets an id such as "h0" or "h1", which tests then look up by row.
        stack.deliverHistory(count);
        return stack.waitCount(count);
    }
    MessageListView *view() const { return list->view(); }
    // The row in the filtered model, which is the row index the view uses.
    int row(const QString &id) const { return list->filtered()->rowOf(id); }
    QPoint bubblePoint(const QString &id, int dx = 5)
    {
        const int r = row(id);
        const RowLayout &layout = view()->layoutFor(r);
        // A point `dx` pixels inside the bubble's left edge, at its vertical centre, in viewport
        // coordinates. Small offsets stay in the padding off the text; tests pass 20 to hover and
        // 5 or 6 to press beside the text.
        return view()->toViewport(r, QPoint(layout.bubble.left() + dx, layout.bubble.center().y()));
    }
    // Setting the bar's value stands in for the user dragging the scroll bar.
    void scrollTo(int value) { view()->verticalScrollBar()->setValue(value); }

    QDateTime now = QDateTime::currentDateTime();
    TimelineStack stack;
    std::unique_ptr<ChannelMessageList> list;
};

MessageEntity sample(MessageType type, bool mine, const QString &content, const QDateTime &at)
{
    MessageEntity m;
    // Every sample has the id "s1"; only the menu entries are checked with it.
    m.id = QStringLiteral("s1");
    m.type = type;
    m.isMine = mine;
    m.content = content;
    m.timestamp = at;
    return m;
}

// Three drawn lines at the list's width: wrapped, and written.
const QString kWrapped = QStringLiteral(
    "A reunião de hoje foi longa mas valeu a pena, decidimos a ordem das entregas e quem cuida de cada "
    "parte, a lista ficou longa aqui e o resto fica para amanhã cedo com todo mundo");
// kWrapped breaks only by width; kWritten breaks at its newlines. Both tests check that each draws
// three lines at the list's width.
const QString kWritten
    = QStringLiteral("Bom dia, pessoal!\nO deploy de ontem saiu às nove\nQualquer coisa me chamem");

// Where a row draws its text, in the list's viewport.
struct DrawnText
{
    // The view the row is drawn in; toViewport on it maps row coordinates into the viewport.
    MessageListView *view = nullptr;
    int row = -1;
    // The row's text layout and its origin within the row.
    TextBlock block;

    // Line positions come from the layout, in layout coordinates; block.origin shifts them into
    // the row.
    QTextLine line(int i) const { return block.layout->lineAt(i); }
    int lineCount() const { return block.layout->lineCount(); }
    QString text() const { return block.layout->text(); }
    // The line holding `position`.
    int lineOf(int position) const { return block.layout->lineForTextPosition(position).lineNumber(); }
    // The gap before `position`, half way down its line.
    QPoint at(int position) const
    {
        // cursorToX gives the x of the gap before `position`; adding half the line's height puts
        // the point mid-line, away from the lines above and below.
        const QTextLine l = line(lineOf(position));
        const QPointF inRow = block.origin + QPointF(l.cursorToX(position), l.y() + l.height() / 2);
        return view->toViewport(row, inRow.toPoint());
    }
    // The box line `i` is drawn in, across the bubble, in the pixels of a grab `scale` times finer.
    QRect band(int i, qreal scale = 1) const
    {
        // The band spans the bubble's full width, not just the glyphs, so highlight that spills
        // past the text still falls in it.
        const QTextLine l = line(i);
        const QRect bubble = view->layoutFor(row).bubble;
        const QRectF inRow(bubble.left(), block.origin.y() + l.y(), bubble.width(), l.height());
        const QRectF shown = inRow.translated(view->toViewport(row, QPoint(0, 0)));
        // With scale 2, a 300 x 20 box at (10, 40) becomes 600 x 40 at (20, 80); toAlignedRect
        // rounds outward to whole pixels.
        return QRectF(shown.topLeft() * scale, shown.size() * scale).toAlignedRect();
    }
    // The words drawn on lines `first` to `last`, as written.
    QString words(int first, int last) const
    {
        const int start = line(first).textStart();
        const int end = line(last).textStart() + line(last).textLength();
        // trimmed() drops the space or break where a wrapped line ends, and line separators in the
        // layout text become "\n", matching what the view copies.
        return text().mid(start, end - start).trimmed().replace(QChar::LineSeparator, QLatin1Char('\n'));
    }
};

DrawnText drawnText(MessageListView *view, int row)
{
    // The text block is taken from the row's current layout; it is valid only while that layout
    // stays unchanged.
    return {view, row, view->layoutFor(row).text};
}

// The pixels of `area` that differ between two grabs.
QList<QPoint> changedPixels(const QImage &before, const QImage &after, const QRect &area)
{
    // Both grabs must cover `area`; every pixel is compared, so a bubble-sized area costs width
    // times height reads.
    QList<QPoint> changed;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            if (before.pixel(x, y) != after.pixel(x, y))
                changed.append(QPoint(x, y));
    return changed;
}

// The first and last columns of `band` holding ink: pixels far from the colour at its left edge.
std::pair<int, int> inkColumns(const QImage &image, const QRect &band)
{
    // The background level is the grey at the band's left edge, middle row.
    const int ground = qGray(image.pixel(band.left(), band.center().y()));
    int first = -1;
    int last = -1;
    for (int x = band.left(); x <= band.right(); ++x) {
        for (int y = band.top(); y <= band.bottom(); ++y) {
            // A difference of more than 60 grey levels counts as ink; each column stops at its
            // first inked pixel, so a column is counted once.
            if (qAbs(qGray(image.pixel(x, y)) - ground) > 60) {
                first = first < 0 ? x : first;
                last = x;
                break;
            }
        }
    }
    // Both values stay -1 when the band holds no ink.
    return {first, last};
}

// Empty when the highlight lies on the glyphs of the drawn lines 0 to `last` and nowhere else in the
// bubble: each of those lines changed from where its ink starts to where it ends (the last one no
// further), and no pixel changed off them.
QString highlightFault(const DrawnText &drawn, const QImage &plain, const QImage &selected, int last)
{
    // Grabs are in device pixels, so every layout rectangle is multiplied by the device pixel
    // ratio before it is compared.
    const qreal scale = plain.devicePixelRatio();
    const RowLayout &layout = drawn.view->layoutFor(drawn.row);
    const QRect bubble(drawn.view->toViewport(drawn.row, layout.bubble.topLeft()) * scale,
                       layout.bubble.size() * scale);
    // Only pixels inside the bubble are compared, so changes elsewhere in the viewport are
    // ignored.
    const QList<QPoint> changed = changedPixels(plain, selected, bubble);
    if (changed.isEmpty())
        return QStringLiteral("nothing highlighted");
    for (const QPoint &p : changed) {
        int line = 0;
        // A device pixel of rounding above and below a line's box.
        while (line < drawn.lineCount() && !drawn.band(line, scale).adjusted(0, -1, 0, 1).contains(p))
            ++line;
        if (line > last)
            return QStringLiteral("(%1, %2) changed off the selected lines").arg(p.x()).arg(p.y());
    }
    for (int i = 0; i <= last; ++i) {
        // Inside the bubble's padding, off its rounded edge.
        const int edge = qRound(6 * scale);
        const QRect band = drawn.band(i, scale).adjusted(edge, 0, -edge, 0);
        // Ink is measured on the unselected grab, so the highlight itself does not move the
        // bounds.
        const auto [inkLeft, inkRight] = inkColumns(plain, band);
        // left and right start crossed, so the first changed pixel in the band sets both; a band
        // with no change keeps left above inkLeft and fails.
        int left = band.right();
        int right = band.left();
        int covered = 0;
        for (const QPoint &p : changed) {
            if (!band.contains(p))
                continue;
            left = std::min(left, p.x());
            right = std::max(right, p.x());
            // Counts changed pixels that fall between the first and last inked columns.
            covered += p.x() >= inkLeft && p.x() <= inkRight;
        }
        // The selection runs on past a line that is not its last: over the space or break ending it.
        const int slack = qRound((i < last ? 8 : 3) * scale);
        // With ink from 40 to 300 at scale 1, a line before the last passes only if its highlight
        // starts between 37 and 40 and ends between 299 and 308.
        if (left > inkLeft || left < inkLeft - 3 * scale || right < inkRight - scale
            || right > inkRight + slack)
            return QStringLiteral("line %1 highlighted from %2 to %3, its ink from %4 to %5")
                .arg(i)
                .arg(left)
                .arg(right)
                .arg(inkLeft)
                .arg(inkRight);
        // At least 90% of the ink box must change: ink 261 columns wide in a band 20 high needs
        // 261 × 20 × 9 / 10 = 4698 pixels.
        if (covered < (inkRight - inkLeft + 1) * band.height() * 9 / 10)
            return QStringLiteral("line %1: %2 of its glyphs' pixels highlighted").arg(i).arg(covered);
    }
    return {};
}

// Bia's `content` shown in a list at rest; false when it did not arrive.
bool showIncoming(Screen &screen, const QString &content)
{
    if (!screen.stack.signInAndOpen() || !screen.show())
        return false;
    // The message id is "t1"; the text tests find its row by that id.
    screen.stack.incoming(QStringLiteral("t1"), content);
    if (!screen.stack.waitCount(1))
        return false;
    // Waits up to 10 seconds for the scroll to settle, so the geometry read next is final.
    return QTest::qWaitFor([&] { return !screen.view()->isScrollAnimating(); }, 10000);
}

int noticeCount(QWidget *window)
{
    tulvane::TulvaneSnackbarHost *host = tulvane::TulvaneOverlay::of(window).snackbars();
    // The shown notice plus those queued behind it.
    return (host->current() ? 1 : 0) + int(host->pending().size());
}

} // namespace

class TestTimelineView : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void followsNewMessagesOnlyNearTheEnd()
    {
        Screen screen;
        // Sixty history messages make the content tall enough for the checks below.
        QVERIFY(screen.openWith(60));
        QTRY_VERIFY(screen.view()->isAtBottom());
        // More than 2000 pixels of scroll keep position 100 far from the end.
        QVERIFY(screen.view()->maxScroll() > 2000);
        // Every height exact, so no later refinement moves the rows under the checks below.
        screen.view()->refineAll();
        QVERIFY(screen.view()->isAtBottom());

        // Within 350 px of the end: the list follows.
        screen.scrollTo(screen.view()->maxScroll() - 200);
        screen.stack.incoming(QStringLiteral("n1"), QStringLiteral("perto do fim"));
        QVERIFY(screen.stack.waitCount(61));
        QTRY_VERIFY(screen.view()->isAtBottom());

        // Far up: the view stays where the user left it.
        screen.scrollTo(100);
        screen.stack.incoming(QStringLiteral("n2"), QStringLiteral("longe"));
        QVERIFY(screen.stack.waitCount(62));
        QVERIFY(!screen.view()->isScrollAnimating());
        // Exactly the same value: the new row, added below, does not shift what the user is
        // reading.
        QCOMPARE(screen.view()->scrollValue(), 100);

        // The user scrolling by the bar during an animation to the end stops it where they put it.
        screen.view()->animateToBottom(true);
        QVERIFY(screen.view()->isScrollAnimating());
        screen.scrollTo(300);
        QVERIFY(!screen.view()->isScrollAnimating());
        QCOMPARE(screen.view()->scrollValue(), 300);

        // An own message always brings the end.
        const QString own = screen.stack.postOwn(QStringLiteral("minha"));
        QVERIFY(!own.isEmpty());
        QTRY_VERIFY(screen.view()->isAtBottom());

        // A deletion for everyone keeps the count and never scrolls.
        screen.scrollTo(100);
        screen.stack.cubit.deleteMessageForEveryone(own);
        QTRY_VERIFY(screen.stack.state().currentMessages().last().isDeletedForEveryone);
        QVERIFY(!screen.view()->isScrollAnimating());
        // The deleted message stays as a row, so the count and the position hold.
        QCOMPARE(screen.view()->scrollValue(), 100);
    }

    void glidesToANewMessage_data()
    {
        // How far above the end the view rests (0: at the end) and whose the new message is.
        QTest::addColumn<int>("above");
        QTest::addColumn<bool>("own");
        QTest::newRow("at the end, from Bia") << 0 << false;
        QTest::newRow("at the end, own") << 0 << true;
        QTest::newRow("near the end, from Bia") << 200 << false;
        QTest::newRow("far up, own") << 1500 << true;
    }
    void glidesToANewMessage()
    {
        // Each row rests `above` pixels from the end before a new message arrives; own messages
        // must glide there from any distance.
        QFETCH(int, above);
        QFETCH(bool, own);
        Screen screen;
        QVERIFY(screen.openWith(60));
        QTRY_VERIFY(screen.view()->isAtBottom());
        screen.view()->refineAll();
        // A glide still running from opening would move the view after the start position is
        // taken.
        QTRY_VERIFY(!screen.view()->isScrollAnimating());
        // With above 0 the view sits at the old end; the new row then extends the range.
        screen.scrollTo(screen.view()->maxScroll() - above);
        const int start = screen.view()->scrollValue();
        // Every value the scroll bar takes on the way is recorded.
        QList<int> seen;
        connect(screen.view()->verticalScrollBar(), &QScrollBar::valueChanged, this,
                [&seen](int value) { seen.append(value); });

        if (own)
            QVERIFY(!screen.stack.postOwn(QStringLiteral("a caminho")).isEmpty());
        else
            screen.stack.incoming(QStringLiteral("n1"), QStringLiteral("a caminho"));
        // Sixty history messages plus the new one.
        QVERIFY(screen.stack.waitCount(61));
        QVERIFY(QTest::qWaitFor([&] { return !screen.view()->isScrollAnimating(); }, 5000));
        const int end = screen.view()->maxScroll();
        QCOMPARE(screen.view()->scrollValue(), end);
        // Through the positions between, not in one step.
        QStringList path;
        for (const int value : seen)
            path << QString::number(value);
        // At least one recorded value lies strictly between the start and the new end; a single
        // jump would record only the end.
        QVERIFY2(
            std::any_of(seen.cbegin(), seen.cend(), [&](int v) { return v > start && v < end; }),
            qPrintable(QStringLiteral("from %1 to %2 through: %3").arg(start).arg(end).arg(path.join(u' '))));
    }

    void staysAtTheEndWhenAPictureLands_data()
    {
        // Whether the picture of the new row lands while the list still glides to that row, or once it
        // rests at the end.
        QTest::addColumn<bool>("duringGlide");
        QTest::newRow("during the glide") << true;
        QTest::newRow("after the glide") << false;
    }
    void staysAtTheEndWhenAPictureLands()
    {
        QFETCH(bool, duringGlide);
        // Holds the list's image callback until the test releases it, so the test decides when the
        // picture lands.
        std::function<void(std::optional<QImage>)> pending;
        TimelineServices services;
        // The hook only stores the callback and fetches nothing.
        services.hooks.loadImage
            = [&pending](const QString &, QSize, QObject *, std::function<void(std::optional<QImage>)> done) {
                  pending = std::move(done);
              };
        Screen screen({}, services);
        QVERIFY(screen.openWith(30));
        screen.view()->refineAll();
        QTRY_VERIFY(!screen.view()->isScrollAnimating());
        QVERIFY(screen.view()->isAtBottom());
        // A 412 × 260 picture; the row's media height is later checked to be 260.
        QImage picture(412, 260, QImage::Format_RGB32);
        picture.fill(Qt::darkCyan);
        bool landed = false;
        const auto land = [&] {
            // Delivers once at most, and only after the list has asked for the image.
            if (landed || !pending)
                return;
            landed = true;
            pending(picture);
        };
        // On a step of the glide itself, so the picture lands before the glide ends however slow the
        // machine is.
        if (duringGlide)
            connect(screen.view()->verticalScrollBar(), &QScrollBar::valueChanged, this, [&] {
                if (screen.view()->isScrollAnimating())
                    land();
            });

        // The extra fields override "kind" with "image" and point at an upload on the fake server.
        screen.stack.incoming(
            QStringLiteral("foto"), QStringLiteral("praia.png"),
            {{QStringLiteral("kind"), QStringLiteral("image")},
             {QStringLiteral("attachment_name"), QStringLiteral("praia.png")},
             {QStringLiteral("attachment_url"),
              screen.stack.serverUrl().resolved(QUrl(QStringLiteral("/uploads/praia.png"))).toString()}});
        QVERIFY(screen.stack.waitCount(31));
        if (!duringGlide) {
            // Waits for the list's image request and for the glide to end before landing.
            QTRY_VERIFY(pending && !screen.view()->isScrollAnimating());
            land();
        }
        QTRY_VERIFY(landed);
        const int row = screen.row(QStringLiteral("foto"));
        // The row takes the picture's height, which grows the content under a list that must stay
        // at the end.
        QTRY_COMPARE(screen.view()->layoutFor(row).media.height(), 260);
        QTRY_VERIFY(!screen.view()->isScrollAnimating());
        QVERIFY(screen.view()->isAtBottom());
        // The bubble's lower edge and its time are on screen, not under the list's lower edge.
        const RowLayout &layout = screen.view()->layoutFor(row);
        const QRect shown = screen.view()->viewport()->rect();
        // Both the bubble's lower-left corner and its time must be inside the viewport.
        QVERIFY(shown.contains(screen.view()->toViewport(row, layout.bubble.bottomLeft())));
        QVERIFY(shown.contains(screen.view()->toViewport(row, layout.time.bottomRight())));
    }

    void liveRunLaysOutAsReopened_data()
    {
        // What happens to the window between the messages of the run.
        QTest::addColumn<QString>("between");
        QTest::newRow("nothing") << QString();
        QTest::newRow("resized") << QStringLiteral("resize");
        QTest::newRow("hidden_and_shown") << QStringLiteral("hide");
    }
    void liveRunLaysOutAsReopened()
    {
        QFETCH(QString, between);
        Screen screen;
        // Four history messages, h0 to h3.
        QVERIFY(screen.openWith(4));
        // Ana's message ends Bia's history run, so the live run starts with Bia's header.
        QVERIFY(!screen.stack.postOwn(QStringLiteral("pode mandar")).isEmpty());
        for (int i = 0; i < 5; ++i) {
            screen.stack.incoming(QStringLiteral("run%1").arg(i),
                                  QStringLiteral("parte %1 da sequência").arg(i));
            // Four history messages, one own and i + 1 from the run: 6 + i, so 6 up to 10.
            QVERIFY(screen.stack.waitCount(6 + i));
            QTRY_VERIFY(!screen.view()->isScrollAnimating());
            if (between == QLatin1String("resize")) {
                // Widths 560, 600, 640, 680 and 720 in turn, then back to the normal size.
                screen.list->resize(560 + 40 * i, 500);
                QTest::qWait(20);
                screen.list->resize(720, 560);
            } else if (between == QLatin1String("hide")) {
                screen.list->hide();
                QTest::qWait(20);
                QVERIFY(screen.show());
            }
        }
        QTRY_VERIFY(screen.view()->isAtBottom() && !screen.view()->isScrollAnimating());
        const QImage live = screen.view()->viewport()->grab().toImage();

        // A second list over the same cubit, clock and server, built after the run, stands for a
        // reopened conversation.
        TimelineServices services;
        services.clock = [&screen] { return screen.now; };
        services.chatServer = screen.stack.serverUrl();
        ChannelMessageList reopened(screen.stack.cubit, {}, services);
        // The same size, so rows wrap and stack alike in both lists.
        reopened.resize(screen.list->size());
        reopened.show();
        QVERIFY(QTest::qWaitForWindowExposed(&reopened));
        QTRY_VERIFY(reopened.view()->isAtBottom() && !reopened.view()->isScrollAnimating());
        const QImage again = reopened.view()->viewport()->grab().toImage();
        const QString name = QString::fromLatin1(QTest::currentDataTag());
        // Both grabs are kept as artifacts; an empty path means saving failed.
        QVERIFY(!testsupport::ScreenArtifacts::savePicture(QPixmap::fromImage(live), u"live_run_" + name)
                     .isEmpty());
        QVERIFY(!testsupport::ScreenArtifacts::savePicture(QPixmap::fromImage(again), u"reopened_run_" + name)
                     .isEmpty());

        // Row for row, from the newest up: the same height, place and pixels.
        MessageListView *a = screen.view();
        MessageListView *b = reopened.view();
        QCOMPARE(a->rowCount(), b->rowCount());
        // The newest six rows: the own message and the run of five, compared from the end so that
        // both lists line up at the bottom.
        for (int row = a->rowCount() - 1; row >= a->rowCount() - 6; --row) {
            QCOMPARE(a->rowHeight(row), b->rowHeight(row));
            // Tops are taken relative to each list's scroll position, so the rows are compared
            // where they show on screen.
            const int topA = a->rowTop(row) - a->scrollValue();
            const int topB = b->rowTop(row) - b->scrollValue();
            QCOMPARE(topA, topB);
            // A full-width strip at the row's place in the live grab, compared pixel for pixel
            // with the same strip of the reopened one.
            const QRect rect(0, topA, live.width(), a->rowHeight(row));
            QVERIFY2(live.copy(rect) == again.copy(rect),
                     qPrintable(QStringLiteral("row %1 differs").arg(row)));
        }
    }

    void spinnerUntilHistoryThenOneJump()
    {
        Screen first;
        QVERIFY(first.stack.signInAndOpen());
        // Thirty own messages are put on the shared server, so they form the second device's
        // history.
        for (int i = 0; i < 30; ++i)
            QVERIFY(!first.stack.postOwn(QStringLiteral("histórico %1").arg(i)).isEmpty());

        // Ana on a second device opens the channel; its history is on its way.
        TimelineStack second(&first.stack);
        // The history is not awaited, so the list below is built before it arrives.
        QVERIFY(second.signInAndOpen(geral, false));
        tulvane::TulvaneTheme::install();
        // Built without services, unlike Screen, and over the second stack's cubit.
        ChannelMessageList list(second.cubit, {});
        // The spinner shows from construction, before the window is shown.
        QCOMPARE(list.page(), ChannelMessageList::Page::spinner);
        list.resize(720, 560);
        list.show();
        QVERIFY(QTest::qWaitForWindowExposed(&list));
        QTRY_COMPARE(list.page(), ChannelMessageList::Page::messages);
        // All thirty messages arrive in one history, and the view is already at the end when the
        // page switches.
        QCOMPARE(list.view()->rowCount(), 30);
        QVERIFY(list.view()->isAtBottom());
        // Rows measured later (idle batches) keep the view at the end.
        list.view()->refineAll();
        QVERIFY(list.view()->isAtBottom());
    }

    void emptyHistoryShowsEmptyState()
    {
        ChannelMessageList::Options options;
        // The empty page's icon and text are options of the list.
        options.emptyIcon = QStringLiteral("💬");
        options.emptyText = QStringLiteral("Sem mensagens");
        Screen screen(options);
        QVERIFY(screen.stack.signInAndOpen());
        QVERIFY(screen.show());
        // No history is delivered, so the list settles on the empty page.
        QTRY_COMPARE(screen.list->page(), ChannelMessageList::Page::empty);
    }

    void goesAwayWhileShown_data()
    {
        // History messages (none: the empty page shows); whether the list goes with the window it sits in.
        QTest::addColumn<int>("messages");
        QTest::addColumn<bool>("withWindow");
        QTest::newRow("messages") << 30 << false;
        QTest::newRow("messages, with its window") << 30 << true;
        QTest::newRow("empty") << 0 << false;
        QTest::newRow("empty, with its window") << 0 << true;
    }

    void goesAwayWhileShown()
    {
        // Closing a conversation's window while the list is on screen: what watches the view goes while
        // the view is whole (the sanitizer stops the run on a call into a half-destroyed one).
        QFETCH(int, messages);
        QFETCH(bool, withWindow);
        Screen screen;
        // The window outlives the list only in rows that do not use it; with it, the window owns
        // the list.
        auto window = std::make_unique<QWidget>();
        if (withWindow) {
            (new QVBoxLayout(window.get()))->addWidget(screen.list.release());
            window->resize(720, 560);
            window->show();
        }
        // In the window case the list is found again as the window's child.
        ChannelMessageList *list = withWindow ? window->findChild<ChannelMessageList *>() : screen.list.get();
        QVERIFY(screen.stack.signInAndOpen());
        if (!withWindow)
            QVERIFY(screen.show());
        QVERIFY(QTest::qWaitForWindowExposed(list->window()));
        if (messages > 0) {
            screen.stack.deliverHistory(messages);
            QVERIFY(screen.stack.waitCount(messages));
        }
        // With no messages the list must reach the empty page; otherwise the messages page.
        const auto page = messages > 0 ? ChannelMessageList::Page::messages : ChannelMessageList::Page::empty;
        QTRY_COMPARE(list->page(), page);
        // A guarded pointer shows whether the viewport was destroyed.
        const QPointer<QWidget> viewport = list->view()->viewport();

        if (withWindow)
            window.reset();
        else
            screen.list.reset();
        // The viewport must already be gone when reset returns, not on a later deferred deletion.
        QVERIFY(viewport.isNull());
        // Nothing left behind acts on the list once the events queued at its going are handled.
        QCoreApplication::processEvents();
    }

    void highlightScrollsAndClears()
    {
        ChannelMessageList::Options options;
        // The id given at construction; the test checks that it is ignored.
        options.highlightMessageId = QStringLiteral("h3");
        Screen screen(options);
        QVERIFY(screen.openWith(60));
        QTRY_VERIFY(screen.view()->isAtBottom());
        // The id the list was made with is not acted on.
        QVERIFY(!screen.list->highlightedMessageId());

        screen.list->setHighlightMessageId(QStringLiteral("h10"));
        // The highlight is reported as soon as it is set.
        QCOMPARE(screen.list->highlightedMessageId(), std::optional<QString>(QStringLiteral("h10")));
        QTRY_VERIFY(!screen.view()->isScrollAnimating());
        // The highlighted row's rectangle, after the scroll to it ends.
        const QRect shown
            = screen.view()->visualRect(screen.list->filtered()->index(screen.row(QStringLiteral("h10")), 0));
        // The row's centre must be on screen.
        QVERIFY(screen.view()->viewport()->rect().contains(shown.center()));
        // The highlight clears by itself within 4 seconds.
        QTRY_VERIFY_WITH_TIMEOUT(!screen.list->highlightedMessageId(), 4000);

        // The same id again does nothing.
        screen.scrollTo(screen.view()->maxScroll());
        screen.list->setHighlightMessageId(QStringLiteral("h10"));
        // Setting the same id again neither highlights nor scrolls.
        QVERIFY(!screen.list->highlightedMessageId());
        QVERIFY(!screen.view()->isScrollAnimating());
    }

    void hoverBarFollowsThePointer_data()
    {
        // Where the pointer goes after bubble h4 and then its bar; the message the bar is left showing
        // (empty: hidden).
        QTest::addColumn<QString>("then");
        QTest::addColumn<QString>("shown");
        QTest::newRow("back onto the same bubble") << "h4"
                                                   << "h4";
        QTest::newRow("onto another bubble") << "h2"
                                             << "h2";
        QTest::newRow("into the empty space above the rows") << QString() << QString();
    }
    void hoverBarFollowsThePointer()
    {
        QFETCH(QString, then);
        QFETCH(QString, shown);
        Screen screen;
        QVERIFY(screen.openWith(5));
        HoverActionBar *bar = screen.list->rows()->hoverBar();
        QTRY_VERIFY(!screen.view()->isScrollAnimating());
        // From above the rows, so the move to h4 is a real one even where the last row left the pointer.
        QTest::mouseMove(screen.view()->viewport(), QPoint(300, 4));
        QTest::mouseMove(screen.view()->viewport(), screen.bubblePoint(QStringLiteral("h4"), 20));
        QTRY_COMPARE(screen.list->rows()->hoveredMessageId(), QStringLiteral("h4"));
        QTRY_VERIFY(bar->isShown());
        // Onto the bar: it stays.
        QTest::mouseMove(bar, bar->rect().center());
        QTRY_VERIFY(bar->underMouse());
        QVERIFY(bar->isShown());
        // An empty target means the empty space above the rows.
        const QPoint target = then.isEmpty() ? QPoint(300, 4) : screen.bubblePoint(then, 20);
        QTest::mouseMove(screen.view()->viewport(), target);
        // Whatever was going to hide has hidden.
        QTRY_VERIFY(!screen.list->rows()->isHoverHidePending());
        // An empty expectation means hidden, with no hovered id.
        QCOMPARE(bar->isShown(), !shown.isEmpty());
        QCOMPARE(screen.list->rows()->hoveredMessageId(), shown);
    }

    void hoverBarHidesNoTextOfItsRow_data()
    {
        QTest::addColumn<int>("width");
        QTest::addColumn<bool>("mine");
        // Two widths times two senders make four rows.
        for (const int width : {340, 720}) {
            for (const bool mine : {false, true})
                QTest::addRow("%d px, %s", width, mine ? "own" : "Bia's") << width << mine;
        }
    }
    // A long message fills a narrow list's width: the bar then sits off the bubble and its sender's
    // name, never over their text.
    void hoverBarHidesNoTextOfItsRow()
    {
        QFETCH(int, width);
        QFETCH(bool, mine);
        Screen screen;
        // Resized before opening, so the rows are first laid out at this width.
        screen.list->resize(width, 560);
        QVERIFY(screen.openWith(2));
        const QString text
            = QStringLiteral("Uma mensagem longa o bastante para encher a largura do balão numa "
                             "janela estreita, em mais de uma linha de texto");
        // Bia's message uses this fixed id; an own message takes the id the server echoed.
        QString id = QStringLiteral("longa");
        if (mine)
            id = screen.stack.postOwn(text);
        else
            screen.stack.incoming(id, text);
        // Two history messages plus the long one.
        QVERIFY(screen.stack.waitCount(3));
        QTRY_VERIFY(!screen.view()->isScrollAnimating());
        HoverActionBar *bar = screen.list->rows()->hoverBar();
        // Starts above the rows, at mid-width, so the move onto the bubble is a real hover change.
        QTest::mouseMove(screen.view()->viewport(), QPoint(width / 2, 4));
        QTest::mouseMove(screen.view()->viewport(), screen.bubblePoint(id, 20));
        QTRY_COMPARE(screen.list->rows()->hoveredMessageId(), id);
        QTRY_VERIFY(bar->isShown());
        const int r = screen.row(id);
        const RowLayout &layout = screen.view()->layoutFor(r);
        const QRect barRect = bar->geometry();
        // The bar must overlap neither the bubble nor the sender's name, both mapped into the
        // viewport.
        for (const QRect &part : {layout.bubble, layout.senderName}) {
            const QRect shown(screen.view()->toViewport(r, part.topLeft()), part.size());
            QVERIFY2(!barRect.intersects(shown),
                     qPrintable(QStringLiteral("bar %1,%2 %3x%4 over %5,%6 %7x%8")
                                    .arg(barRect.x())
                                    .arg(barRect.y())
                                    .arg(barRect.width())
                                    .arg(barRect.height())
                                    .arg(shown.x())
                                    .arg(shown.y())
                                    .arg(shown.width())
                                    .arg(shown.height())));
        }
        // The bar must also be whole inside the viewport.
        QVERIFY(screen.view()->viewport()->rect().contains(barRect));
    }

    void hoverBarGoesWithItsMessage_data()
    {
        // Where the pointer rests when the hovered message (own, after `history` of Bia's) is deleted
        // for everyone, and whether this list shows deleted messages as the placeholder or drops them.
        QTest::addColumn<bool>("onBar");
        QTest::addColumn<int>("history");
        QTest::addColumn<bool>("showsDeleted");
        QTest::newRow("pointer on the bubble, placeholder") << false << 3 << true;
        QTest::newRow("pointer on the bar, placeholder") << true << 3 << true;
        // The list is left empty and hides its rows; the bar would come back with the next message.
        QTest::newRow("only message, leaves the list") << false << 0 << false;
    }
    void hoverBarGoesWithItsMessage()
    {
        QFETCH(bool, onBar);
        QFETCH(int, history);
        QFETCH(bool, showsDeleted);
        ChannelMessageList::Options options;
        // This list hides deleted messages instead of showing the placeholder.
        if (!showsDeleted)
            options.filter = [](const MessageEntity &m) { return !m.isDeletedForEveryone; };
        Screen screen(options);
        QVERIFY(screen.stack.signInAndOpen());
        QVERIFY(screen.show());
        // With history 0 the own message is the list's only row.
        if (history > 0) {
            screen.stack.deliverHistory(history);
            QVERIFY(screen.stack.waitCount(history));
        }
        const QString own = screen.stack.postOwn(QStringLiteral("vou apagar"));
        QVERIFY(!own.isEmpty());
        QTRY_VERIFY(!screen.view()->isScrollAnimating());
        HoverActionBar *bar = screen.list->rows()->hoverBar();
        QTest::mouseMove(screen.view()->viewport(), QPoint(300, 4));
        QTest::mouseMove(screen.view()->viewport(), screen.bubblePoint(own, 20));
        QTRY_COMPARE(screen.list->rows()->hoveredMessageId(), own);
        QTRY_VERIFY(bar->isShown());
        // Rows with onBar rest the pointer on the bar when the message goes.
        if (onBar) {
            QTest::mouseMove(bar, bar->rect().center());
            QTRY_VERIFY(bar->underMouse());
        }

        screen.stack.cubit.deleteMessageForEveryone(own);
        // Waits until the cubit marks the last message deleted.
        QTRY_VERIFY(screen.stack.state().currentMessages().last().isDeletedForEveryone);
        // The bar first reports hidden, then its widget stops being visible.
        QTRY_VERIFY(!bar->isShown());
        QCOMPARE(screen.list->rows()->hoveredMessageId(), QString());
        QTRY_VERIFY(!bar->isVisible());
    }

    void swipeRepliesOnlyPastTheMark_data()
    {
        // Horizontal steps in pixels between press and release.
        QTest::addColumn<QList<int>>("moves");
        QTest::addColumn<bool>("onText");
        QTest::addColumn<bool>("replies");
        // 25 + 25 = 50 pixels right passes the mark.
        QTest::newRow("50 right") << QList<int> {25, 25} << false << true;
        // 50 pixels, then back to 30 at release: no reply, so the offset at release decides, and
        // the mark lies above 30 and at most 50.
        QTest::newRow("50 then back to 30") << QList<int> {25, 25, -20} << false << false;
        QTest::newRow("leftward") << QList<int> {-25, -25} << false << false;
        // A press on the text starts a selection instead of a swipe.
        QTest::newRow("from the text") << QList<int> {25, 25} << true << false;
    }
    void swipeRepliesOnlyPastTheMark()
    {
        QFETCH(QList<int>, moves);
        QFETCH(bool, onText);
        QFETCH(bool, replies);
        Screen screen;
        QVERIFY(screen.openWith(3));
        const int r = screen.row(QStringLiteral("h2"));
        const RowLayout &layout = screen.view()->layoutFor(r);
        // The text's centre, or 5 pixels into the bubble's padding, beside the text.
        QPoint at = onText ? screen.view()->toViewport(r, layout.text.rect.center())
                           : screen.bubblePoint(QStringLiteral("h2"), 5);
        QWidget *viewport = screen.view()->viewport();
        QTest::mousePress(viewport, Qt::LeftButton, {}, at);
        for (int dx : moves) {
            at += QPoint(dx, 0);
            QTest::mouseMove(viewport, at);
        }
        QTest::mouseRelease(viewport, Qt::LeftButton, {}, at);
        // Only a reply that is set, and set to h2, counts as a swipe.
        QCOMPARE(screen.stack.state().replyingToMessage.has_value(), replies);
        if (replies)
            QCOMPARE(screen.stack.state().replyingToMessage->id, QStringLiteral("h2"));
    }

    void chipAndQuickReactionSendReactions()
    {
        Screen screen;
        QVERIFY(screen.stack.signInAndOpen());
        QVERIFY(screen.show());
        screen.stack.incoming(QStringLiteral("r1"), QStringLiteral("reaja"));
        QVERIFY(screen.stack.waitCount(1));
        // The first reaction comes from the cubit, so the row gets a chip to click.
        screen.stack.cubit.addReaction(QStringLiteral("r1"), QStringLiteral("👍"));
        QTRY_COMPARE(screen.stack.sent(QStringLiteral("chat_reaction")).size(), 1);

        const int r = screen.row(QStringLiteral("r1"));
        // The chip is laid out once the reaction shows on the row.
        QTRY_COMPARE(screen.view()->layoutFor(r).chips.size(), 1);
        const QPoint chip = screen.view()->toViewport(r, screen.view()->layoutFor(r).chips.first().center());
        // Clicking the chip sends a second reaction with the same emoji.
        QTest::mouseClick(screen.view()->viewport(), Qt::LeftButton, {}, chip);
        QTRY_COMPARE(screen.stack.sent(QStringLiteral("chat_reaction")).size(), 2);
        QCOMPARE(screen.stack.lastPayload(QStringLiteral("chat_reaction"))
                     .value(QLatin1String("emoji"))
                     .toString(),
                 QStringLiteral("👍"));

        // A long press opens the strip; the heart goes out with its presentation selector.
        QTest::mousePress(screen.view()->viewport(), Qt::LeftButton, {},
                          screen.bubblePoint(QStringLiteral("r1"), 6));
        // The button is still held: the strip opens on the long press itself, not on release.
        QTRY_VERIFY(visiblePicker());
        QuickReactionPicker *picker = visiblePicker();
        // The release comes after the strip is open, at the same point.
        QTest::mouseRelease(screen.view()->viewport(), Qt::LeftButton, {},
                            screen.bubblePoint(QStringLiteral("r1"), 6));
        QToolButton *heart = nullptr;
        // The heart is found by its text: U+2764 followed by the emoji presentation selector
        // U+FE0F.
        for (QToolButton *button : picker->findChildren<QToolButton *>())
            if (button->text() == QStringLiteral("\u2764\uFE0F"))
                heart = button;
        QVERIFY(heart);
        heart->click();
        // A third reaction, carrying the heart with its selector.
        QTRY_COMPARE(screen.stack.sent(QStringLiteral("chat_reaction")).size(), 3);
        QCOMPARE(screen.stack.lastPayload(QStringLiteral("chat_reaction"))
                     .value(QLatin1String("emoji"))
                     .toString(),
                 QStringLiteral("\u2764\uFE0F"));
    }

    void dragSelectsTheDrawnLines_data()
    {
        QTest::addColumn<QString>("content");
        QTest::newRow("wrapped") << kWrapped;
        QTest::newRow("written") << kWritten;
    }
    // A press on the first character and a drag to the end of the second line, through the list as a
    // hand does it, selects the two drawn lines: highlighted on their glyphs, copied as they read.
    void dragSelectsTheDrawnLines()
    {
        QFETCH(QString, content);
        Screen screen;
        QVERIFY(showIncoming(screen, content));
        const DrawnText drawn = drawnText(screen.view(), screen.row(QStringLiteral("t1")));
        // Both texts must draw three lines, or the line checks below would test something else.
        QCOMPARE(drawn.lineCount(), 3);
        QWidget *viewport = screen.view()->viewport();
        // The grab before selecting, against which highlighted pixels are found.
        const QImage plain = viewport->grab().toImage();

        // One pixel right of the gap before the first character.
        const QPoint from = drawn.at(0) + QPoint(1, 0);
        const QPoint to(drawn.band(1).right() - 8, drawn.at(drawn.line(1).textStart()).y());
        QTest::mousePress(viewport, Qt::LeftButton, {}, from);
        // Eight steps of an eighth each; the eighth step lands exactly on `to`.
        for (int step = 1; step <= 8; ++step)
            QTest::mouseMove(viewport, from + (to - from) * step / 8);
        // Held there longer than a long press: a selection opens no reactions.
        QTest::qWait(800);
        QTest::mouseRelease(viewport, Qt::LeftButton, {}, to);
        // The selection is the two drawn lines as written, without the space or break after them.
        QCOMPARE(screen.view()->selectedText(), drawn.words(0, 1));
        QVERIFY(!visiblePicker());
        QVERIFY(!screen.stack.state().replyingToMessage);
        const QImage selected = viewport->grab().toImage();
        // HiDPI grabs are saved under a separate name.
        const QString name = u"selection_drag_" + QString::fromLatin1(QTest::currentDataTag())
            + (selected.devicePixelRatio() > 1 ? u"_scale2" : u"");
        QVERIFY(!testsupport::ScreenArtifacts::savePicture(QPixmap::fromImage(selected), name).isEmpty());
        const QString fault = highlightFault(drawn, plain, selected, 1);
        QVERIFY2(fault.isEmpty(), qPrintable(fault));
        QTest::keyClick(screen.view(), Qt::Key_C, Qt::ControlModifier);
        // Ctrl+C on the view copies the same text that selectedText reports.
        QCOMPARE(QApplication::clipboard()->text(), drawn.words(0, 1));
    }

    void shiftKeysFollowTheDrawnLines_data()
    {
        QTest::addColumn<QString>("content");
        // The number of Shift+Down presses, and with it the last line selected.
        QTest::addColumn<int>("downs");
        QTest::newRow("wrapped: Shift+End") << kWrapped << 0;
        QTest::newRow("wrapped: Shift+Down, Shift+End") << kWrapped << 1;
        QTest::newRow("wrapped: Shift+Down twice, Shift+End") << kWrapped << 2;
        QTest::newRow("written: Shift+Down, Shift+End") << kWritten << 1;
    }
    // A click before the first character, Shift+Down and Shift+End select to where the drawn line ends.
    void shiftKeysFollowTheDrawnLines()
    {
        QFETCH(QString, content);
        QFETCH(int, downs);
        Screen screen;
        QVERIFY(showIncoming(screen, content));
        const DrawnText drawn = drawnText(screen.view(), screen.row(QStringLiteral("t1")));
        QCOMPARE(drawn.lineCount(), 3);
        QWidget *viewport = screen.view()->viewport();
        const QImage plain = viewport->grab().toImage();
        // A plain click places the caret before the first character, selecting nothing.
        QTest::mouseClick(viewport, Qt::LeftButton, {}, drawn.at(0) + QPoint(1, 0));
        for (int i = 0; i < downs; ++i)
            QTest::keyClick(screen.view(), Qt::Key_Down, Qt::ShiftModifier);
        QTest::keyClick(screen.view(), Qt::Key_End, Qt::ShiftModifier);
        // With 2 downs, Shift+End selects all three drawn lines.
        QCOMPARE(screen.view()->selectedText(), drawn.words(0, downs));
        const QString fault = highlightFault(drawn, plain, viewport->grab().toImage(), downs);
        QVERIFY2(fault.isEmpty(), qPrintable(fault));
        QTest::keyClick(screen.view(), Qt::Key_C, Qt::ControlModifier);
        QCOMPARE(QApplication::clipboard()->text(), drawn.words(0, downs));
    }

    // A double click takes a word, Shift with a click extends from it, a right click on it offers its
    // copy; a plain click selects nothing and a press held still on the text still opens the reactions.
    void wordsShiftClickAndPlainPresses()
    {
        Screen screen;
        QVERIFY(showIncoming(screen, kWrapped));
        const DrawnText drawn = drawnText(screen.view(), screen.row(QStringLiteral("t1")));
        QWidget *viewport = screen.view()->viewport();
        // "entregas" sits on the first drawn line of kWrapped.
        const int word = kWrapped.indexOf(QStringLiteral("entregas"));
        // Three characters into the word, well inside its glyphs.
        QTest::mouseDClick(viewport, Qt::LeftButton, {}, drawn.at(word + 3));
        QCOMPARE(screen.view()->selectedText(), QStringLiteral("entregas"));

        // Just past "aqui"; the next check confirms it is on a later line than the word.
        const int end = kWrapped.indexOf(QStringLiteral("aqui")) + 4;
        QVERIFY(drawn.lineOf(end) > drawn.lineOf(word));
        // Shift with a click extends from the word's start to the clicked gap.
        QTest::mouseClick(viewport, Qt::LeftButton, Qt::ShiftModifier, drawn.at(end));
        QCOMPARE(screen.view()->selectedText(), kWrapped.mid(word, end - word));

        QTest::mouseClick(viewport, Qt::RightButton, {}, drawn.at(word + 3));
        QMenu *menu = nullptr;
        // Any visible menu under the list is taken; the next check tells which one it is.
        QTRY_VERIFY((menu = [&]() -> QMenu * {
                        for (QMenu *shown : screen.list->findChildren<QMenu *>())
                            if (shown->isVisible())
                                return shown;
                        return nullptr;
                    }())
                    != nullptr);
        // A right click on selected text gives the text menu, not the message menu.
        QVERIFY(menu->objectName() != QStringLiteral("messageContextMenu"));
        // The first action copies the selection.
        menu->actions().first()->trigger();
        menu->close();
        QCOMPARE(QApplication::clipboard()->text(), kWrapped.mid(word, end - word));

        // A plain click on the text clears the selection and opens nothing.
        QTest::mouseClick(viewport, Qt::LeftButton, {}, drawn.at(word + 3));
        QVERIFY(screen.view()->selectedText().isEmpty());
        QVERIFY(!visiblePicker());
        // A press held still opens the strip even on the text.
        QTest::mousePress(viewport, Qt::LeftButton, {}, drawn.at(word + 3));
        QTRY_VERIFY(visiblePicker());
        QTest::mouseRelease(viewport, Qt::LeftButton, {}, drawn.at(word + 3));
        QVERIFY(screen.view()->selectedText().isEmpty());
        // Closed here so it does not stay open after the test.
        visiblePicker()->close();
    }

    void quickReactionsOpenAtThePoint_data()
    {
        // A 278 x 48 strip in an 800 x 600 window whose corner is at (100, 50); the point and where the
        // strip's top-left corner lands (all global).
        QTest::addColumn<QPoint>("point");
        QTest::addColumn<QPoint>("corner");
        // Window centre x = 100 + 400 = 500; a point there grows right.
        QTest::newRow("centre: grows right") << QPoint(500, 350) << QPoint(500, 350);
        QTest::newRow("left half: grows right") << QPoint(200, 300) << QPoint(200, 300);
        // 800 − 278 = 522: the strip ends at the point.
        QTest::newRow("right half: grows left") << QPoint(800, 300) << QPoint(522, 300);
        // Clamped to 8 pixels inside the left edge: 100 + 8 = 108.
        QTest::newRow("at the left edge") << QPoint(102, 300) << QPoint(108, 300);
        // 898 − 278 = 620 would pass 900 − 8 − 278 = 614, so it clamps to 614.
        QTest::newRow("at the right edge") << QPoint(898, 300) << QPoint(614, 300);
        // The lowest top is 650 − 8 − 48 = 594.
        QTest::newRow("at the bottom edge") << QPoint(300, 640) << QPoint(300, 594);
        QTest::newRow("top-left corner") << QPoint(100, 50) << QPoint(108, 58);
        // Both limits at once: (614, 594).
        QTest::newRow("bottom-right corner") << QPoint(899, 649) << QPoint(614, 594);
    }
    void quickReactionsOpenAtThePoint()
    {
        QFETCH(QPoint, point);
        QFETCH(QPoint, corner);
        const QRect window(100, 50, 800, 600);
        // placement is computed without any widget.
        QCOMPARE(QuickReactionPicker::placement(point, QSize(278, 48), window), corner);

        // The strip shown in such a window lands there too, whole and inside it.
        tulvane::TulvaneTheme::install();
        QWidget host;
        // The window system may put the window elsewhere, so its real place is read back next.
        host.setGeometry(window);
        host.show();
        QVERIFY(QTest::qWaitForWindowExposed(&host));
        const QRect shownWindow(host.mapToGlobal(QPoint(0, 0)), host.size());
        // The same point relative to the window, moved to where the window really is.
        const QPoint at = point - window.topLeft() + shownWindow.topLeft();
        QPointer<QuickReactionPicker> picker = QuickReactionPicker::show(&host, at, {}, {});
        QVERIFY(picker);
        // The shown strip takes the position placement gives for its real size.
        QCOMPARE(picker->pos(), QuickReactionPicker::placement(at, picker->size(), shownWindow));
        // Whole, with the 8-pixel margin on every side.
        QVERIFY(shownWindow.adjusted(8, 8, -8, -8).contains(picker->geometry()));
        picker->close();
    }

    void menuEntriesPerCase_data()
    {
        using E = MessageContextMenu::Entry;
        QTest::addColumn<MessageEntity>("message");
        QTest::addColumn<int>("ageSeconds");
        QTest::addColumn<QList<E>>("entries");
        // A placeholder; the test replaces each timestamp with now minus ageSeconds.
        const QDateTime now;
        // Under an hour old, an own text can still be edited and deleted for everyone.
        QTest::newRow("own text at 59 min")
            << sample(MessageType::text, true, "oi", now) << 59 * 60
            << QList<E> {E::reply, E::forward, E::copyText, E::edit, E::deleteForEveryone};
        // At exactly 60 minutes both edit and delete for everyone are gone.
        QTest::newRow("own text at 60 min") << sample(MessageType::text, true, "oi", now) << 60 * 60
                                            << QList<E> {E::reply, E::forward, E::copyText};
        QTest::newRow("another's text") << sample(MessageType::text, false, "oi", now) << 0
                                        << QList<E> {E::reply, E::forward, E::copyText};
        QTest::newRow("own voice clip") << sample(MessageType::audioPtt, true, "Mensagem de voz (3s)", now)
                                        << 0 << QList<E> {E::reply, E::forward, E::copyText};
        // Whitespace only: nothing to copy.
        QTest::newRow("blank") << sample(MessageType::text, false, "   ", now) << 0
                               << QList<E> {E::reply, E::forward};
        // Digits in the text add the numbers copy.
        QTest::newRow("numbers") << sample(MessageType::text, false, "Ligue 11 98765-4321", now) << 0
                                 << QList<E> {E::reply, E::forward, E::copyText, E::copyNumbers};
        // A nudge offers no entries at all.
        QTest::newRow("nudge") << sample(MessageType::nudge, false, "⚡", now) << 0 << QList<E> {};
        MessageEntity deleted = sample(MessageType::text, true, "oi", now);
        deleted.isDeletedForEveryone = true;
        // Deleted messages keep only reply, whether own or not and whatever their text held.
        QTest::newRow("own deleted") << deleted << 0 << QList<E> {E::reply};
        MessageEntity deletedNumbers = sample(MessageType::text, false, "Ligue 11 98765-4321", now);
        deletedNumbers.isDeletedForEveryone = true;
        QTest::newRow("another's deleted, with numbers") << deletedNumbers << 0 << QList<E> {E::reply};
    }
    void menuEntriesPerCase()
    {
        QFETCH(MessageEntity, message);
        QFETCH(int, ageSeconds);
        QFETCH(QList<MessageContextMenu::Entry>, entries);
        // One clock reading: the 60-minute case is exactly an hour old.
        const QDateTime now = QDateTime::currentDateTime();
        // The timestamp and the clock come from one reading, so no time passes between them.
        message.timestamp = now.addSecs(-ageSeconds);
        QCOMPARE(MessageContextMenu::entries(message, now), entries);
    }

    void rightClickMenuCopiesAndDeletes()
    {
        Screen screen;
        QVERIFY(screen.stack.signInAndOpen());
        QVERIFY(screen.show());
        const QString own = screen.stack.postOwn(QStringLiteral("Ligue 11 98765-4321"));
        QVERIFY(!own.isEmpty());
        // The clock now reads after the post, so the message counts as fresh and keeps edit and
        // delete.
        screen.now = QDateTime::currentDateTime();
        QTest::mouseClick(screen.view()->viewport(), Qt::RightButton, {}, screen.bubblePoint(own, 6));
        QMenu *menu = nullptr;
        // The message menu is found by its object name, once it exists.
        QTRY_VERIFY((menu = screen.list->findChild<QMenu *>(QStringLiteral("messageContextMenu")))
                    != nullptr);
        QStringList labels;
        for (QAction *action : menu->actions())
            labels << action->text();
        // Six entries: copying numbers shows because the text holds digits, and edit and delete
        // because it is own and fresh.
        QCOMPARE(labels,
                 (QStringList {"Responder", "Encaminhar", "Copiar texto", "Copiar número", "Editar",
                               "Apagar para Todos"}));
        // Index 2 is "Copiar texto".
        menu->actions().at(2)->trigger();
        QCOMPARE(QApplication::clipboard()->text(), QStringLiteral("Ligue 11 98765-4321"));
        // current() must be non-null here; the copy put up the notice.
        QCOMPARE(tulvane::TulvaneOverlay::of(screen.list.get()).snackbars()->current()->text,
                 QStringLiteral("📋 Texto copiado"));
        // Index 3 copies only the digits: "11 98765-4321" becomes "11987654321".
        menu->actions().at(3)->trigger();
        QCOMPARE(QApplication::clipboard()->text(), QStringLiteral("11987654321"));
        menu->close();

        // Cancel sends nothing; the red button asks the server.
        MessageContextMenu::showDeleteConfirmation(screen.list.get(), screen.stack.cubit, own);
        // The first visible "Cancelar" button under the list, or null.
        auto *cancel = [&] {
            for (QPushButton *b : screen.list->findChildren<QPushButton *>())
                if (b->text() == QStringLiteral("Cancelar") && b->isVisible())
                    return b;
            return static_cast<QPushButton *>(nullptr);
        }();
        QVERIFY(cancel);
        QTest::mouseClick(cancel, Qt::LeftButton);
        // After the flush, a delete already sent would have reached the server.
        QVERIFY(screen.stack.flush());
        QCOMPARE(screen.stack.sent(QStringLiteral("chat_message_delete")).size(), 0);
        MessageContextMenu::showDeleteConfirmation(screen.list.get(), screen.stack.cubit, own);
        QPushButton *confirm = nullptr;
        // The red button is found by object name in the list's window.
        QTRY_VERIFY(
            (confirm = screen.list->window()->findChild<QPushButton *>(QStringLiteral("confirmDelete")))
            != nullptr);
        QTest::mouseClick(confirm, Qt::LeftButton);
        QTRY_COMPARE(screen.stack.sent(QStringLiteral("chat_message_delete")).size(), 1);
        // The delete names the own message.
        QCOMPARE(screen.stack.lastPayload(QStringLiteral("chat_message_delete"))
                     .value(QLatin1String("message_id"))
                     .toString(),
                 own);

        // A message deleted while its menu is open takes the menu with it: nothing of it is left to copy.
        const QString second = screen.stack.postOwn(QStringLiteral("segredo 42"));
        QVERIFY(!second.isEmpty());
        // Waits until the earlier menu is gone, so the search below finds the new one.
        QTRY_VERIFY(screen.list->findChild<QMenu *>(QStringLiteral("messageContextMenu")) == nullptr);
        QTest::mouseClick(screen.view()->viewport(), Qt::RightButton, {}, screen.bubblePoint(second, 4));
        // A guarded pointer, since the menu may be destroyed rather than hidden.
        QPointer<QMenu> open;
        QTRY_VERIFY((open = screen.list->findChild<QMenu *>(QStringLiteral("messageContextMenu")))
                    != nullptr);
        QVERIFY(open->isVisible());
        screen.stack.cubit.deleteMessageForEveryone(second);
        // Destroyed or hidden both count as gone.
        QTRY_VERIFY(!open || !open->isVisible());
    }

    void deleteConfirmationKeys_data()
    {
        // Tabs from the initial focus: 0 stays on "Cancelar", 1 reaches the red button.
        QTest::addColumn<int>("tabs");
        QTest::addColumn<int>("key");
        // Keypad Enter carries the keypad modifier.
        QTest::addColumn<int>("modifiers");
        QTest::addColumn<int>("deletes");
        QTest::newRow("Return on Cancelar") << 0 << int(Qt::Key_Return) << 0 << 0;
        QTest::newRow("Return on Apagar para Todos") << 1 << int(Qt::Key_Return) << 0 << 1;
        QTest::newRow("keypad Enter on Apagar para Todos")
            << 1 << int(Qt::Key_Enter) << int(Qt::KeypadModifier) << 1;
        QTest::newRow("Space on Apagar para Todos") << 1 << int(Qt::Key_Space) << 0 << 1;
    }

    // The dialog opens on "Cancelar"; Tab reaches the red button, and the key presses the one in focus.
    void deleteConfirmationKeys()
    {
        QFETCH(int, tabs);
        QFETCH(int, key);
        QFETCH(int, modifiers);
        QFETCH(int, deletes);
        Screen screen;
        QVERIFY(screen.stack.signInAndOpen());
        QVERIFY(screen.show());
        const QString own = screen.stack.postOwn(QStringLiteral("Apague isto"));
        QVERIFY(!own.isEmpty());
        auto &overlay = tulvane::TulvaneOverlay::of(screen.list.get());
        MessageContextMenu::showDeleteConfirmation(screen.list.get(), screen.stack.cubit, own);
        QVERIFY(overlay.topLayer());
        // A guarded pointer, since the layer may be destroyed when it closes.
        QPointer<tulvane::TulvaneModalLayer> layer(overlay.topLayer());
        QWidget *window = screen.list->window();
        for (int i = 0; i < tabs; ++i)
            QTest::keyClick(window->focusWidget(), Qt::Key_Tab);
        auto *focused = qobject_cast<QPushButton *>(window->focusWidget());
        QVERIFY(focused);
        QCOMPARE(focused->text(), tabs ? QStringLiteral("Apagar para Todos") : QStringLiteral("Cancelar"));
        QTest::keyClick(focused, Qt::Key(key), Qt::KeyboardModifiers(modifiers));
        // Every key closes the dialog, whichever button it pressed.
        QVERIFY(layer.isNull() || layer->isFinished());
        // The flush makes a missing delete certain before counting.
        QVERIFY(screen.stack.flush());
        QCOMPARE(screen.stack.sent(QStringLiteral("chat_message_delete")).size(), deletes);
    }

    void editDialogKeys_data()
    {
        QTest::addColumn<QString>("content");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<bool>("clearFirst");
        QTest::addColumn<QString>("sent");
        QTest::newRow("changed, Enter saves") << "bom dia"
                                              << " pessoal" << false << "bom dia pessoal";
        QTest::newRow("unchanged") << "bom dia"
                                   << "" << false << "";
        // Trailing spaces alone count as no change.
        QTest::newRow("only trailing spaces") << "bom dia"
                                              << "   " << false << "";
        // A cleared field sends no edit.
        QTest::newRow("cleared") << "bom dia"
                                 << "" << true << "";
        // The field gives pasted breaks back as "\n": left as they were, nothing is sent.
        QTest::newRow("pasted CRLF, unchanged") << "Oi pessoal,\r\nsegue o resumo"
                                                << "" << false << "";
        QTest::newRow("lone CR, unchanged") << "linha um\rlinha dois"
                                            << "" << false << "";
    }
    void editDialogKeys()
    {
        QFETCH(QString, content);
        QFETCH(QString, typed);
        QFETCH(bool, clearFirst);
        QFETCH(QString, sent);
        Screen screen;
        QVERIFY(screen.stack.signInAndOpen());
        QVERIFY(screen.show());
        const QString own = screen.stack.postOwn(content);
        QVERIFY(!own.isEmpty());
        // The edit dialog opens on the last message, the own one just posted.
        tulvane::TulvaneModalLayer *layer = EditMessageDialog::show(
            screen.list.get(), screen.stack.cubit, screen.stack.state().currentMessages().last());
        QPointer<tulvane::TulvaneModalLayer> alive(layer);
        auto *dialog = qobject_cast<EditMessageDialog *>(layer->content());
        QVERIFY(dialog);
        // Typing must wait until the field holds focus.
        QTRY_VERIFY(dialog->field()->hasFocus());
        if (clearFirst)
            dialog->field()->clear();
        QTest::keyClicks(dialog->field(), typed);
        // Return saves, or closes without sending when nothing changed.
        QTest::keyClick(dialog->field(), Qt::Key_Return);
        QTRY_VERIFY(!alive || alive->isFinished());
        QVERIFY(screen.stack.flush());
        const QList<QJsonObject> edits = screen.stack.sent(QStringLiteral("chat_message_edit"));
        // An empty expectation means no edit must reach the server.
        if (sent.isEmpty()) {
            QCOMPARE(edits.size(), 0);
        } else {
            QCOMPARE(edits.size(), 1);
            QCOMPARE(screen.stack.lastPayload(QStringLiteral("chat_message_edit"))
                         .value(QLatin1String("content"))
                         .toString(),
                     sent);
        }
    }

    void editDialogShiftEnterBreaksAndEscapeCloses()
    {
        Screen screen;
        QVERIFY(screen.stack.signInAndOpen());
        QVERIFY(screen.show());
        QVERIFY(!screen.stack.postOwn(QStringLiteral("linha")).isEmpty());
        tulvane::TulvaneModalLayer *layer = EditMessageDialog::show(
            screen.list.get(), screen.stack.cubit, screen.stack.state().currentMessages().last());
        QPointer<tulvane::TulvaneModalLayer> alive(layer);
        auto *dialog = qobject_cast<EditMessageDialog *>(layer->content());
        QTRY_VERIFY(dialog->field()->hasFocus());
        // Shift+Return adds a line break instead of saving.
        QTest::keyClick(dialog->field(), Qt::Key_Return, Qt::ShiftModifier);
        QTest::keyClicks(dialog->field(), QStringLiteral("dois"));
        QCOMPARE(dialog->field()->toPlainText(), QStringLiteral("linha\ndois"));
        // The break left the dialog open.
        QVERIFY(!layer->isFinished());
        // Escape closes without sending, although the text changed.
        QTest::keyClick(dialog->field(), Qt::Key_Escape);
        QTRY_VERIFY(!alive || alive->isFinished());
        QVERIFY(screen.stack.flush());
        QCOMPARE(screen.stack.sent(QStringLiteral("chat_message_edit")).size(), 0);
    }

    void errorListenerShowsEachRise()
    {
        Screen screen;
        QVERIFY(screen.stack.signInAndOpen());
        QVERIFY(screen.show());
        // The listener shows a notice on the list each time the error counter rises.
        MessageActionErrorListener listener(screen.stack.cubit, screen.list.get());
        // Bia's message is in the server's history too, so the server refuses the edit as not Ana's.
        screen.stack.server().addHistory(geral,
                                         {{QStringLiteral("sender_id"), bia.userId},
                                          {QStringLiteral("timestamp"), QDateTime::currentMSecsSinceEpoch()},
                                          {QStringLiteral("payload"),
                                           QJsonObject {{QStringLiteral("id"), QStringLiteral("b1")},
                                                        {QStringLiteral("sender_name"), bia.name},
                                                        {QStringLiteral("content"), QStringLiteral("de Bia")},
                                                        {QStringLiteral("kind"), QStringLiteral("text")}}}});
        // The same message reaches Ana's client, so the list has a row to edit.
        screen.stack.incoming(QStringLiteral("b1"), QStringLiteral("de Bia"));
        QVERIFY(screen.stack.waitCount(1));
        // Editing another person's message is refused by the server, twice with the same text.
        screen.stack.cubit.editMessage(QStringLiteral("b1"), QStringLiteral("x"));
        QTRY_COMPARE(screen.stack.state().messageActionErrorTriggerCount, 1);
        screen.stack.cubit.editMessage(QStringLiteral("b1"), QStringLiteral("y"));
        // The same error a second time still raises the counter, to 2.
        QTRY_COMPARE(screen.stack.state().messageActionErrorTriggerCount, 2);
        // Two notices: one shown and one queued.
        QCOMPARE(noticeCount(screen.list.get()), 2);
        QCOMPARE(tulvane::TulvaneOverlay::of(screen.list.get()).snackbars()->current()->text,
                 QStringLiteral("Você só pode editar suas próprias mensagens."));
        // A sign-out lowers the counter: nothing shows.
        screen.stack.cubit.resetSession();
        // The counter drops to 0 at once.
        QCOMPARE(screen.stack.state().messageActionErrorTriggerCount, 0);
        // A falling counter adds no notice; the count stays 2.
        QCOMPARE(noticeCount(screen.list.get()), 2);
    }
};

// QTEST_MAIN creates the application the widgets need and runs the private slots in the order they
// are declared.
QTEST_MAIN(TestTimelineView)
#include "tst_timeline_view.moc"
