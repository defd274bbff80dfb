// Real messages in every place that shows message text: the writer's lines in the bubble, a search
// result, the transcript, the meeting summary, the quote and the edit dialog; one line with spaces
// between the words in the reply preview, the banner and the sidebar's and hub's rows.

#include "features/chat/presentation/widgets/composer/composer_reply_banner.h"
#include "features/chat/presentation/widgets/conversation/in_app_notification_banner.h"
#include "features/chat/presentation/widgets/hub/hub_list_model.h"
#include "features/chat/presentation/widgets/hub/hub_row_delegate.h"
#include "features/chat/presentation/widgets/sidebar_delegate.h"
#include "features/chat/presentation/widgets/sidebar_model.h"
#include "features/chat/presentation/widgets/sidebar_row_layout.h"
#include "features/chat/presentation/widgets/timeline/bubble_delegate.h"
#include "features/chat/presentation/widgets/timeline/bubble_layout.h"
#include "features/chat/presentation/widgets/timeline/bubble_text_selection.h"
#include "features/chat/presentation/widgets/timeline/edit_message_dialog.h"
#include "support/chat_test_support.h"
#include "support/real_texts.h"
#include "support/screen_artifacts.h"
#include "timeline_support/timeline_stack.h"
#include "tulvane/tulvane_colors.h"
#include "tulvane/tulvane_modal_layer.h"
#include "tulvane/tulvane_theme.h"

#include <QAbstractTextDocumentLayout>
#include <QApplication>
#include <QJsonObject>
#include <QLabel>
#include <QPainter>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QTest>
#include <QTextBlock>
#include <QTextLayout>

using namespace vesk;
using vesk::testing::RealText;
using vesk::testing::realTexts;
using vesk::testing::TimelineStack;
using vesk::testsupport::ScreenArtifacts;

