// Guards emoji sequences drawn whole: a joined, keycap, flag, tag or toned emoji cut into pieces by the
// font chain (🤷‍♂️ as 🤷 ♂, 🏳️‍🌈 as 🏳 🌈, 1️⃣ as "1" and a box) in a bubble,
// a sender's name, a reaction chip, a one-line text or the emoji picker. Each place draws the text beside the
// same text with 😀 in place of each sequence: the sequence's ink must be no wider than the face's, in no more
// pieces, and about as much: a sequence drawn as nothing fails too.

#include "features/chat/presentation/widgets/fx/emoji_grid_view.h"
#include "features/chat/presentation/widgets/timeline/channel_message_list.h"
#include "features/chat/presentation/widgets/timeline/hover_action_bar.h"
#include "features/chat/presentation/widgets/timeline/message_filter_model.h"
#include "features/chat/presentation/widgets/timeline/message_list_view.h"
#include "features/chat/presentation/widgets/timeline/message_row_controller.h"
#include "support/screen_artifacts.h"
#include "timeline_support/timeline_stack.h"
#include "tulvane/tulvane_fonts.h"
#include "tulvane/tulvane_text_line.h"
#include "tulvane/tulvane_theme.h"

#include <QHash>
#include <QJsonObject>
#include <QPainter>
#include <QRegularExpression>
#include <QTest>
#include <memory>

using namespace vesk;
using vesk::testing::TimelineStack;
using vesk::testsupport::ScreenArtifacts;

namespace {

const QString kFace = QStringLiteral("😀");
// More than antialiasing moves an edge; less than the narrowest piece a split leaves (a digit, ♂).
constexpr int kTolerance = 2;

// Texts as people write them. A single sequence is compared with 😀 alone; the mix with its sequences
// each replaced by 😀.
void addSamples()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("reference");
    const QList<std::pair<const char *, QString>> single {
        {"man shrugging", QStringLiteral("🤷‍♂️")},
        {"woman raising hand", QStringLiteral("🙋‍♀️")},
        {"rainbow flag", QStringLiteral("🏳️‍🌈")},
        {"heart on fire", QStringLiteral("❤️‍🔥")},
        {"keycap one", QStringLiteral("1️⃣")},
        {"keycap hash", QStringLiteral("#️⃣")},
        {"woman technologist", QStringLiteral("👩‍💻")},
        {"family", QStringLiteral("👨‍👩‍👧‍👦")},
        {"thumbs up, medium skin", QStringLiteral("👍🏽")},
        {"flag of Brazil", QStringLiteral("🇧🇷")},
        {"flag of Scotland", QStringLiteral("🏴󠁧󠁢󠁳󠁣󠁴󠁿")},
    };
    for (const auto &[tag, text] : single)
        QTest::newRow(tag) << text << kFace;
    QTest::newRow("text and emoji") << QStringLiteral("Bora 🤷‍♂️ 1️⃣ ok 🏳️‍🌈!")
                                    << QStringLiteral("Bora 😀 😀 ok 😀!");
}

bool isMix(const QString &reference)
{
    return reference != kFace;
}

// Where a region of a picture is inked: columns holding a pixel unlike the region's commonest colour.
struct Ink
{
    int left = -1;
    int right = -1;
    int pieces = 0;
    int columns = 0;
    int width() const { return left < 0 ? 0 : right - left + 1; }
    QString describe() const
    {
        return QStringLiteral("%1 px wide in %2 pieces, %3 columns inked")
            .arg(width())
            .arg(pieces)
            .arg(columns);
    }
};

bool unlike(QRgb a, QRgb b)
{
    return std::abs(qRed(a) - qRed(b)) + std::abs(qGreen(a) - qGreen(b)) + std::abs(qBlue(a) - qBlue(b)) > 60;
}

Ink inkOf(const QImage &picture, const QRect &region)
{
    const QImage image = picture.copy(region).convertToFormat(QImage::Format_RGB32);
    QHash<QRgb, int> counts;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x)
            ++counts[image.pixel(x, y)];
    }
    QRgb background = 0;
    for (auto it = counts.cbegin(); it != counts.cend(); ++it) {
        if (it.value() > counts.value(background))
            background = it.key();
    }
    Ink ink;
    bool inPiece = false;
    for (int x = 0; x < image.width(); ++x) {
        bool inked = false;
        for (int y = 0; y < image.height() && !inked; ++y)
            inked = unlike(image.pixel(x, y), background);
        if (inked) {
            ++ink.columns;
            if (ink.left < 0)
                ink.left = x;
            ink.right = x;
            if (!inPiece)
                ++ink.pieces;
        }
        inPiece = inked;
    }
    return ink;
}

// The sequence drawn as one emoji: as narrow as the face, in as few pieces, and drawn: an emoji fills
// about as many columns as the face, so one drawn as nothing leaves far fewer.
void verifyWhole(const char *place, const Ink &ink, const Ink &reference)
{
    const QString seen
        = QStringLiteral("%1: %2; with 😀: %3").arg(place, ink.describe(), reference.describe());
    QVERIFY2(reference.width() > 0, qPrintable(seen));
    QVERIFY2(ink.width() <= reference.width() + kTolerance, qPrintable(seen));
    QVERIFY2(ink.pieces <= reference.pieces, qPrintable(seen));
    QVERIFY2(ink.columns * 4 >= reference.columns * 3, qPrintable(seen));
}

QString fileTag()
{
    return QString::fromLatin1(QTest::currentDataTag())
        .replace(QRegularExpression(QStringLiteral("\\W+")), QStringLiteral("_"));
}

} // namespace

class TestEmojiSequences : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void wholeInBubbleNameAndReaction_data() { addSamples(); }
    void wholeInBubbleNameAndReaction();
    void wholeOnOneLine_data() { addSamples(); }
    void wholeOnOneLine();
    void wholeInThePicker_data() { addSamples(); }
    void wholeInThePicker();

private:
    TimelineStack _stack;
    std::unique_ptr<ChannelMessageList> _list;
    int _posted = 0;
};

void TestEmojiSequences::initTestCase()
{
    tulvane::TulvaneTheme::install();
    TimelineServices services;
    services.chatServer = _stack.serverUrl();
    _list = std::make_unique<ChannelMessageList>(_stack.cubit, ChannelMessageList::Options {},
                                                 std::move(services));
    _list->resize(720, 560);
    QVERIFY(_stack.signInAndOpen());
    _list->show();
    _list->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(_list.get()));
    // At rest: the pointer away from the list, so no row shows its hover bar.
    QCursor::setPos(_list->mapToGlobal(QPoint(_list->width() + 100, _list->height() + 100)));
}

void TestEmojiSequences::wholeInBubbleNameAndReaction()
{
    QFETCH(QString, text);
    QFETCH(QString, reference);
    // From two people named after the texts, so each message shows its sender's name; each gets the
    // sequence (or 😀) as a reaction.
    QStringList ids;
    for (const QString &each : {text, reference}) {
        const QString id = QStringLiteral("m%1").arg(++_posted);
        _stack.incoming(id, QStringLiteral("Oi ") + each,
                        {{QStringLiteral("sender_name"), QString(QStringLiteral("Bia ") + each)}});
        QVERIFY(_stack.waitCount(_posted));
        if (!isMix(reference))
            _stack.cubit.addReaction(id, each);
        ids << id;
    }
    MessageListView *view = _list->view();
    const auto layoutOf = [&](const QString &id) -> const RowLayout & {
        return view->layoutFor(_list->filtered()->rowOf(id));
    };
    if (!isMix(reference))
        QTRY_VERIFY(!layoutOf(ids[0]).chips.isEmpty() && !layoutOf(ids[1]).chips.isEmpty());
    view->refineAll();
    QTRY_VERIFY(view->isAtBottom());
    QTRY_VERIFY(!_list->rows()->hoverBar()->isVisible());
    QCoreApplication::processEvents();
    const QImage grab = view->viewport()->grab().toImage();
    ScreenArtifacts::savePicture(QPixmap::fromImage(grab),
                                 QStringLiteral("emoji_sequence_bubble_") + fileTag());

    QList<Ink> bubble, name, chip;
    for (const QString &id : ids) {
        const int row = _list->filtered()->rowOf(id);
        const RowLayout &l = view->layoutFor(row);
        const auto onScreen
            = [&](const QRect &r) { return QRect(view->toViewport(row, r.topLeft()), r.size()); };
        bubble << inkOf(grab, onScreen(l.text.rect));
        // The name's box is as wide as the name measures: the ink is looked for up to the bubble's edge.
        name << inkOf(
            grab, onScreen(QRect(l.senderName.topLeft(), QPoint(l.bubble.right(), l.senderName.bottom()))));
        if (!l.chips.isEmpty())
            chip << inkOf(grab, onScreen(l.chips.first().adjusted(4, 3, -4, -3)));
    }
    verifyWhole("bubble", bubble[0], bubble[1]);
    verifyWhole("name", name[0], name[1]);
    if (!isMix(reference))
        verifyWhole("reaction chip", chip[0], chip[1]);
}

void TestEmojiSequences::wholeOnOneLine()
{
    QFETCH(QString, text);
    QFETCH(QString, reference);
    QImage picture(640, 80, QImage::Format_ARGB32_Premultiplied);
    picture.fill(QColor(0x1E, 0x29, 0x3B));
    QPainter painter(&picture);
    painter.setFont(tulvane::TulvaneFonts::bodyFont());
    painter.setPen(Qt::white);
    const QRect first(8, 0, 624, 40);
    const QRect second = first.translated(0, 40);
    tulvane::drawTextLine(painter, first, Qt::AlignLeft | Qt::AlignVCenter, QStringLiteral("Ana ") + text);
    tulvane::drawTextLine(painter, second, Qt::AlignLeft | Qt::AlignVCenter,
                          QStringLiteral("Ana ") + reference);
    painter.end();
    ScreenArtifacts::savePicture(QPixmap::fromImage(picture),
                                 QStringLiteral("emoji_sequence_line_") + fileTag());
    verifyWhole("one-line text", inkOf(picture, first), inkOf(picture, second));
}

void TestEmojiSequences::wholeInThePicker()
{
    QFETCH(QString, text);
    QFETCH(QString, reference);
    if (isMix(reference))
        QSKIP("the picker shows single emoji");
    EmojiGridView grid({text, reference});
    grid.resize(360, 120);
    // Neither cell lit as the current one or by wherever the pointer happens to be.
    grid.setFocusPolicy(Qt::NoFocus);
    grid.viewport()->setAttribute(Qt::WA_Hover, false);
    grid.show();
    QVERIFY(QTest::qWaitForWindowExposed(&grid));
    const QImage grab = grid.viewport()->grab().toImage();
    ScreenArtifacts::savePicture(QPixmap::fromImage(grab),
                                 QStringLiteral("emoji_sequence_picker_") + fileTag());
    verifyWhole("picker cell", inkOf(grab, grid.cellRect(0).adjusted(2, 2, -2, -2)),
                inkOf(grab, grid.cellRect(1).adjusted(2, 2, -2, -2)));
}

QTEST_MAIN(TestEmojiSequences)
#include "tst_emoji_sequences.moc"