namespace {

// Every placed row is laid out at this width, so the line counts and wraps that
// keepsTheWritersLines compares against each text's written lines hold only at 900 px.
constexpr int kRowWidth = 900;

// The places that lay message text out on several lines. The one-line places (reply preview,
// banner, sidebar and hub rows) are checked separately against pictures of the text with spaces.
enum class Place { bubble, searchResult, transcript, meetingSummary, quote };

// Names the data rows and the screenshot files; screenshotsAtRest turns its spaces into
// underscores.
const char *placeName(Place place)
{
    switch (place) {
    case Place::bubble:
        return "bubble";
    case Place::searchResult:
        return "search result";
    case Place::transcript:
        return "transcript";
    case Place::meetingSummary:
        return "meeting summary";
    case Place::quote:
        return "quote";
    }
    // Every enumerator returns above, so only an int cast to Place outside the enum gets here.
    return "";
}

// What the writer typed with every break as "\n", and as one space: what a copy and a one-line place
// must give.
QString withLineFeeds(const QString &text)
{
    // "\r\n" is replaced before a lone '\r' so a CRLF gives one line feed: "a\r\nb" becomes
    // "a\nb", where the other order would give "a\n\nb", an extra blank line.
    QString result = text;
    return result.replace(QStringLiteral("\r\n"), QStringLiteral("\n"))
        .replace(QLatin1Char('\r'), QLatin1Char('\n'));
}

QString withSpaces(const QString &text)
{
    // Each break gives exactly one space, because CRLF pairs were already merged: "a\r\nb\rc"
    // becomes "a b c".
    return withLineFeeds(text).replace(QLatin1Char('\n'), QLatin1Char(' '));
}

// The last word of the text: a search that finds the message.
QString lastWord(const QString &text)
{
    // SkipEmptyParts keeps trailing spaces or breaks from making the last part empty. Only spaces
    // split it, so a tab stays inside a word.
    return withSpaces(text).split(QLatin1Char(' '), Qt::SkipEmptyParts).constLast();
}

// Bia's message carrying `text` where `place` shows it, and the text block that shows it.
struct PlacedText
{
    // input.message and block both point into this same struct, so a PlacedText is filled in place
    // by place() and used where it stands, never copied afterward.
    MessageEntity message;
    BubbleRowInput input;
    RowLayout layout;
    const TextBlock *block = nullptr;
};

void place(PlacedText &placed, Place where, const QString &text)
{
    // These fields are the same for every place; the switch below then moves the text to where
    // that place takes it.
    MessageEntity &m = placed.message;
    m.id = QStringLiteral("m1");
    m.senderName = QStringLiteral("Bia");
    m.senderAvatar = QStringLiteral("🦊");
    m.timestamp = QDateTime(QDate(2026, 3, 5), QTime(10, 30));
    m.content = text;
    placed.input.now = m.timestamp;
    placed.input.senderDisplayName = m.senderName;
    placed.input.showSenderHeader = true;
    switch (where) {
    case Place::bubble:
        break;
    case Place::searchResult:
        // The search highlights the text's last word, so the text is drawn with a match inside it.
        placed.input.searchQuery = lastWord(text);
        break;
    case Place::transcript:
        // A voice message shows the text as its transcript, with a fixed body and duration.
        m.type = MessageType::audioPtt;
        m.content = QStringLiteral("Mensagem de voz (14s)");
        m.attachmentUrl = QStringLiteral("/uploads/ptt.m4a");
        m.audioDuration = std::chrono::seconds(14);
        placed.input.transcript = text;
        break;
    case Place::meetingSummary:
        m.type = MessageType::meetingMinutes;
        m.content = QStringLiteral("Ata");
        m.meetingMinutes = QJsonObject {{"title", "Reunião de pauta"}, {"summary", text}};
        break;
    case Place::quote:
        m.content = QStringLiteral("Combinado.");
        m.replyToId = QStringLiteral("m0");
        m.replyToSender = QStringLiteral("Ana");
        m.replyToContent = text;
        break;
    }
    // Laid out only after the message is complete, since layoutRow reads it through this pointer.
    placed.input.message = &placed.message;
    placed.layout = BubbleLayout::layoutRow(placed.input, kRowWidth);
    // Picks the block that holds the text; a bubble and a search result both draw it in the row's
    // main text block.
    switch (where) {
    case Place::transcript:
        placed.block = &placed.layout.transcript;
        break;
    case Place::meetingSummary:
        placed.block = &placed.layout.minutesSummary;
        break;
    case Place::quote:
        placed.block = &placed.layout.quoteLines;
        break;
    default:
        placed.block = &placed.layout.text;
        break;
    }
}

QImage paintRow(const PlacedText &placed)
{
    // The row's own size, filled with the page colour so pixels outside the bubble compare as
    // ground.
    QImage image(placed.layout.width, placed.layout.height, QImage::Format_ARGB32_Premultiplied);
    image.fill(tulvane::colors::page);
    QPainter painter(&image);
    BubbleDelegate().paintRow(painter, placed.layout, placed.message, {});
    return image;
}

bool isInk(QRgb pixel, QRgb ground)
{
    // Ink is a summed channel difference above 90 from the ground. Against white (255,255,255), a
    // pixel of (200,200,200) differs by 165 and counts; (230,230,230) differs by 75 and does not.
    return std::abs(qRed(pixel) - qRed(ground)) + std::abs(qGreen(pixel) - qGreen(ground))
        + std::abs(qBlue(pixel) - qBlue(ground))
        > 90;
}

// Pixels of `area` unlike the surface the text lies on, sampled left of the area on each pixel row.
int inkIn(const QImage &image, const QRect &area, int groundX)
{
    // The area is clipped to the image first. The ground is read afresh on each pixel row, so a
    // surface whose colour changes down the block is still compared row by row.
    int count = 0;
    const QRect inside = area & image.rect();
    for (int y = inside.top(); y <= inside.bottom(); ++y) {
        const QRgb ground = image.pixel(groundX, y);
        for (int x = inside.left(); x <= inside.right(); ++x)
            count += isInk(image.pixel(x, y), ground) ? 1 : 0;
    }
    return count;
}

bool isBreak(QChar c)
{
    // The line feed, the carriage return and the two Unicode separators QTextLayout breaks at.
    return c == QLatin1Char('\n') || c == QLatin1Char('\r') || c == QChar::LineSeparator
        || c == QChar::ParagraphSeparator;
}

// What is wrong with the lines of `block` as drawn in `image`: a line break that does not start a new
// line, a line with words but no ink, or a blank line with ink. Empty when nothing is.
QString linesAsDrawn(const QImage &image, const TextBlock &block)
{
    // Two passes: first every break must start a line, then every line's middle band must carry
    // ink exactly when the line has words.
    const QTextLayout &layout = *block.layout;
    const QString text = layout.text();
    QList<int> starts;
    for (int i = 0; i < layout.lineCount(); ++i)
        starts.append(layout.lineAt(i).textStart());
    for (int i = 0; i < text.size(); ++i) {
        // A '\r' directly before '\n' is skipped, so a CRLF is checked once, at its '\n'. For
        // "ab\r\ncd" only the '\n' at 3 is checked, and a line must start at 4.
        if (!isBreak(text.at(i))
            || (text.at(i) == QLatin1Char('\r') && text.mid(i + 1, 1) == QLatin1String("\n")))
            continue;
        if (!starts.contains(i + 1))
            return QStringLiteral("the break at %1 does not start a line").arg(i);
    }
    // Five pixels left of the block: the surface under the text with no glyph on it.
    const int groundX = int(block.origin.x()) - 5;
    for (int i = 0; i < layout.lineCount(); ++i) {
        const QTextLine line = layout.lineAt(i);
        // A line counts as blank when it holds only spaces or break characters.
        const bool blank = text.mid(line.textStart(), line.textLength()).trimmed().isEmpty()
            || std::all_of(text.begin() + line.textStart(),
                           text.begin() + line.textStart() + line.textLength(),
                           [](QChar c) { return c.isSpace() || isBreak(c); });
        // The middle of the line's box: a tall emoji of the line above may reach into its top.
        const QRect band(int(block.origin.x()), int(block.origin.y() + line.y() + line.height() * 0.3),
                         int(std::ceil(layout.maximumWidth())) + 1, int(line.height() * 0.4));
        const int ink = inkIn(image, band, groundX);
        // A blank line must have no inked pixel at all, while a line with words needs at least 3,
        // so a single stray pixel does not pass as text.
        if (blank && ink > 0)
            return QStringLiteral("blank line %1 has %2 inked pixels").arg(i).arg(ink);
        if (!blank && ink < 3)
            return QStringLiteral("line %1 (\"%2\") has no ink").arg(i).arg(text.mid(line.textStart(), 20));
    }
    return {};
}

// A one-line place's picture of `text` against its picture of the text with spaces.
bool drawnAlike(const QImage &shown, const QImage &spaced, const char *name)
{
    // The pictures must match pixel for pixel. Otherwise both are saved under the given name so
    // the difference can be looked at.
    if (shown == spaced)
        return true;
    ScreenArtifacts::savePicture(QPixmap::fromImage(shown), QStringLiteral("real_texts_unlike_%1").arg(name));
    ScreenArtifacts::savePicture(QPixmap::fromImage(spaced),
                                 QStringLiteral("real_texts_spaced_%1").arg(name));
    return false;
}

// Paints a one-row model's row through the place's own delegate into a 300 px wide image on the
// page colour. The height comes from the caller, since each list measures its rows differently.
template<typename Model, typename Delegate, typename Row> QImage paintListRow(const Row &row, int height)
{
    Model model;
    model.setRows({row});
    Delegate delegate(nullptr);
    QStyleOptionViewItem option;
    option.rect = QRect(0, 0, 300, height);
    QImage image(option.rect.size(), QImage::Format_ARGB32_Premultiplied);
    image.fill(tulvane::colors::page);
    QPainter painter(&image);
    delegate.paint(&painter, option, model.index(0));
    return image;
}

QImage sidebarRow(const QString &name)
{
    // The row's text is set to the name as well as the channel's name, so either one drawn shows
    // the text.
    SidebarRow row;
    row.kind = SidebarRowKind::Channel;
    row.key = QStringLiteral("c1");
    row.channel.id = QStringLiteral("c1");
    row.channel.name = name;
    row.text = name;
    return paintListRow<SidebarModel, SidebarDelegate>(row, sidebarRowHeight(row));
}

QImage hubRow(const QString &name)
{
    // Only the channel's name carries the text; the height is measured from the row as built.
    HubRow row;
    row.kind = HubRowKind::Channel;
    row.key = QStringLiteral("c1");
    row.channel.id = QStringLiteral("c1");
    row.channel.name = name;
    return paintListRow<HubListModel, HubRowDelegate>(row, hubRowHeight(row));
}

} // namespace

// Each test runs every entry of realTexts() through the places that show message text, checking
// line counts, ink per line and one-line pictures.
class TestRealTexts : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // The theme goes in before any row is laid out or painted, since layouts and the ground colour
    // come from it.
    void initTestCase() { tulvane::TulvaneTheme::install(); }

    void keepsTheWritersLines_data()
    {
        // Place and text index travel as ints and are cast back in the test. Quote is left out: it
        // holds at most two lines and has its own test.
        QTest::addColumn<int>("where");
        QTest::addColumn<int>("text");
        for (Place where : {Place::bubble, Place::searchResult, Place::transcript, Place::meetingSummary}) {
            for (int i = 0; i < realTexts().size(); ++i)
                QTest::addRow("%s: %s", placeName(where), realTexts().at(i).name) << int(where) << i;
        }
    }
    // As many lines as written, each drawn on its own band, blank ones blank.
    void keepsTheWritersLines()
    {
        QFETCH(int, where);
        QFETCH(int, text);
        const RealText &real = realTexts().at(text);
        PlacedText placed;
        place(placed, Place(where), real.text);
        QVERIFY(placed.block && !placed.block->isEmpty());
        const int lines = placed.block->layout->lineCount();
        // A text that wraps at 900 px must show more lines than were written; any other text must
        // show exactly as many.
        if (real.wraps)
            QVERIFY2(lines > real.writtenLines, qPrintable(QString::number(lines)));
        else
            QCOMPARE(lines, real.writtenLines);
        const QString fault = linesAsDrawn(paintRow(placed), *placed.block);
        QVERIFY2(fault.isEmpty(), qPrintable(fault));
        QVERIFY(placed.layout.bubble.contains(placed.block->rect));
    }

    void quoteShowsTheFirstTwoLines_data()
    {
        QTest::addColumn<int>("text");
        for (int i = 0; i < realTexts().size(); ++i)
            QTest::addRow("%s", realTexts().at(i).name) << i;
    }
    // The quote's two lines: the first written line on the first, what follows it on the second.
    void quoteShowsTheFirstTwoLines()
    {
        QFETCH(int, text);
        const RealText &real = realTexts().at(text);
        PlacedText placed;
        place(placed, Place::quote, real.text);
        QVERIFY(!placed.block->isEmpty());
        const QTextLayout &layout = *placed.block->layout;
        // At most two lines: written lines, plus one when the text wraps. One written line that
        // wraps gives 2; three unwrapped written lines give 2; one unwrapped line gives 1.
        QCOMPARE(layout.lineCount(), std::min(2, real.writtenLines + (real.wraps ? 1 : 0)));
        const QString firstWritten = withLineFeeds(real.text).section(QLatin1Char('\n'), 0, 0);
        const QString firstShown = layout.text().left(layout.lineAt(0).textLength());
        // A wrapped first written line shows only part of itself on the first line, so the first
        // line is compared only when nothing wraps.
        if (!real.wraps)
            QCOMPARE(firstShown.trimmed(), firstWritten);
        const QString fault = linesAsDrawn(paintRow(placed), *placed.block);
        QVERIFY2(fault.isEmpty(), qPrintable(fault));
        QVERIFY(placed.layout.quote.contains(placed.block->rect));
    }

    // One row per text, as in the quote test.
    void editDialogShowsTheWritersLines_data() { quoteShowsTheFirstTwoLines_data(); }
    void editDialogShowsTheWritersLines()
    {
        QFETCH(int, text);
        const RealText &real = realTexts().at(text);
        TimelineStack stack;
        MessageEntity own;
        own.id = QStringLiteral("m1");
        own.isMine = true;
        own.content = real.text;
        QWidget window;
        window.resize(900, 700);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        auto *dialog = qobject_cast<EditMessageDialog *>(
            EditMessageDialog::show(&window, stack.cubit, own)->content());
        QVERIFY(dialog);
        QTRY_VERIFY(dialog->field()->hasFocus());
        QPlainTextEdit *field = dialog->field();
        // At rest the field has grown to its lines, wrapped ones too (7 at most), and the buttons stand
        // below it.
        const QWidget *save = dialog->findChild<QWidget *>(QStringLiteral("editSave"));
        QVERIFY(save);
        const auto atRest = [&] {
            // The plain-text layout's document height counts lines, so a field of more than 7
            // lines may scroll and still be at rest. A shorter one must have no scroll range at
            // all.
            const bool whole = field->verticalScrollBar()->maximum() == 0
                || field->document()->documentLayout()->documentSize().height() > 7;
            return whole
                && save->mapTo(&window, QPoint(0, 0)).y()
                > field->mapTo(&window, QPoint(0, field->height())).y();
        };
        QTRY_VERIFY(atRest());
        QCOMPARE(field->toPlainText(), withLineFeeds(real.text));
        // In a plain text field each written line is one block, so the block count equals the
        // written lines.
        QCOMPARE(field->document()->blockCount(), real.writtenLines);
        // Each written line begins on a line of its own, below the one before, with its words drawn.
        ScreenArtifacts::saveScreenshot(&window, QStringLiteral("real_texts_edit_dialog_%1").arg(text));
        const QImage image = field->viewport()->grab().toImage();
        // The grab is in device pixels while cursor rectangles are logical, so the band is scaled
        // before counting ink.
        const qreal scale = image.devicePixelRatio();
        int lastTop = -1;
        int seen = 0;
        for (QTextBlock block = field->document()->begin(); block.isValid(); block = block.next()) {
            // The caret at the block's start gives the top and height of the block's first line in
            // viewport coordinates.
            const QRect caret = field->cursorRect(QTextCursor(block));
            // The field shows its end: lines scrolled out of it are not drawn.
            if (caret.top() < 0 || caret.bottom() >= field->viewport()->height())
                continue;
            // Each visible written line must begin strictly below the one before it.
            QVERIFY(caret.top() > lastTop);
            lastTop = caret.top();
            ++seen;
            // Across the whole width: a right-to-left line starts at the right.
            const QRect band(2, caret.top() + caret.height() / 3, field->viewport()->width() - 4,
                             caret.height() / 3);
            // The ground is read at x = 1, inside the field's edge and left of any text.
            const int ink = inkIn(image, QRect(band.topLeft() * scale, band.size() * scale), 1);
            QVERIFY2(block.text().trimmed().isEmpty() ? ink == 0 : ink > 2, qPrintable(block.text()));
        }
        // A text of up to 7 lines, wrapped ones too, is shown whole.
        const qreal lines = field->document()->documentLayout()->documentSize().height();
        // With 7 lines or fewer every written line must be visible; a taller text needs only two
        // visible lines checked.
        if (lines <= 7)
            QCOMPARE(seen, real.writtenLines);
        else
            QVERIFY(seen >= 2);
    }

    void selectionCopiesLineFeeds_data() { quoteShowsTheFirstTwoLines_data(); }
    // A selection of a whole bubble copies "\n" where the writer broke the line.
    void selectionCopiesLineFeeds()
    {
        QFETCH(int, text);
        const RealText &real = realTexts().at(text);
        PlacedText placed;
        place(placed, Place::bubble, real.text);
        BubbleTextSelection selection;
        // Selects the whole bubble text; the copy must turn each CR, CRLF or separator into one
        // "\n".
        selection.selectAll(placed.message.id, SelectableText::text, placed.layout.text);
        QCOMPARE(selection.selectedText(placed.layout.text), withLineFeeds(real.text));
    }

    void oneLinePlacesShowSpaces_data() { quoteShowsTheFirstTwoLines_data(); }
    // The reply preview, the sidebar's and the hub's rows draw a text as they draw it with spaces for
    // its breaks.
    void oneLinePlacesShowSpaces()
    {
        QFETCH(int, text);
        const RealText &real = realTexts().at(text);
        const QString spaced = withSpaces(real.text);
        MessageEntity m;
        m.senderName = QStringLiteral("Bia");
        m.content = real.text;
        ComposerReplyBanner preview;
        // A fixed width keeps the two grabs the same size, so they compare pixel for pixel.
        preview.resize(420, preview.sizeHint().height());
        preview.show();
        QVERIFY(QTest::qWaitForWindowExposed(&preview));
        preview.setTarget(m);
        const QImage shownPreview = preview.grab().toImage();
        // Without its last character, the preview label's text must be a start of the spaced text.
        QVERIFY(spaced.startsWith(preview.previewLabel()->text().chopped(1)));
        m.content = spaced;
        // The same banner is set again with the spaced text, so any difference in its grab comes
        // from the text alone.
        preview.setTarget(m);
        QVERIFY(drawnAlike(shownPreview, preview.grab().toImage(), "reply_preview"));

        QVERIFY(drawnAlike(sidebarRow(real.text), sidebarRow(spaced), "sidebar"));
        QVERIFY(drawnAlike(hubRow(real.text), hubRow(spaced), "hub"));
    }

    // Every painted place with every text, and the one-line rows, for review.
    void screenshotsAtRest()
    {
        // Stacks the pictures on black with a 4 px gap after each, as wide as the widest. It
        // succeeds when a saved path comes back.
        const auto save = [](const QList<QImage> &rows, const QString &name) {
            int height = 0;
            int width = 0;
            for (const QImage &row : rows) {
                height += row.height() + 4;
                width = std::max(width, row.width());
            }
            QImage sheet(width, height, QImage::Format_ARGB32_Premultiplied);
            sheet.fill(Qt::black);
            QPainter painter(&sheet);
            int y = 0;
            for (const QImage &row : rows) {
                painter.drawImage(0, y, row);
                y += row.height() + 4;
            }
            return !ScreenArtifacts::savePicture(QPixmap::fromImage(sheet), name).isEmpty();
        };
        for (Place where :
             {Place::bubble, Place::searchResult, Place::transcript, Place::meetingSummary, Place::quote}) {
            QList<QImage> rows;
            for (const RealText &real : realTexts()) {
                PlacedText placed;
                place(placed, where, real.text);
                rows.append(paintRow(placed));
            }
            QVERIFY(save(
                rows,
                QStringLiteral("real_texts_")
                    + QString::fromLatin1(placeName(where)).replace(QLatin1Char(' '), QLatin1Char('_'))));
        }
        ComposerReplyBanner preview;
        preview.resize(420, preview.sizeHint().height());
        preview.show();
        QVERIFY(QTest::qWaitForWindowExposed(&preview));
        QList<QImage> rows;
        for (const RealText &real : realTexts()) {
            MessageEntity m;
            m.senderName = QStringLiteral("Bia");
            m.content = real.text;
            preview.setTarget(m);
            // Three pictures per text, preview, sidebar and hub, in that order.
            rows << preview.grab().toImage() << sidebarRow(real.text) << hubRow(real.text);
        }
        QVERIFY(save(rows, QStringLiteral("real_texts_one_line_places")));
    }

    // The banner's second line: the text with spaces for its breaks.
    void bannerShowsSpaces()
    {
        // Shortens the banner's animation so each new notification's card settles within the short
        // wait below.
        InAppNotificationBanner::defaultTiming().animationMs = 1;
        TimelineStack stack;
        QVERIFY(stack.signInAndOpen());
        InAppNotificationBanner banner(stack.cubit);
        banner.resize(600, banner.sizeHint().height());
        static_cast<QWidget &>(banner).show();
        QVERIFY(QTest::qWaitForWindowExposed(&banner));
        int id = 0;
        // Sends a new incoming message and waits for the notification count to rise. It gives a
        // null image when it never rises; otherwise it waits 20 ms and grabs the banner's second
        // line.
        const auto shownLine = [&](const QString &text) {
            const int trigger = stack.state().notificationTriggerCount;
            stack.incoming(QStringLiteral("b%1").arg(++id), text, {}, testing::engenharia);
            // The count taken before sending separates this message's notification from any
            // earlier one.
            if (!QTest::qWaitFor([&] { return stack.state().notificationTriggerCount > trigger; }))
                return QImage();
            QTest::qWait(20);
            return banner.lineLabel()->grab().toImage();
        };
        for (const RealText &real : realTexts()) {
            const QImage shown = shownLine(real.text);
            QVERIFY(!shown.isNull());
            QVERIFY2(!banner.lineLabel()->text().contains(QLatin1Char('\n')), real.name);
            // The text and its spaced copy are sent as two messages, and their second lines must
            // be drawn alike.
            QVERIFY2(drawnAlike(shown, shownLine(withSpaces(real.text)), "banner"), real.name);
        }
        // A last message keeps the card up for the check of its place and the screenshot.
        QVERIFY(!shownLine(realTexts().constFirst().text).isNull());
        QTRY_VERIFY(banner.isCardShown() && banner.card()->geometry().top() == 8);
        QVERIFY(!ScreenArtifacts::saveScreenshot(&banner, QStringLiteral("real_texts_banner")).isEmpty());
    }
};

// QTEST_MAIN creates a QApplication, which the widgets, focus checks and grabs in these tests
// need.
QTEST_MAIN(TestRealTexts)
#include "tst_real_texts.moc"
