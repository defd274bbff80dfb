// Guards the theme's widgets: a colour off the palette, an animation while hidden, focus kept when closed.
#include "features/call/presentation/widgets/call_icons.h"
#include "features/chat/presentation/widgets/dialogs/dialog_kit.h"
#include "features/chat/presentation/widgets/fx/fx_icons.h"
#include "features/chat/presentation/widgets/top_bar_icons.h"
#include "support/screen_artifacts.h"
#include "support/screen_checks.h"
#include "tulvane/audio_wave_indicator.h"
#include "tulvane/tulvane_colors.h"
#include "tulvane/tulvane_elided_label.h"
#include "tulvane/tulvane_fonts.h"
#include "tulvane/tulvane_message_edit.h"
#include "tulvane/tulvane_overlay.h"
#include "tulvane/tulvane_role.h"
#include "tulvane/tulvane_snackbar_host.h"
#include "tulvane/tulvane_style.h"
#include "tulvane/tulvane_switch.h"
#include "tulvane/tulvane_text_field.h"
#include "tulvane/tulvane_text_line.h"
#include "tulvane/tulvane_theme.h"
#include "tulvane/tulvane_wrapping_label.h"

#include <QApplication>
#include <QClipboard>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMimeData>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRawFont>
#include <QScrollBar>
#include <QShortcut>
#include <QSignalSpy>
#include <QStyle>
#include <QStyleFactory>
#include <QTest>
#include <QTextBoundaryFinder>
#include <QTextLayout>
#include <QToolButton>
#include <QWidgetAction>
#include <memory>

using namespace vesk;
using namespace vesk::tulvane;
using vesk::testsupport::ScreenArtifacts;
using vesk::testsupport::ScreenChecks;

// QTest::addColumn and QFETCH need the enum registered as a metatype.
Q_DECLARE_METATYPE(TulvaneModalLayer::Kind)

namespace {

// A 1280 x 720 window on the page colour with one focused field, the way screens sit in the main window.
struct Window
{
    // The page colour fills the background so grabs show it; outside gets focus only after the
    // window is exposed, and every test built on Window starts with outside focused, as
    // layerClosesWithEscapeAndReturnsFocus checks.
    Window()
    {
        QPalette palette = widget.palette();
        palette.setColor(QPalette::Window, colors::page);
        widget.setPalette(palette);
        widget.setAutoFillBackground(true);
        widget.resize(1280, 720);
        // Owned by widget, at (24, 24) and 300 x 44, so its last row is 67; layerPlacement and
        // barrierClickAndEscapeOptions rely on this rectangle.
        outside = new QLineEdit(&widget);
        outside->setObjectName(QStringLiteral("outside"));
        outside->setGeometry(24, 24, 300, 44);
        widget.show();
        QVERIFY(QTest::qWaitForWindowExposed(&widget));
        outside->setFocus();
    }
    QWidget widget;
    QLineEdit *outside = nullptr;
};

// Content with two fields, so focus movement inside the layer can be seen.
QWidget *twoFieldContent()
{
    // Returned without a parent: the layer it is shown in takes it.
    auto *content = new QWidget;
    auto *layout = new QVBoxLayout(content);
    layout->setContentsMargins(24, 24, 24, 24);
    auto *first = new QLineEdit;
    first->setObjectName(QStringLiteral("first"));
    auto *second = new QLineEdit;
    second->setObjectName(QStringLiteral("second"));
    layout->addWidget(first);
    layout->addWidget(second);
    // A minimum size gives the layer's surface a definite size to centre and clamp.
    content->setMinimumSize(320, 140);
    return content;
}

QImage rendered(QWidget *widget, const QColor &background)
{
    // Filled first and drawn with DrawChildren only, so wherever the widget paints nothing the
    // given background shows.
    QImage image(widget->size(), QImage::Format_ARGB32_Premultiplied);
    image.fill(background);
    widget->render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
    return image;
}

bool near(const QColor &a, const QColor &b, int tolerance)
{
    // Alpha is ignored and each channel may differ by up to tolerance: (10, 20, 30) and (12, 18,
    // 30) are near at tolerance 2.
    return qAbs(a.red() - b.red()) <= tolerance && qAbs(a.green() - b.green()) <= tolerance
        && qAbs(a.blue() - b.blue()) <= tolerance;
}

} // namespace

class TestTulvane : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void barHeights_data();
    void barHeights();
    void paintedBarsFollowTheFormula();
    void waveMovesAtItsFrameRate();
    void waveAnimatesOnlyWhileShown();
    void darkFormReadsDarkSchemeButKeepsComponents();
    void elevatedButtonDrawsWhiteTextOnNavy();
    void emojiRendersInColour();
    void everyWeightAskedForHasItsOwnFace_data();
    void everyWeightAskedForHasItsOwnFace();
    void iconsAskedAgainAreTheSamePicture_data();
    void iconsAskedAgainAreTheSamePicture();
    void emojiClustersTakeTheEmojiFont_data();
    void emojiClustersTakeTheEmojiFont();
    void everyCharacterBesideAStraySelectorIsDrawn_data();
    void everyCharacterBesideAStraySelectorIsDrawn();
    void snackbarsShowInOrderWithFailureRed();
    void snackbarExpiresAfterItsDuration();
    void withdrawnNoticeGoesAlone_data();
    void withdrawnNoticeGoesAlone();
    void layerClosesWithEscapeAndReturnsFocus_data();
    void layerClosesWithEscapeAndReturnsFocus();
    void tabStaysInsideTheLayer();
    void returnPressesTheFocusedButton_data();
    void returnPressesTheFocusedButton();
    void barrierClickAndEscapeOptions();
    void windowShortcutsWaitWhileLayerIsOpen();
    void layerPlacement_data();
    void layerPlacement();
    void layersStayAboveLaterChildren();
    void textFieldLabelFloatsAndShowsError();
    void messageEditKeys_data();
    void messageEditKeys();
    void messageEditPastesPlainTextAndHandsOnImages();
    void messageEditGrowsToFiveLinesThenScrolls();
    void checksCatchOffThemeWidgetsAndClippedLabels();
    void checksCatchClippedButtonTexts_data();
    void checksCatchClippedButtonTexts();
    void messageEditHintFitsOnItsLine_data();
    void messageEditHintFitsOnItsLine();
    void checksCatchContentsOverMenuTexts_data();
    void checksCatchCoveredButtonsAndElidedChoices_data();
    void checksCatchCoveredButtonsAndElidedChoices();
    void checksCatchContentsOverMenuTexts();
    void popupsStayInsideTheirArea_data();
    void popupsStayInsideTheirArea();
    void buttonsOnTheDialogSurfaceAreReadable();
    void switchTogglesByClickAndSpace();
    void sampleDialogScreenshot();
    void keptTextLinesLandOnDrawTextsPixels_data();
    void keptTextLinesLandOnDrawTextsPixels();
    void styleDrawsItemTextsAsFusion_data();
    void styleDrawsItemTextsAsFusion();
    void wrappingLabelBreaksAWordOnlyWhenItMust_data();
    void wrappingLabelBreaksAWordOnlyWhenItMust();
};

void TestTulvane::initTestCase()
{
    // Installed once for the whole class: every later test relies on its palette, style and font.
    TulvaneTheme::install();
    QVERIFY(TulvaneTheme::isInstalled());
    // Inter (the build that draws what was typed) is really the face used, not a silent fallback.
    QCOMPARE(QFontInfo(QApplication::font()).family(), QStringLiteral("Inter Plain"));
    QCOMPARE(QApplication::font().pixelSize(), 14);
}

// The rows fit height / 4 + ((i + 4 * value) mod 4) * 3 * height / 16: at value 0 and height 16
// that is 4 + 3i, so 4, 7, 10, 13.
void TestTulvane::barHeights_data()
{
    QTest::addColumn<qreal>("value");
    QTest::addColumn<qreal>("height");
    QTest::addColumn<QList<qreal>>("expected");
    QTest::newRow("value 0, four bars") << 0.0 << 16.0 << QList<qreal> {4, 7, 10, 13};
    // Value 0.5 moves each bar two steps: bar 0 gets phase 2, so 4 + 2 * 3 = 10, while bar 2
    // reaches phase 4, wraps to 0 and gets 4.
    QTest::newRow("value 0.5 wraps the third bar") << 0.5 << 16.0 << QList<qreal> {10, 13, 4, 7};
    QTest::newRow("value 1 equals value 0") << 1.0 << 16.0 << QList<qreal> {4, 7, 10, 13};
    // At height 20 the base is 5 and the step 3.75; value 0.1 adds 0.4 of a step, so bar 0 is 5 +
    // 1.5 = 6.5.
    QTest::newRow("value 0.1, height 20") << 0.1 << 20.0 << QList<qreal> {6.5, 10.25, 14};
    // 0.99 gives bar 0 a phase of 3.96, so 4 + 3.96 * 3 = 15.88, just below the top before it
    // wraps back to 4.
    QTest::newRow("just below the wrap") << 0.99 << 16.0 << QList<qreal> {15.88};
}

void TestTulvane::barHeights()
{
    QFETCH(qreal, value);
    QFETCH(qreal, height);
    QFETCH(QList<qreal>, expected);
    // Only as many bars as a row lists are checked, to within 1e-9; a miss prints the height
    // actually computed.
    for (int i = 0; i < expected.size(); ++i)
        QVERIFY2(
            qAbs(AudioWaveIndicator::barHeight(i, value, height) - expected[i]) < 1e-9,
            qPrintable(
                QStringLiteral("bar %1: %2").arg(i).arg(AudioWaveIndicator::barHeight(i, value, height))));
}

void TestTulvane::waveMovesAtItsFrameRate()
{
    // The bars move while shown, repainted at the indicator's own pace, not the screen's; hidden, they rest.
    QWidget window;
    // Parented to window so it is shown with it: three bars in the accent colour, 16 px tall.
    auto *indicator = new AudioWaveIndicator(3, colors::accent, 16, &window);
    int paints = 0;
    QList<qreal> values;
    // Records each paint and the animation value at that moment; returning false lets the paint
    // reach the indicator.
    struct Counter : QObject
    {
        std::function<void()> counted;
        bool eventFilter(QObject *, QEvent *event) override
        {
            if (event->type() == QEvent::Paint)
                counted();
            return false;
        }
    } counter;
    counter.counted = [&] {
        ++paints;
        values.append(indicator->animationValue());
    };
    indicator->installEventFilter(&counter);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    // Reset once the window is exposed, so the paints of the first show do not count against the
    // frame rate.
    paints = 0;
    values.clear();
    QTest::qWait(1000);
    QVERIFY(indicator->isAnimating());
    // At most one repaint per frame period plus two of slack: a 50 ms frame would allow 1000 / 50
    // + 2 = 22 paints in the second waited.
    QVERIFY2(paints <= 1000 / AudioWaveIndicator::kFrameMs + 2, qPrintable(QString::number(paints)));
    // Two successive paints with different values prove the bars moved; an empty or constant list
    // fails.
    QVERIFY(std::adjacent_find(values.cbegin(), values.cend(), std::not_equal_to<>()) != values.cend());
    indicator->hide();
    QVERIFY(!indicator->isAnimating());
}

void TestTulvane::paintedBarsFollowTheFormula()
{
    // Not shown, so the animation stays at 0.
    AudioWaveIndicator indicator(4, colors::accent, 16);
    // Four bars at 6 px each make the 24 px width; the height is the one asked for.
    QCOMPARE(indicator.sizeHint(), QSize(24, 16));
    indicator.resize(indicator.sizeHint());
    // Drawn on black so the accent bars and their glow stand out by colour.
    const QImage image = rendered(&indicator, colors::black);
    const QList<int> expected {4, 7, 10, 13};
    for (int i = 0; i < 4; ++i) {
        const int x = 3 + 6 * i; // bar centre: margin 1.5 + half of 3, then 6 per bar
        int solid = 0;
        // Pixels within 40 of the accent down the bar's centre column give its height; one pixel
        // either way allows for antialiased ends.
        for (int y = 0; y < image.height(); ++y)
            solid += near(image.pixelColor(x, y), colors::accent, 40) ? 1 : 0;
        QVERIFY2(qAbs(solid - expected[i]) <= 1,
                 qPrintable(QStringLiteral("bar %1 is %2 high").arg(i).arg(solid)));
        // The glow tints the margin beside the bar.
        QVERIFY(image.pixelColor(x - 2, 8).blue() > 0);
    }
}

void TestTulvane::waveAnimatesOnlyWhileShown()
{
    QWidget host;
    auto *indicator = new AudioWaveIndicator(3, colors::accent, 16, &host);
    // Not animating before it is shown, even though the widget exists.
    QVERIFY(!indicator->isAnimating());
    host.show();
    QVERIFY(indicator->isAnimating());
    // The value starts at 0 and must leave it once the animation runs, bounded at 20 s.
    QVERIFY(QTest::qWaitFor([&] { return indicator->animationValue() > 0; }, 20000));
    // Hidden, the animation stops at once.
    indicator->hide();
    QVERIFY(!indicator->isAnimating());
}

void TestTulvane::darkFormReadsDarkSchemeButKeepsComponents()
{
    // Light and dark are built side by side; only their colour schemes differ.
    const TulvaneTheme light = TulvaneTheme::build();
    const TulvaneTheme dark = TulvaneTheme::buildDark();
    QVERIFY(!light.colorScheme().isDark);
    QVERIFY(dark.colorScheme().isDark);
    QCOMPARE(dark.colorScheme().background, QColor(0x12, 0x12, 0x12));
    QCOMPARE(light.colorScheme().background, QColor(Qt::white));
    QCOMPARE(dark.colorScheme().onPrimary, QColor(Qt::black));
    QCOMPARE(dark.colorScheme().onError, QColor(Qt::black));
    QCOMPARE(dark.colorScheme().outline(), QColor(0xF8, 0xFA, 0xFC));
    QCOMPARE(dark.colorScheme().secondary, QColor(0x5D, 0xAD, 0xE2));
    // One style sheet for both forms: components keep their look and only scheme colours change.
    QCOMPARE(dark.styleSheet(), light.styleSheet());
    // A screen reading the installed palette sees the dark scheme.
    const QPalette installed = QApplication::palette();
    // The installed palette carries the dark scheme: Window is the dark background, Highlight its
    // secondary, with white button text.
    QCOMPARE(installed.color(QPalette::Window), dark.colorScheme().background);
    QCOMPARE(installed.color(QPalette::Highlight), dark.colorScheme().secondary);
    QCOMPARE(installed.color(QPalette::ButtonText), QColor(Qt::white));
}

void TestTulvane::elevatedButtonDrawsWhiteTextOnNavy()
{
    QWidget host;
    auto *button = new QPushButton(QStringLiteral("ENTRAR"), &host);
    // The theme's 20 px bold face, so the navy fill surrounds real text.
    QFont bold = TulvaneFonts::font(20, QFont::Bold);
    button->setFont(bold);
    host.resize(300, 120);
    button->setGeometry(20, 20, 200, 60);
    host.show();
    QVERIFY(QTest::qWaitForWindowExposed(&host));
    // Grabs the button alone, so every pixel counted belongs to it.
    const QImage image = button->grab().toImage();
    int navy = 0;
    int white = 0;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            const QColor c = image.pixelColor(x, y);
            navy += near(c, colors::navyPrimary, 6) ? 1 : 0;
            // Near-white is counted loosely, every channel above 235, to include the antialiased
            // edges of the text.
            white += (c.red() > 235 && c.green() > 235 && c.blue() > 235) ? 1 : 0;
        }
    }
    // Navy must cover more than half the button, and the text more than 30 pixels.
    QVERIFY2(navy > image.width() * image.height() / 2, qPrintable(QString::number(navy)));
    QVERIFY2(white > 30, qPrintable(QString::number(white)));
}

// Views set their icons again on every state change, and Qt's pixmap cache keeps a copy of every picture
// an icon shows at another size: an icon asked again must be the picture drawn before, or those copies
// pile up for the whole session. Another colour is another picture.
void TestTulvane::iconsAskedAgainAreTheSamePicture_data()
{
    // Three icons per row: two asked for the same way, and one in another colour.
    QTest::addColumn<QIcon>("first");
    QTest::addColumn<QIcon>("again");
    QTest::addColumn<QIcon>("otherColour");
    const QColor red(Qt::red);
    const QColor blue(Qt::blue);
    QTest::newRow("top bar") << topBarIcon(TopBarIcon::Search, red) << topBarIcon(TopBarIcon::Search, red)
                             << topBarIcon(TopBarIcon::Search, blue);
    QTest::newRow("call") << CallIcons::icon(CallIcons::Kind::hangUp, red)
                          << CallIcons::icon(CallIcons::Kind::hangUp, red)
                          << CallIcons::icon(CallIcons::Kind::hangUp, blue);
    QTest::newRow("effects") << FxIcons::close(red) << FxIcons::close(red) << FxIcons::close(blue);
    QTest::newRow("dialog person") << dialogs::personAddIcon(red) << dialogs::personAddIcon(red)
                                   << dialogs::personAddIcon(blue);
    QTest::newRow("dialog glyph") << dialogs::glyphIcon(QStringLiteral("@"), red)
                                  << dialogs::glyphIcon(QStringLiteral("@"), red)
                                  << dialogs::glyphIcon(QStringLiteral("@"), blue);
}

void TestTulvane::iconsAskedAgainAreTheSamePicture()
{
    QFETCH(QIcon, first);
    QFETCH(QIcon, again);
    QFETCH(QIcon, otherColour);
    // The pixmap cache names a copy after the icon's own pictures: the same icon, the same copies.
    QCOMPARE(again.cacheKey(), first.cacheKey());
    // Equal cache keys mean the second call returned the same icon data rather than an equal copy;
    // 13 x 13 asks for a size it is scaled to.
    const QSize shown(13, 13);
    const QImage drawn = first.pixmap(shown).toImage();
    QVERIFY(!drawn.isNull());
    // Another colour must give different pixels, so the sharing goes by colour and not one picture
    // for all.
    QVERIFY(otherColour.pixmap(shown).toImage() != drawn);
}

void TestTulvane::everyWeightAskedForHasItsOwnFace_data()
{
    QTest::addColumn<int>("weight");
    QTest::addColumn<bool>("italic");
    // Five weights, each upright and italic: ten rows, tagged like "bold" and "bold italic".
    const std::pair<const char *, QFont::Weight> weights[] = {{"regular", QFont::Normal},
                                                              {"medium", QFont::Medium},
                                                              {"semi-bold", QFont::DemiBold},
                                                              {"bold", QFont::Bold},
                                                              {"black", QFont::Black}};
    for (const auto &[name, weight] : weights) {
        QTest::newRow(name) << int(weight) << false;
        QTest::newRow(qPrintable(QStringLiteral("%1 italic").arg(QLatin1String(name))))
            << int(weight) << true;
    }
}

// The weights the screens and style sheets ask for, upright and italic, are each drawn by Inter's own
// face of that weight and slant, not by a neighbouring weight or a slanted upright face.
void TestTulvane::everyWeightAskedForHasItsOwnFace()
{
    QFETCH(int, weight);
    QFETCH(bool, italic);
    // Built through the theme's own font call at 14 px with the weight asked for.
    QFont font = TulvaneFonts::font(14, QFont::Weight(weight));
    font.setItalic(italic);
    // fromFont resolves the face the engine will actually draw with, not the request.
    const QRawFont face = QRawFont::fromFont(font);
    QCOMPARE(face.familyName(), QStringLiteral("Inter Plain"));
    // The face file's own weight class and italic bit (OS/2 table): the engine reports the weight asked
    // for even where it draws a neighbouring face.
    const QByteArray os2 = face.fontTable("OS/2");
    // At least 64 bytes, enough to reach byte 63 below.
    QVERIFY(os2.size() >= 64);
    // usWeightClass is big-endian at bytes 4 and 5: bold is 700, stored as 0x02 and 0xBC and read
    // back as 2 << 8 | 188.
    QCOMPARE(quint8(os2[4]) << 8 | quint8(os2[5]), weight);
    // Bit 0 of fsSelection, whose low byte is byte 63, is the italic bit.
    QCOMPARE(bool(quint8(os2[63]) & 1), italic);
}

void TestTulvane::emojiRendersInColour()
{
    // The application font as installed, only larger.
    QFont large = QApplication::font();
    // Only the size changes: the family stays the installed application font.
    large.setPixelSize(48);
    // A single emoji, sized to itself by adjustSize so its pixels fill most of the grab.
    QLabel label(QStringLiteral("🐕"));
    label.setFont(large);
    label.adjustSize();
    label.show();
    QVERIFY(QTest::qWaitForWindowExposed(&label));
    const QImage image = label.grab().toImage();
    QVERIFY2(ScreenChecks::colouredPixelCount(image) > 100,
             qPrintable(QString::number(ScreenChecks::colouredPixelCount(image))));
    // The same check on plain text in the theme's text colour finds nothing: the count comes from the
    // emoji's own colours.
    QLabel text(QStringLiteral("Vesk"));
    // Plain text at the same size, grabbed without being shown.
    text.setFont(large);
    text.adjustSize();
    QCOMPARE(ScreenChecks::colouredPixelCount(text.grab().toImage()), 0);
}

void TestTulvane::emojiClustersTakeTheEmojiFont_data()
{
    QTest::addColumn<QString>("text");
    // Start and length of each range that must take the emoji font.
    QTest::addColumn<QList<QPoint>>("ranges");

    // Ranges count UTF-16 units: the heart and its U+FE0F selector make two.
    QTest::newRow("heart") << QStringLiteral("❤️") << QList<QPoint> {{0, 2}};
    // The sun sits at 2 with its selector at 3; space, b and space take 4 to 6, so the warning
    // sign starts at 7, again two long.
    QTest::newRow("inside text") << QStringLiteral("a ☀️ b ⚠️") << QList<QPoint> {{2, 2}, {7, 2}};
    // The flag base is a surrogate pair at 1 and 2 and its selector is at 3: length 3.
    QTest::newRow("base outside the BMP") << QStringLiteral("x🏳️") << QList<QPoint> {{1, 3}};
    // A heart with no selector stays text; the face at 2 is a surrogate pair, length 2.
    QTest::newRow("plain heart, face") << QStringLiteral("❤ 👍") << QList<QPoint> {{2, 2}};
    // The joined sequence is one range of five units: the surrogate pair, the joiner, the male
    // sign and its selector.
    QTest::newRow("joined, whole") << QStringLiteral("a 🤷‍♂️ b") << QList<QPoint> {{2, 5}};
    // The digit at 3, its selector and the enclosing keycap make three units.
    QTest::newRow("keycap") << QStringLiteral("nº 1️⃣") << QList<QPoint> {{3, 3}};
    // A keycap without a selector still takes the emoji font: two units from 0.
    QTest::newRow("keycap without selector") << QStringLiteral("#⃣") << QList<QPoint> {{0, 2}};
    // Adjacent emoji merge into one range: two regional indicators (four units) and a thumb with a
    // skin tone (four) give 8, and "!" stays text.
    QTest::newRow("neighbours share a range")
        << QStringLiteral("🇧🇷👍🏽!") << QList<QPoint> {{0, 8}};
    // The black flag, its tag characters and the cancel tag are all surrogate pairs: 14 units in
    // one range.
    QTest::newRow("subdivision flag")
        << QStringLiteral("🏴󠁧󠁢󠁳󠁣󠁴󠁿") << QList<QPoint> {{0, 14}};
    // A letter does not become emoji because a selector follows it.
    QTest::newRow("letter with a selector") << QStringLiteral("a\uFE0F") << QList<QPoint> {};
    // A joiner after a Devanagari conjunct shapes the script and stays with the text fonts.
    QTest::newRow("joiner shaping a script") << QStringLiteral("क्\u200D") << QList<QPoint> {};
    QTest::newRow("copyright sign as text") << QStringLiteral("© 2026") << QList<QPoint> {};
    // A selector with nothing to select draws nothing in any font.
    QTest::newRow("lone selector first") << QStringLiteral("\uFE0Fa") << QList<QPoint> {{0, 1}};
    // What the emoji font would draw wrong or not at all stays with the text fonts.
    QTest::newRow("arrow with a stray selector") << QStringLiteral("→\uFE0F") << QList<QPoint> {};
    // No range at all: neither the face nor its accent is split out for the emoji font.
    QTest::newRow("face with an accent") << QStringLiteral("😀\u0301") << QList<QPoint> {};
    QTest::newRow("digit with a selector, no keycap")
        << QStringLiteral("Passo 1\uFE0F feito") << QList<QPoint> {};
}

void TestTulvane::emojiClustersTakeTheEmojiFont()
{
    QFETCH(QString, text);
    QFETCH(QList<QPoint>, ranges);
    QList<QPoint> found;
    // Every returned range must name only the emoji family, and their starts and lengths, in
    // order, must match the row.
    for (const QTextLayout::FormatRange &range : TulvaneFonts::emojiRanges(text)) {
        found.append(QPoint(range.start, range.length));
        QCOMPARE(range.format.fontFamilies().toStringList(),
                 QStringList {QStringLiteral("Noto Color Emoji")});
    }
    QCOMPARE(found, ranges);

    // Laid out with those ranges, the heart comes out in colour although Inter has a plain one.
    if (QTest::currentDataTag() != QLatin1String("heart"))
        return;
    // Only the heart row is drawn: Inter has its own plain heart, so colour proves the ranges
    // reach the drawing; 48 px drawn at (8, 8) fits the 96 x 96 image.
    QTextLayout layout(text, TulvaneFonts::font(48));
    layout.setFormats(TulvaneFonts::emojiRanges(text));
    layout.beginLayout();
    layout.createLine();
    layout.endLayout();
    QImage image(96, 96, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::white);
    QPainter painter(&image);
    layout.draw(&painter, QPointF(8, 8));
    painter.end();
    QVERIFY(ScreenChecks::colouredPixelCount(image) > 100);
}

void TestTulvane::everyCharacterBesideAStraySelectorIsDrawn_data()
{
    QTest::addColumn<QString>("text");
    // The text without its stray selectors: how it must look.
    QTest::addColumn<QString>("plain");
    // The second column is how the first must look once its stray selectors are dropped.
    QTest::newRow("arrow") << QStringLiteral("Ir → próxima →\uFE0F fim")
                           << QStringLiteral("Ir → próxima → fim");
    // No stray selector here, so both columns are the same; the accent is checked by the loop
    // below.
    QTest::newRow("face with an accent")
        << QStringLiteral("Olá 😀\u0301 tudo bem") << QStringLiteral("Olá 😀\u0301 tudo bem");
    QTest::newRow("digit") << QStringLiteral("Passo 1\uFE0F feito") << QStringLiteral("Passo 1 feito");
    QTest::newRow("beside a heart") << QStringLiteral("❤️ →\uFE0F 2\uFE0F ok")
                                    << QStringLiteral("❤️ → 2 ok");
}

// Each character leaves ink (the text drawn without it differs), and a stray selector changes nothing.
void TestTulvane::everyCharacterBesideAStraySelectorIsDrawn()
{
    QFETCH(QString, text);
    QFETCH(QString, plain);
    // Each call draws a fresh 360 x 40 white image in black at 20 px through drawTextLine, so two
    // calls compare pixel for pixel.
    const auto drawn = [](const QString &line) {
        QImage image(360, 40, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::white);
        QPainter painter(&image);
        painter.setFont(TulvaneFonts::font(20));
        painter.setPen(Qt::black);
        drawTextLine(painter, QRectF(4, 0, 352, 40), Qt::AlignLeft | Qt::AlignVCenter, line);
        return image;
    };
    const QImage image = drawn(text);
    // One picture per row, named after its tag with spaces turned into underscores.
    ScreenArtifacts::savePicture(QPixmap::fromImage(image),
                                 QStringLiteral("stray_selector_")
                                     + QString::fromLatin1(QTest::currentDataTag()).replace(u' ', u'_'));
    // Pixel-equal: the stray selector may not shift, widen or mark anything.
    QVERIFY2(image == drawn(plain), "the stray selector changes how the text is drawn");
    for (qsizetype at = 0; at < text.size(); ++at) {
        const QChar c = text.at(at);
        // Spaces may leave no ink, selectors are what the row is about, and a low surrogate is
        // removed with the high one before it.
        if (c.isSpace() || c == QChar(0xFE0F) || c.isLowSurrogate())
            continue;
        QString without = text;
        // A high surrogate is removed with its pair, so a whole emoji goes; the combining accent
        // U+0301 is removed alone and must also change the picture.
        without.remove(at, c.isHighSurrogate() ? 2 : 1);
        QVERIFY2(drawn(without) != image,
                 qPrintable(QStringLiteral("U+%1 at %2 leaves no ink")
                                .arg(c.unicode(), 4, 16, QLatin1Char('0'))
                                .arg(at)));
    }
}

void TestTulvane::snackbarsShowInOrderWithFailureRed()
{
    Window window;
    // Any widget in the window leads to the same overlay.
    TulvaneOverlay &overlay = TulvaneOverlay::of(window.outside);
    QCOMPARE(&TulvaneOverlay::of(&window.widget), &overlay);
    TulvaneSnackbarHost *bar = overlay.snackbars();
    // Hidden while nothing is queued.
    QVERIFY(!bar->isVisible());

    const TulvaneNotice sending(QStringLiteral("Enviando foto.png..."), TulvaneNotice::Kind::Info, 60000);
    const TulvaneNotice failed(QStringLiteral("⚠️ Não foi possível carregar o áudio."),
                               TulvaneNotice::Kind::Failure, 60000);
    const TulvaneNotice copied(QStringLiteral("Copiado para a área de transferência!"),
                               TulvaneNotice::Kind::Info, 60000, colors::accent);
    // The first notice shows at once; the next two wait in the order given.
    overlay.showSnackbar(sending);
    overlay.showSnackbar(failed);
    overlay.showSnackbar(copied);
    QCOMPARE(bar->current(), sending);
    QCOMPARE(bar->pending(), (QList<TulvaneNotice> {failed, copied}));
    QVERIFY(bar->isVisible());
    QCOMPARE(bar->label()->text(), sending.text);
    // At the bottom of the window, clear of the edges.
    QVERIFY(window.widget.rect().contains(bar->geometry()));
    // bottom() is the last row, top + height - 1: in the 720 px window that is 703, leaving 16 px
    // below the bar.
    QCOMPARE(bar->geometry().bottom(), window.widget.height() - 17);

    bar->dismissCurrent();
    QCOMPARE(bar->current(), failed);
    QCOMPARE(bar->label()->text(), failed.text);
    const QImage image = bar->grab().toImage();
    // Four pixels in from the left at mid-height lies on the bar's background, red for a Failure.
    QVERIFY(near(image.pixelColor(4, image.height() / 2), colors::dangerRed, 4));
    // The long failure text must fit its label.
    QVERIFY(ScreenChecks::labelsThatDoNotFit(bar).isEmpty());

    bar->dismissCurrent();
    QCOMPARE(bar->current(), copied);
    // A colour given with the notice overrides its kind; a Success without one gets the online
    // green.
    QCOMPARE(TulvaneSnackbarHost::backgroundFor(copied), colors::accent);
    QCOMPARE(
        TulvaneSnackbarHost::backgroundFor(TulvaneNotice(QStringLiteral("ok"), TulvaneNotice::Kind::Success)),
        colors::onlineGreen);
    bar->dismissCurrent();
    // Once the queue is empty nothing is current and the bar hides.
    QVERIFY(!bar->current());
    QVERIFY(!bar->isVisible());
}

void TestTulvane::snackbarExpiresAfterItsDuration()
{
    Window window;
    TulvaneOverlay &overlay = TulvaneOverlay::of(&window.widget);
    // A 5 ms notice expires on its own; the next in line then shows and stays for its 60 s.
    overlay.showSnackbar(TulvaneNotice(QStringLiteral("primeiro"), TulvaneNotice::Kind::Info, 5));
    overlay.showSnackbar(TulvaneNotice(QStringLiteral("segundo"), TulvaneNotice::Kind::Failure, 60000));
    // qWaitFor with its default bound of 5 s.
    QVERIFY(
        QTest::qWaitFor([&] { return overlay.snackbars()->current()->text == QStringLiteral("segundo"); }));
    QVERIFY(overlay.snackbars()->isVisible());
}

void TestTulvane::withdrawnNoticeGoesAlone_data()
{
    // Steps: "+text" queues a notice, "-" dismisses the one on show, "wN" withdraws the Nth queued (the
    // last step).
    QTest::addColumn<QStringList>("steps");
    // The text on show first, then the waiting ones in order.
    QTest::addColumn<QStringList>("shownThenWaiting");
    // Whether the withdrawal changed the notice on show (a notice that stays is not shown afresh).
    QTest::addColumn<bool>("shownChanged");
    // Texts with emoji and long failure lines, as the bar shows them.
    const QString sending = QStringLiteral("Enviando relatório 📊.pdf...");
    const QString failed = QStringLiteral("❌ Erro ao enviar arquivo: Upload falhou (HTTP 500)");
    const QString copied = QStringLiteral("Copiado para a área de transferência!");
    // Withdrawing the notice on show brings up the next at once: one change.
    QTest::newRow("on show: the next shows at once")
        << QStringList {"+" + sending, "+" + failed, "w0"} << QStringList {failed} << true;
    // Ticket 1 is the second notice queued, still waiting: copied stays on show, with no change
    // signal.
    QTest::newRow("waiting: the one on show stays")
        << QStringList {"+" + copied, "+" + sending, "+" + failed, "w1"} << QStringList {copied, failed}
        << false;
    // Two notices with the same text: ticket 1 removes the waiting one and not the equal one on
    // show, so withdrawal goes by ticket, not by text.
    QTest::newRow("alike on show stays when the waiting one goes")
        << QStringList {"+" + sending, "+" + sending, "w1"} << QStringList {sending} << false;
    // Ticket 0 names a notice already dismissed; the later one with the same text is untouched.
    QTest::newRow("gone already: its alike stays")
        << QStringList {"+" + sending, "-", "+" + sending, "w0"} << QStringList {sending} << false;
    // The last notice withdrawn: the list empties, the bar hides, and that counts as one change.
    QTest::newRow("the last: the bar hides") << QStringList {"+" + sending, "w0"} << QStringList() << true;
}

void TestTulvane::withdrawnNoticeGoesAlone()
{
    QFETCH(QStringList, steps);
    QFETCH(QStringList, shownThenWaiting);
    QFETCH(bool, shownChanged);
    Window window;
    TulvaneOverlay &overlay = TulvaneOverlay::of(&window.widget);
    TulvaneSnackbarHost *bar = overlay.snackbars();
    QList<quint64> tickets;
    // Every step but the last, which is the withdrawal. Tickets are indexed by "+" steps alone, so
    // the N in "wN" counts queued notices, not steps.
    for (const QString &step : steps.first(steps.size() - 1)) {
        if (step.startsWith(QLatin1Char('+')))
            tickets << overlay.showSnackbar(TulvaneNotice(step.mid(1), TulvaneNotice::Kind::Info, 60000));
        else
            bar->dismissCurrent();
    }
    // Spied only now, so only changes caused by the withdrawal are counted.
    QSignalSpy changes(bar, &TulvaneSnackbarHost::currentChanged);
    // "w1".mid(1).toInt() gives 1, the second ticket.
    bar->withdraw(tickets.at(steps.last().mid(1).toInt()));
    QStringList texts;
    if (bar->current())
        texts << bar->current()->text;
    for (const TulvaneNotice &notice : bar->pending())
        texts << notice.text;
    QCOMPARE(texts, shownThenWaiting);
    QCOMPARE(changes.size(), shownChanged ? 1 : 0);
    // Visible exactly when something is on show or waiting.
    QCOMPARE(bar->isVisible(), !texts.isEmpty());
    // The label must show the current notice's text after the change.
    if (bar->current())
        QCOMPARE(bar->label()->text(), bar->current()->text);
}

void TestTulvane::layerClosesWithEscapeAndReturnsFocus_data()
{
    // One row per kind of modal layer, each opened by its own overlay call below.
    QTest::addColumn<TulvaneModalLayer::Kind>("kind");
    QTest::newRow("dialog") << TulvaneModalLayer::Kind::Dialog;
    QTest::newRow("bottom sheet") << TulvaneModalLayer::Kind::BottomSheet;
    QTest::newRow("anchored panel") << TulvaneModalLayer::Kind::AnchoredPanel;
}

void TestTulvane::layerClosesWithEscapeAndReturnsFocus()
{
    QFETCH(TulvaneModalLayer::Kind, kind);
    Window window;
    QCOMPARE(window.widget.focusWidget(), window.outside);
    TulvaneOverlay &overlay = TulvaneOverlay::of(&window.widget);
    QWidget *content = twoFieldContent();
    TulvaneModalLayer *layer = nullptr;
    switch (kind) {
    case TulvaneModalLayer::Kind::Dialog:
        layer = overlay.showDialog(content);
        break;
    case TulvaneModalLayer::Kind::BottomSheet:
        layer = overlay.showBottomSheet(content);
        break;
    case TulvaneModalLayer::Kind::AnchoredPanel:
        // The anchored panel needs an anchor; the outside field serves.
        layer = overlay.showAnchoredPanel(window.outside, content);
        break;
    }
    // finished carries the result code; Escape gives 0.
    QSignalSpy finished(layer, &TulvaneModalLayer::finished);
    // Goes null once the layer is deleted, which happens after it closes, not during.
    QPointer<TulvaneModalLayer> guard(layer);
    QCOMPARE(overlay.topLayer(), layer);
    // With no initial focus given, focus moves to the first field of the content.
    QCOMPARE(window.widget.focusWidget()->objectName(), QStringLiteral("first"));
    // enclosing finds the layer from a widget inside it.
    QCOMPARE(TulvaneModalLayer::enclosing(window.widget.focusWidget()), layer);

    QTest::keyClick(window.widget.focusWidget(), Qt::Key_Escape);
    QCOMPARE(finished.count(), 1);
    QCOMPARE(finished.at(0).at(0).toInt(), 0);
    // After Escape the layer is hidden and off the stack, and focus is back on outside, where it
    // was before opening.
    QVERIFY(!layer->isVisible());
    QCOMPARE(overlay.topLayer(), nullptr);
    QCOMPARE(window.widget.focusWidget(), window.outside);
    // The deletion is deferred, so it is waited for.
    QTRY_VERIFY(guard.isNull());
}

void TestTulvane::tabStaysInsideTheLayer()
{
    Window window;
    TulvaneOverlay &overlay = TulvaneOverlay::of(&window.widget);
    QWidget *content = twoFieldContent();
    auto *second = content->findChild<QLineEdit *>(QStringLiteral("second"));
    TulvaneLayerOptions options;
    options.initialFocus = second;
    overlay.showDialog(content, options);
    QCOMPARE(window.widget.focusWidget(), second);
    // Tab from the last field wraps to the first instead of leaving the layer.
    QTest::keyClick(second, Qt::Key_Tab);
    QCOMPARE(window.widget.focusWidget()->objectName(), QStringLiteral("first"));
    // Backtab from the first field wraps back to the last.
    QTest::keyClick(window.widget.focusWidget(), Qt::Key_Backtab);
    QCOMPARE(window.widget.focusWidget(), second);
    // A dialog opened from a dialog returns focus into the first one.
    TulvaneModalLayer *inner = overlay.showDialog(new QPushButton(QStringLiteral("OK")));
    // Two layers on the stack, the new one on top.
    QCOMPARE(overlay.layers().size(), 2);
    // Closed with result 1; focus returns to the field that held it in the outer layer.
    inner->dismiss(1);
    QCOMPARE(window.widget.focusWidget(), second);
}

void TestTulvane::returnPressesTheFocusedButton_data()
{
    QTest::addColumn<TulvaneModalLayer::Kind>("kind");
    QTest::addColumn<QString>("focused");
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("modifiers");
    QTest::addColumn<int>("presses");
    QTest::newRow("Return, dialog") << TulvaneModalLayer::Kind::Dialog << "push" << int(Qt::Key_Return) << 0
                                    << 1;
    // Keypad Enter arrives with KeypadModifier, as a real keypad press does.
    QTest::newRow("keypad Enter, dialog")
        << TulvaneModalLayer::Kind::Dialog << "push" << int(Qt::Key_Enter) << int(Qt::KeypadModifier) << 1;
    QTest::newRow("Return on a tool button, sheet")
        << TulvaneModalLayer::Kind::BottomSheet << "tool" << int(Qt::Key_Return) << 0 << 1;
    QTest::newRow("Return, panel") << TulvaneModalLayer::Kind::AnchoredPanel << "push" << int(Qt::Key_Return)
                                   << 0 << 1;
    // Shift held: no press.
    QTest::newRow("Shift+Return is not a press")
        << TulvaneModalLayer::Kind::Dialog << "push" << int(Qt::Key_Return) << int(Qt::ShiftModifier) << 0;
    // Return in a line edit presses no button, even one in the same layer.
    QTest::newRow("Return in a field presses no button")
        << TulvaneModalLayer::Kind::Dialog << "field" << int(Qt::Key_Return) << 0 << 0;
}

void TestTulvane::returnPressesTheFocusedButton()
{
    QFETCH(TulvaneModalLayer::Kind, kind);
    QFETCH(QString, focused);
    QFETCH(int, key);
    QFETCH(int, modifiers);
    QFETCH(int, presses);
    Window window;
    TulvaneOverlay &overlay = TulvaneOverlay::of(&window.widget);
    auto *content = new QWidget;
    auto *layout = new QVBoxLayout(content);
    auto *field = new QLineEdit(content);
    auto *push = new QPushButton(QStringLiteral("Apagar"), content);
    auto *tool = new QToolButton(content);
    tool->setText(QStringLiteral("Fechar"));
    // Lets the tool button take focus like the push button, so it can be the initial focus.
    tool->setFocusPolicy(Qt::StrongFocus);
    for (QWidget *child : std::initializer_list<QWidget *> {field, push, tool})
        layout->addWidget(child);
    int clicks = 0;
    // Both buttons count into one total; the test object is the context, so the connections end
    // with it.
    connect(push, &QPushButton::clicked, this, [&clicks] { ++clicks; });
    connect(tool, &QToolButton::clicked, this, [&clicks] { ++clicks; });
    TulvaneLayerOptions options;
    // The focused column picks which widget the layer focuses first.
    options.initialFocus = focused == QLatin1String("push") ? static_cast<QWidget *>(push)
        : focused == QLatin1String("tool")                  ? static_cast<QWidget *>(tool)
                                                            : static_cast<QWidget *>(field);
    if (kind == TulvaneModalLayer::Kind::Dialog)
        overlay.showDialog(content, options);
    else if (kind == TulvaneModalLayer::Kind::BottomSheet)
        overlay.showBottomSheet(content, options);
    else
        overlay.showAnchoredPanel(window.outside, content, options);
    QWidget *focus = window.widget.focusWidget();
    // The layer focused exactly the widget asked for.
    QCOMPARE(focus, options.initialFocus.data());
    // One press with the row's key and modifiers, sent to the focused widget.
    QTest::keyClick(focus, Qt::Key(key), Qt::KeyboardModifiers(modifiers));
    QCOMPARE(clicks, presses);
}

void TestTulvane::barrierClickAndEscapeOptions()
{
    Window window;
    TulvaneOverlay &overlay = TulvaneOverlay::of(&window.widget);
    TulvaneLayerOptions fixed;
    // Neither a barrier click nor Escape may close this dialog.
    fixed.dismissOnBarrierClick = false;
    fixed.closeOnEscape = false;
    TulvaneModalLayer *stays = overlay.showDialog(twoFieldContent(), fixed);
    // (5, 5) is on the barrier, outside the centred surface; with both options off it closes
    // nothing.
    QTest::mouseClick(stays, Qt::LeftButton, {}, QPoint(5, 5));
    QTest::keyClick(window.widget.focusWidget(), Qt::Key_Escape);
    QVERIFY(!stays->isFinished());
    // The barrier takes the click: nothing under it is reached.
    QCOMPARE(stays->childAt(QPoint(30, 40)), nullptr);
    // (30, 40) lies inside outside's rectangle, 24 to 323 by 24 to 67, yet the layer has no child
    // there and is itself the window's child at that point: the barrier covers the field.
    QCOMPARE(window.widget.childAt(QPoint(30, 40)), stays);
    // Only an explicit dismiss closes it.
    stays->dismiss(2);

    TulvaneModalLayer *dialog = overlay.showDialog(twoFieldContent());
    QSignalSpy finished(dialog, &TulvaneModalLayer::finished);
    // A click on the surface keeps it open, a click on the barrier closes it.
    QTest::mouseClick(dialog, Qt::LeftButton, {}, dialog->surface()->geometry().center());
    QCOMPARE(finished.count(), 0);
    // The barrier corner again, now with the default options: one finished.
    QTest::mouseClick(dialog, Qt::LeftButton, {}, QPoint(5, 5));
    QCOMPARE(finished.count(), 1);
}

void TestTulvane::windowShortcutsWaitWhileLayerIsOpen()
{
    Window window;
    // A QShortcut's default context fires only in the active window, so the window is made active
    // first.
    QVERIFY(QTest::qWaitForWindowActive(&window.widget));
    int searches = 0;
    auto *search = new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_K), &window.widget);
    connect(search, &QShortcut::activated, this, [&] { ++searches; });
    // Before any layer opens, the shortcut fires from the outside field.
    QTest::keyClick(window.outside, Qt::Key_K, Qt::ControlModifier);
    QCOMPARE(searches, 1);

    TulvaneModalLayer *dialog = TulvaneOverlay::of(&window.widget).showDialog(twoFieldContent());
    // The same keys from a field inside the layer: the window's shortcut stays silent.
    QTest::keyClick(window.widget.focusWidget(), Qt::Key_K, Qt::ControlModifier);
    QCOMPARE(searches, 1);
    dialog->dismiss();
    // After the dismiss the shortcut works again.
    QTest::keyClick(window.outside, Qt::Key_K, Qt::ControlModifier);
    QCOMPARE(searches, 2);
}

void TestTulvane::layerPlacement_data()
{
    QTest::addColumn<QSize>("windowSize");
    // The main window size, and a narrow one that a 640 px sheet cannot fill.
    QTest::newRow("main window") << QSize(1280, 720);
    QTest::newRow("narrow window") << QSize(420, 500);
}

void TestTulvane::layerPlacement()
{
    QFETCH(QSize, windowSize);
    Window window;
    // Window builds at 1280 x 720; this resizes it to the row's size before any layer opens.
    window.widget.resize(windowSize);
    TulvaneOverlay &overlay = TulvaneOverlay::of(&window.widget);
    const QRect area = window.widget.rect();

    TulvaneModalLayer *dialog = overlay.showDialog(twoFieldContent());
    const QRect d = dialog->surface()->geometry();
    // The layer covers the whole window, and its surface is centred to within a pixel.
    QCOMPARE(dialog->geometry(), area);
    QVERIFY(area.contains(d));
    QVERIFY(qAbs(d.center().x() - area.center().x()) <= 1);
    QVERIFY(qAbs(d.center().y() - area.center().y()) <= 1);
    dialog->dismiss();

    TulvaneModalLayer *sheet = overlay.showBottomSheet(twoFieldContent());
    const QRect s = sheet->surface()->geometry();
    // The sheet sits on the window's last row and is at most 640 wide: 640 in the main window, 420
    // in the narrow one.
    QCOMPARE(s.bottom(), area.bottom());
    QCOMPARE(s.width(), qMin(area.width(), 640));
    // At most nine sixteenths of the height: 405 px of 720, 281 of 500.
    QVERIFY(s.height() <= area.height() * 9 / 16);
    // The sheet follows the window.
    window.widget.resize(windowSize + QSize(0, 100));
    QCOMPARE(sheet->surface()->geometry().bottom(), window.widget.rect().bottom());
    sheet->dismiss();
    window.widget.resize(windowSize);

    // A screen's own sheet: darker barrier, its own surface colour, a fixed share of the height.
    TulvaneLayerOptions own;
    own.barrier = colors::black;
    // barrier is optional and set just above; its alpha is changed in place to 87 %.
    own.barrier->setAlphaF(0.87f);
    own.surface = colors::rail;
    own.cornerRadius = 28;
    // A maximum fraction of 1 lets the fixed 0.84 apply without a cap.
    own.sheetMaxHeightFraction = 1.0;
    own.sheetHeightFraction = 0.84;
    TulvaneModalLayer *tall = overlay.showBottomSheet(twoFieldContent(), own);
    // 0.84 of the height, truncated: 604 of 720.
    QCOMPARE(tall->surface()->height(), int(area.height() * 0.84));
    const QImage image = window.widget.grab().toImage();
    // Four pixels above the surface's bottom, at its centre, is surface: within 2 of the rail
    // colour.
    QVERIFY(near(
        image.pixelColor(tall->surface()->geometry().center().x(), tall->surface()->geometry().bottom() - 4),
        colors::rail, 2));
    // The top right corner is barrier over the page: near black at 87 % opacity.
    QVERIFY(near(image.pixelColor(area.width() - 4, 4), colors::black, 6));
    // The top corner is rounded: its outermost pixel shows the barrier, not the surface.
    QVERIFY(near(image.pixelColor(tall->surface()->geometry().topLeft() + QPoint(1, 1)), colors::black, 6));
    tall->dismiss();

    // An anchor near the bottom right: the panel opens above it and stays inside the window.
    auto *anchor = new QPushButton(QStringLiteral("⋮"), &window.widget);
    // Anchored 40 px from the right and bottom: no room below, so the panel must open above.
    anchor->setGeometry(area.width() - 40, area.height() - 40, 32, 32);
    anchor->show();
    TulvaneModalLayer *panel = overlay.showAnchoredPanel(anchor, twoFieldContent());
    const QRect p = panel->surface()->geometry();
    QVERIFY(area.contains(p));
    QVERIFY(p.bottom() < anchor->geometry().top());
    panel->dismiss();
    TulvaneModalLayer *below = overlay.showAnchoredPanel(window.outside, twoFieldContent());
    // Below outside: outside's last row is 67, so the panel's top is 72, aligned with outside's
    // left edge at 24.
    QCOMPARE(below->surface()->geometry().top(), window.outside->geometry().bottom() + 5);
    QCOMPARE(below->surface()->geometry().left(), window.outside->geometry().left());
}

void TestTulvane::layersStayAboveLaterChildren()
{
    Window window;
    TulvaneOverlay &overlay = TulvaneOverlay::of(&window.widget);
    TulvaneModalLayer *dialog = overlay.showDialog(twoFieldContent());
    overlay.showSnackbar(TulvaneNotice(QStringLiteral("Salvo"), TulvaneNotice::Kind::Success, 60000));
    // A screen swapped in after the layers opened.
    auto *screen = new QFrame(&window.widget);
    // Covers the whole window and is shown last, as a swapped-in screen would be.
    screen->setGeometry(window.widget.rect());
    screen->show();
    // Sibling order is paint order: the screen must come before the dialog and the dialog before
    // the snackbar bar, though the screen was created last.
    const QObjectList order = window.widget.children();
    QVERIFY(order.indexOf(screen) < order.indexOf(dialog));
    QVERIFY(order.indexOf(dialog) < order.indexOf(overlay.snackbars()));
    // The hit test at the surface's centre lands inside the dialog, not on the screen.
    QVERIFY(dialog->isAncestorOf(window.widget.childAt(dialog->surface()->geometry().center())));
    // The bar's centre lands on its label, so the bar is above the dialog too.
    QCOMPARE(window.widget.childAt(overlay.snackbars()->geometry().center()), overlay.snackbars()->label());
}

void TestTulvane::textFieldLabelFloatsAndShowsError()
{
    Window window;
    auto *field = new TulvaneTextField(QStringLiteral("E-mail"), &window.widget);
    field->setGeometry(24, 100, 320, field->sizeHint().height());
    field->show();
    // Empty and unfocused: the label rests inside the field.
    QVERIFY(!field->isLabelFloating());
    field->setHintText(QStringLiteral("voce@empresa.com"));
    // The hint is held back while the label rests, so the two never share the line.
    QVERIFY(field->lineEdit()->placeholderText().isEmpty());
    field->setFocus();
    QVERIFY(field->lineEdit()->hasFocus());
    // Focus floats the label, and only then is the hint shown as placeholder.
    QVERIFY(field->isLabelFloating());
    QCOMPARE(field->lineEdit()->placeholderText(), QStringLiteral("voce@empresa.com"));
    QTest::keyClicks(field->lineEdit(), QStringLiteral("ana@vesk.com"));
    QCOMPARE(field->text(), QStringLiteral("ana@vesk.com"));
    window.outside->setFocus();
    // Leaving with text keeps the label floating; emptying it while unfocused lets it rest again.
    QVERIFY(field->isLabelFloating());
    field->setText(QString());
    QVERIFY(!field->isLabelFloating());

    const int plainHeight = field->sizeHint().height();
    field->setErrorText(QStringLiteral("Informe seu e-mail"));
    // An error line adds height to the size hint.
    QVERIFY(field->sizeHint().height() > plainHeight);
    field->resize(field->width(), field->sizeHint().height());
    const QImage image = field->grab().toImage();
    // The outline turns to the error colour.
    QVERIFY(near(image.pixelColor(field->width() / 2, QFontMetrics(TulvaneFonts::font(12)).height() / 2),
                 colors::schemeError, 40));
    field->setErrorText(QString());
    // Clearing the error gives back the plain height.
    QCOMPARE(field->sizeHint().height(), plainHeight);
}

void TestTulvane::messageEditKeys_data()
{
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("modifiers");
    QTest::addColumn<bool>("autoRepeat");
    QTest::addColumn<int>("submits");
    QTest::addColumn<QString>("text");
    // The text column is what the edit holds after one press on "oi" with the cursor at the end.
    QTest::newRow("Enter submits, no line break") << int(Qt::Key_Return) << 0 << false << 1 << "oi";
    QTest::newRow("keypad Enter submits")
        << int(Qt::Key_Enter) << int(Qt::KeypadModifier) << false << 1 << "oi";
    QTest::newRow("Shift+Enter breaks the line")
        << int(Qt::Key_Return) << int(Qt::ShiftModifier) << false << 0 << "oi\n";
    // An auto-repeated Return does not submit; it breaks the line as Shift+Return does.
    QTest::newRow("an auto-repeat is no press") << int(Qt::Key_Return) << 0 << true << 0 << "oi\n";
    // Any other key types its character.
    QTest::newRow("other keys type") << int(Qt::Key_A) << 0 << false << 0 << "oia";
}

void TestTulvane::messageEditKeys()
{
    QFETCH(int, key);
    QFETCH(int, modifiers);
    QFETCH(bool, autoRepeat);
    QFETCH(int, submits);
    QFETCH(QString, text);
    Window window;
    auto *edit = new TulvaneMessageEdit(&window.widget);
    edit->setGeometry(24, 100, 400, edit->sizeHint().height());
    edit->show();
    edit->setFocus();
    edit->setPlainText(QStringLiteral("oi"));
    // Cursor at the end, so a break or a letter lands after "oi".
    edit->moveCursor(QTextCursor::End);
    QSignalSpy submitted(edit, &TulvaneMessageEdit::submitted);
    // Only the A row carries text; Return and Enter carry none.
    const QString typed = key == Qt::Key_A ? QStringLiteral("a") : QString();
    // Built by hand so the auto-repeat flag reaches the edit.
    QKeyEvent press(QEvent::KeyPress, key, Qt::KeyboardModifiers(modifiers), typed, autoRepeat);
    QApplication::sendEvent(edit, &press);
    QCOMPARE(submitted.count(), submits);
    QCOMPARE(edit->toPlainText(), text);
}

void TestTulvane::messageEditPastesPlainTextAndHandsOnImages()
{
    Window window;
    auto *edit = new TulvaneMessageEdit(&window.widget);
    edit->show();
    QSignalSpy images(edit, &TulvaneMessageEdit::imagePasted);

    auto *rich = new QMimeData;
    rich->setHtml(QStringLiteral("<b>negrito</b>"));
    rich->setText(QStringLiteral("negrito"));
    // The clipboard takes ownership of the mime data.
    QGuiApplication::clipboard()->setMimeData(rich);
    edit->paste();
    // The HTML is ignored: only the plain text comes in, with no bold weight in the document.
    QCOMPARE(edit->toPlainText(), QStringLiteral("negrito"));
    QVERIFY(!edit->document()->toHtml().contains(QStringLiteral("font-weight:700")));

    QImage picture(8, 6, QImage::Format_RGB32);
    picture.fill(Qt::red);
    auto *image = new QMimeData;
    image->setImageData(picture);
    QGuiApplication::clipboard()->setMimeData(image);
    edit->paste();
    // An image paste leaves the text alone and hands the picture out once.
    QCOMPARE(edit->toPlainText(), QStringLiteral("negrito"));
    QCOMPARE(images.count(), 1);
    // The first argument of the first signal, decoded as PNG, keeps the 8 x 6 size.
    const QImage pasted = QImage::fromData(images.first().first().toByteArray(), "PNG");
    QCOMPARE(pasted.size(), QSize(8, 6));
}

void TestTulvane::messageEditGrowsToFiveLinesThenScrolls()
{
    Window window;
    auto *edit = new TulvaneMessageEdit(&window.widget);
    edit->setGeometry(24, 100, 400, 40);
    edit->show();
    // The edit sets its own one-line height; the 40 given to setGeometry is not what is read here.
    const int oneLine = edit->height();
    QCOMPARE(edit->visibleLines(), 1);
    edit->setPlainText(QStringLiteral("1\n2\n3\n4\n5"));
    QCOMPARE(edit->visibleLines(), 5);
    const int fiveLines = edit->height();
    // Five lines take more than four one-line heights.
    QVERIFY(fiveLines > 4 * oneLine);
    // No scroll range at five lines: all of them show.
    QCOMPARE(edit->verticalScrollBar()->maximum(), 0);
    edit->appendPlainText(QStringLiteral("6"));
    QCOMPARE(edit->visibleLines(), 5);
    // A sixth line keeps the height and gives the scroll bar a range.
    QCOMPARE(edit->height(), fiveLines);
    QVERIFY(edit->verticalScrollBar()->maximum() > 0);
    edit->clear();
    // Cleared, it goes back to one line.
    QCOMPARE(edit->height(), oneLine);
}

void TestTulvane::checksCatchOffThemeWidgetsAndClippedLabels()
{
    QWidget root;
    root.resize(400, 200);
    auto *themed = new QLabel(QStringLiteral("Canal Privado"), &root);
    themed->setObjectName(QStringLiteral("themed"));
    themed->adjustSize();
    auto *stray = new QFrame(&root);
    stray->setObjectName(QStringLiteral("stray"));
    // The Fusion style is owned here; only its standard palette is copied onto stray.
    std::unique_ptr<QStyle> fusion(QStyleFactory::create(QStringLiteral("Fusion")));
    stray->setPalette(fusion->standardPalette());
    auto *clipped = new QLabel(QStringLiteral("Apenas convidados podem participar"), &root);
    clipped->setObjectName(QStringLiteral("clipped"));
    // 60 x 20 is too small for this text: the one label that must be flagged.
    clipped->setGeometry(0, 40, 60, 20);
    auto *wrapped = new QLabel(QStringLiteral("Qualquer pessoa da empresa pode entrar"), &root);
    wrapped->setObjectName(QStringLiteral("wrapped"));
    wrapped->setWordWrap(true);
    // Sized to exactly the height its wrapped text needs, so it fits.
    wrapped->setGeometry(0, 80, 120, wrapped->heightForWidth(120));
    root.show();

    const QStringList offTheme = ScreenChecks::widgetsWithDefaultPalette(&root);
    // Only stray carries a default palette; themed takes the installed one.
    QCOMPARE(offTheme.size(), 1);
    QVERIFY(offTheme.first().startsWith(QStringLiteral("QFrame 'stray'")));
    const QStringList tooSmall = ScreenChecks::labelsThatDoNotFit(&root);
    QCOMPARE(tooSmall.size(), 1);
    QVERIFY(tooSmall.first().startsWith(QStringLiteral("QLabel 'clipped'")));
    // 4 px short of that height the wrapped label no longer fits: two offenders.
    wrapped->resize(120, wrapped->height() - 4);
    QCOMPARE(ScreenChecks::labelsThatDoNotFit(&root).size(), 2);
}

void TestTulvane::checksCatchClippedButtonTexts_data()
{
    QTest::addColumn<bool>("tool");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("sheet");
    QTest::addColumn<bool>("withIcon");
    QTest::addColumn<int>("width");
    QTest::addColumn<bool>("clipped");
    // 14 px of padding each side and a 1 px border.
    const QString pill = QStringLiteral("QPushButton { padding: 0 14px; border: 1px solid #334155; }");
    QTest::newRow("pill with room") << false << "Huddle" << pill << true << 140 << false;
    // The top bar's "Huddle" at 768 px: 73 px of a pill that needs about 97.
    QTest::newRow("pill squeezed") << false << "Huddle" << pill << true << 73 << true;
    // 84 px holds the text alone but not the text with its 16 px icon beside it.
    QTest::newRow("text fits, not beside the icon") << false << "Huddle" << pill << true << 84 << true;
    // 40 px of padding each side leaves 10 px of a 90 px button for the text.
    QTest::newRow("padding takes the room") << false << "Entrar"
                                            << "QPushButton { padding: 0 40px; }" << false << 90 << true;
    // Fusion widens a text button to 80 px, room a short text does not need.
    QTest::newRow("short text under 80 px") << false << "OK"
                                            << "QPushButton { padding: 0 6px; }" << false << 50 << false;
    // The same "OK" at 50 px, with the theme's own padding, is cut.
    QTest::newRow("the theme's padding") << false << "OK" << QString() << false << 50 << true;
    // "&&" is shown as one ampersand, and the check measures the shown text.
    QTest::newRow("mnemonic marker takes no room") << false << "&&Salvar" << pill << false << 90 << false;
    QTest::newRow("tool button text") << true << "Anexos" << QString() << false << 90 << false;
    // The same check covers a tool button's text: cut at 30 px.
    QTest::newRow("tool button text cut") << true << "Histórico" << QString() << false << 30 << true;
    // With an icon in icon-only style the text is not drawn, so nothing is cut.
    QTest::newRow("tool button icon only") << true << "Histórico" << QString() << true << 30 << false;
    // One emoji in a 36 px square fits.
    QTest::newRow("emoji glyph in its square") << true << "📢" << QString() << false << 36 << false;
}

void TestTulvane::checksCatchClippedButtonTexts()
{
    QFETCH(bool, tool);
    QFETCH(QString, text);
    QFETCH(QString, sheet);
    QFETCH(bool, withIcon);
    QFETCH(int, width);
    QFETCH(bool, clipped);
    QWidget root;
    root.resize(400, 120);
    QAbstractButton *button = nullptr;
    if (tool) {
        auto *toolButton = new QToolButton(&root);
        // Icon-only for every tool button row; without an icon the button draws its text, which is
        // then checked.
        toolButton->setToolButtonStyle(Qt::ToolButtonIconOnly);
        button = toolButton;
    } else {
        button = new QPushButton(&root);
    }
    button->setObjectName(QStringLiteral("fixture"));
    button->setText(text);
    button->setStyleSheet(sheet);
    if (withIcon) {
        QPixmap icon(16, 16);
        icon.fill(colors::accent);
        button->setIcon(QIcon(icon));
        button->setIconSize(QSize(16, 16));
    }
    // 34 px high at (10, 10); only the width varies by row.
    button->setGeometry(10, 10, width, 34);
    root.show();
    QVERIFY(QTest::qWaitForWindowExposed(&root));
    const QStringList offenders = ScreenChecks::buttonsThatDoNotFit(&root);
    // One offender when the row expects clipping, else none; the list is printed on failure.
    QVERIFY2(offenders.size() == (clipped ? 1 : 0), qPrintable(offenders.join('\n')));
    if (clipped)
        QVERIFY2(offenders.first().contains(QStringLiteral("'fixture'")), qPrintable(offenders.first()));
    // A hidden button is not on screen: nothing to cut.
    button->hide();
    QVERIFY(ScreenChecks::buttonsThatDoNotFit(&root).isEmpty());
}

void TestTulvane::messageEditHintFitsOnItsLine_data()
{
    QTest::addColumn<bool>("plain");
    QTest::addColumn<int>("width");
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("whole");
    QTest::addColumn<bool>("clipped");
    QTest::newRow("room for the whole hint") << false << 420 << QString() << true << false;
    // At 150 px the hint is elided on its one line and not flagged.
    QTest::newRow("narrow: elided on its line") << false << 150 << QString() << false << false;
    // Narrower than the ellipsis itself: the placeholder is empty or just the ellipsis.
    QTest::newRow("narrower than the ellipsis") << false << 4 << QString() << false << false;
    // A plain QPlainTextEdit keeps the whole hint, wraps it, and is flagged.
    QTest::newRow("a toolkit field wraps and cuts it") << true << 150 << QString() << true << true;
    // With typed text no hint shows, so nothing is flagged.
    QTest::newRow("typed text: no hint shown") << true << 150 << QStringLiteral("oi") << true << false;
}

void TestTulvane::messageEditHintFitsOnItsLine()
{
    QFETCH(bool, plain);
    QFETCH(int, width);
    QFETCH(QString, text);
    QFETCH(bool, whole);
    QFETCH(bool, clipped);
    const QString hint = QStringLiteral("Mensagem para #planejamento-trimestral...");
    Window window;
    QPlainTextEdit *field = nullptr;
    if (plain) {
        field = new QPlainTextEdit(&window.widget);
        field->setPlaceholderText(hint);
    } else {
        auto *edit = new TulvaneMessageEdit(&window.widget);
        edit->setHint(hint);
        // hint() returns the full text, whatever the placeholder becomes.
        QCOMPARE(edit->hint(), hint);
        field = edit;
    }
    field->setObjectName(QStringLiteral("fixture"));
    field->setPlainText(text);
    field->setGeometry(24, 100, width, 40);
    field->show();
    // The placeholder is the whole hint exactly when the row says so.
    QCOMPARE(field->placeholderText() == hint, whole);
    // Otherwise it is empty or ends in the ellipsis character U+2026.
    if (!whole)
        QVERIFY(field->placeholderText().isEmpty() || field->placeholderText().endsWith(QChar(0x2026)));
    const QStringList offenders = ScreenChecks::hintsThatDoNotFit(&window.widget);
    QVERIFY2(offenders.size() == (clipped ? 1 : 0), qPrintable(offenders.join('\n')));
    // Widened again, the whole hint is back.
    if (!plain) {
        // Widened back to 420, the edit restores the full hint.
        field->resize(420, field->height());
        QCOMPARE(field->placeholderText(), hint);
    }
}

void TestTulvane::checksCatchCoveredButtonsAndElidedChoices_data()
{
    // A sheet's footer: "Salvar & Concluir" in a row, and a panel placed after it, with an offset.
    QTest::addColumn<QPoint>("panelAt");
    QTest::addColumn<bool>("panelFirst");
    QTest::addColumn<QString>("choice");
    QTest::addColumn<int>("choiceWidth");
    QTest::addColumn<QStringList>("faults");
    const QString room = QStringLiteral("Sala de Voz da Equipe");
    // 100 px lower the panel spans root rows 120 to 199, clear of the button.
    QTest::newRow("nothing over the button, choice whole")
        << QPoint(0, 100) << false << room << 300 << QStringList();
    // At (0, 0) the panel spans root x 100 to 299 and y 20 to 99, over the button's x 160 to 349
    // and y 30 to 69.
    QTest::newRow("button wholly covered") << QPoint(0, 0) << false << room << 300 << QStringList {"covered"};
    // Moved 150 right the panel starts at x 250, still over the button's right part.
    QTest::newRow("button partly covered")
        << QPoint(150, 0) << false << room << 300 << QStringList {"covered"};
    // Created first, the panel lies under the footer, so the button is on top and nothing is
    // covered.
    QTest::newRow("button over the panel") << QPoint(0, 0) << true << room << 300 << QStringList();
    // 50 px cannot hold the room name, so the label elides it.
    QTest::newRow("choice elided") << QPoint(0, 100) << false << room << 50 << QStringList {"elided"};
    // A text that ends in its own ellipsis is not an elision.
    QTest::newRow("text that ends in an ellipsis")
        << QPoint(0, 100) << false << "Carregando…" << 300 << QStringList();
}

void TestTulvane::checksCatchCoveredButtonsAndElidedChoices()
{
    QFETCH(QPoint, panelAt);
    QFETCH(bool, panelFirst);
    QFETCH(QString, choice);
    QFETCH(int, choiceWidth);
    QFETCH(QStringList, faults);
    QWidget root;
    root.resize(400, 240);
    // Creation order is stacking order: made before the footer, the panel lies below it.
    QFrame *panel = panelFirst ? new QFrame(&root) : nullptr;
    auto *footer = new QWidget(&root);
    footer->setGeometry(100, 20, 260, 60);
    auto *save = new QPushButton(QStringLiteral("Salvar & Concluir"), footer);
    save->setObjectName(QStringLiteral("save"));
    // Inside the footer at (100, 20), so the button spans root x 160 to 349 and y 30 to 69.
    save->setGeometry(60, 10, 190, 40);
    if (!panelFirst)
        panel = new QFrame(&root);
    panel->setObjectName(QStringLiteral("panel"));
    // The row's offset counts from the footer's corner, (100, 20) in root.
    panel->setGeometry(QRect(panelAt, QSize(200, 80)).translated(100, 20));
    auto *label = new tulvane::TulvaneElidedLabel(&root);
    label->setObjectName(QStringLiteral("choice"));
    label->setFullText(choice);
    label->setGeometry(10, 200, choiceWidth, 30);
    root.show();

    const QStringList covered = ScreenChecks::widgetsCoveredBySiblings(&root);
    QCOMPARE(covered.size(), faults.contains(QStringLiteral("covered")) ? 1 : 0);
    // The message names the covered button first and the covering sibling last.
    if (!covered.isEmpty())
        QVERIFY2(covered.first().startsWith(QStringLiteral("QPushButton 'save'"))
                     && covered.first().endsWith(QStringLiteral("QFrame 'panel'")),
                 qPrintable(covered.first()));
    const QStringList elided = ScreenChecks::textsElided(&root);
    QCOMPARE(elided.size(), faults.contains(QStringLiteral("elided")) ? 1 : 0);
    // The message quotes the full text.
    if (!elided.isEmpty())
        QVERIFY2(elided.first().contains(choice), qPrintable(elided.first()));
}

void TestTulvane::checksCatchContentsOverMenuTexts_data()
{
    // A row of a menu's header: an icon (a glyph or a picture in a label), then a text.
    QTest::addColumn<bool>("pictureIcon");
    QTest::addColumn<bool>("iconIgnoresItsWidth");
    QTest::addColumn<int>("gap");
    QTest::addColumn<bool>("covered");
    // Rows vary the icon kind, whether the layout keeps room for its width, and the spacing.
    QTest::newRow("glyph box beside the text") << false << false << 6 << false;
    // The contact menu's rows: a 16 px box the layout gave no room, drawn over the text's first letter.
    QTest::newRow("glyph box over the text") << false << true << 6 << true;
    QTest::newRow("picture beside the text") << true << false << 6 << false;
    QTest::newRow("picture over the text") << true << true << 6 << true;
    // A gap of 0 puts the two boxes edge to edge, which is not an overlap.
    QTest::newRow("touching, not overlapping") << false << false << 0 << false;
}

void TestTulvane::checksCatchContentsOverMenuTexts()
{
    QFETCH(bool, pictureIcon);
    QFETCH(bool, iconIgnoresItsWidth);
    QFETCH(int, gap);
    QFETCH(bool, covered);
    QMenu menu;
    auto *header = new QWidget(&menu);
    auto *column = new QVBoxLayout(header);
    column->setContentsMargins(12, 10, 12, 8);
    auto *title = new QLabel(QStringLiteral("Bruno Costa"), header);
    column->addWidget(title);
    auto *row = new QWidget(header);
    auto *line = new QHBoxLayout(row);
    line->setContentsMargins(0, 0, 0, 0);
    // The spacing between icon and text is the gap column.
    line->setSpacing(gap);
    auto *icon = new QLabel(row);
    icon->setObjectName(QStringLiteral("icon"));
    if (pictureIcon) {
        QPixmap picture(14, 14);
        picture.fill(colors::mutedText);
        icon->setPixmap(picture);
    } else {
        icon->setText(QStringLiteral("✉"));
    }
    icon->setAlignment(Qt::AlignCenter);
    // The horizontal policy is the only thing that differs between the beside and over rows.
    icon->setSizePolicy(iconIgnoresItsWidth ? QSizePolicy::Ignored : QSizePolicy::Fixed,
                        QSizePolicy::Preferred);
    // 16 px wide in every row.
    icon->setFixedWidth(16);
    auto *text = new QLabel(QStringLiteral("bruno@vesk.local"), row);
    text->setObjectName(QStringLiteral("text"));
    // The text ignores its own hint and takes the row's remaining width through its stretch.
    text->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    line->addWidget(icon);
    line->addWidget(text, 1);
    column->addWidget(row);
    // A fixed 220 px header gives every row the same room.
    header->setFixedWidth(220);
    auto *action = new QWidgetAction(&menu);
    action->setDefaultWidget(header);
    menu.addAction(action);
    menu.addAction(QStringLiteral("Renomear (só pra você)"));
    // Contents are checked in the menu as shown, so it must be exposed first.
    menu.popup(QPoint(100, 100));
    QVERIFY(QTest::qWaitForWindowExposed(&menu));
    const QStringList offenders = ScreenChecks::contentsThatOverlap(&menu);
    // One offender naming both the icon and the text when they overlap.
    QCOMPARE(offenders.size(), covered ? 1 : 0);
    if (covered)
        QVERIFY2(offenders.first().contains(QStringLiteral("'icon'"))
                     && offenders.first().contains(QStringLiteral("'text'")),
                 qPrintable(offenders.first()));
}

void TestTulvane::popupsStayInsideTheirArea_data()
{
    // The area (100, 50, 800 x 600) has its right edge at 900 and its bottom at 650.
    QTest::addColumn<QPoint>("wanted");
    QTest::addColumn<QPoint>("placed");
    // Inside (100, 50, 800 x 600), for a 240 x 200 menu.
    QTest::newRow("room to spare") << QPoint(200, 100) << QPoint(200, 100);
    // 600 + 200 passes 650, so the top moves to 650 - 200 = 450.
    QTest::newRow("past the bottom: opens upwards") << QPoint(200, 600) << QPoint(200, 450);
    // 800 + 240 passes 900, so the left moves to 900 - 240 = 660.
    QTest::newRow("past the right: opens leftwards") << QPoint(800, 100) << QPoint(660, 100);
    QTest::newRow("past both") << QPoint(850, 640) << QPoint(660, 450);
    // Touching the right and bottom edges exactly is inside: left as it is.
    QTest::newRow("exactly at the edge") << QPoint(660, 450) << QPoint(660, 450);
    // Above and left of the area, the corner is pulled in to (100, 50).
    QTest::newRow("above and left of the area") << QPoint(0, 0) << QPoint(100, 50);
}

void TestTulvane::popupsStayInsideTheirArea()
{
    QFETCH(QPoint, wanted);
    QFETCH(QPoint, placed);
    const QSize menu(240, 200);
    // placeInside is a plain function: no widget is needed.
    QCOMPARE(placeInside(wanted, menu, QRect(100, 50, 800, 600)), placed);
    // A menu larger than the area keeps its top left corner.
    QCOMPARE(placeInside(wanted, QSize(900, 700), QRect(100, 50, 800, 600)), QPoint(100, 50));
}

void TestTulvane::buttonsOnTheDialogSurfaceAreReadable()
{
    Window window;
    auto *content = new QWidget;
    auto *layout = new QHBoxLayout(content);
    layout->setContentsMargins(24, 24, 24, 24);
    QList<QPushButton *> buttons;
    // One button in each button role, all labelled "Cancelar" and named by their role's number.
    for (const TulvaneRole role :
         {TulvaneRole::ElevatedButton, TulvaneRole::OutlinedButton, TulvaneRole::TextButton}) {
        auto *button = new QPushButton(QStringLiteral("Cancelar"));
        button->setObjectName(QStringLiteral("role%1").arg(int(role)));
        applyRole(button, role);
        layout->addWidget(button);
        buttons << button;
    }
    // A label in the navy primary straight on the surface, as the outlined roles once were.
    auto *navy = new QPushButton(QStringLiteral("Fechar"));
    navy->setObjectName(QStringLiteral("navy"));
    // Transparent, borderless, with navy text straight on the surface.
    navy->setStyleSheet(QStringLiteral("QPushButton { background: transparent; border: none; color: %1; }")
                            .arg(colors::navyPrimary.name()));
    layout->addWidget(navy);
    TulvaneOverlay::of(&window.widget).showDialog(content);
    // Waits until the dialog shows its content.
    QVERIFY(QTest::qWaitFor([&] { return navy->isVisible(); }));

    // 4.5:1 is the contrast floor applied; only navy falls below it on the dialog surface.
    const QStringList offenders = ScreenChecks::buttonsBelowContrast(&window.widget, 4.5);
    QCOMPARE(offenders.size(), 1);
    QVERIFY2(offenders.first().startsWith(QStringLiteral("QPushButton 'navy'")),
             qPrintable(offenders.first()));
    // None of the role buttons draws its text in navy.
    for (QPushButton *button : std::as_const(buttons))
        QVERIFY(button->palette().color(QPalette::ButtonText) != colors::navyPrimary);
    // A disabled button's text is exempt.
    navy->setEnabled(false);
    QVERIFY(ScreenChecks::buttonsBelowContrast(&window.widget, 4.5).isEmpty());
}

void TestTulvane::switchTogglesByClickAndSpace()
{
    Window window;
    auto *toggle = new TulvaneSwitch(&window.widget);
    toggle->move(400, 300);
    toggle->show();
    QSignalSpy toggled(toggle, &TulvaneSwitch::toggled);
    // The coloured pixels while off; on, they must exceed this by more than 200.
    const int off = ScreenChecks::colouredPixelCount(toggle->grab().toImage());
    QTest::mouseClick(toggle, Qt::LeftButton);
    QCOMPARE(toggled.size(), 1);
    QVERIFY(toggle->isChecked());
    // The thumb slides over: the slate track turns to the brighter accent.
    QVERIFY(QTest::qWaitFor(
        [&] { return ScreenChecks::colouredPixelCount(toggle->grab().toImage()) > off + 200; }));
    // Space toggles only with focus on the switch.
    toggle->setFocus();
    QTest::keyClick(toggle, Qt::Key_Space);
    QCOMPARE(toggled.size(), 2);
    QVERIFY(!toggle->isChecked());
    // Set from code: the thumb jumps, and toggled() is still emitted once.
    toggle->setChecked(true);
    // setChecked emits toggled like a click or a key.
    QCOMPARE(toggled.size(), 3);
    QVERIFY(ScreenChecks::colouredPixelCount(toggle->grab().toImage()) > off + 200);
}

void TestTulvane::sampleDialogScreenshot()
{
    Window window;
    auto *card = new QFrame(&window.widget);
    // A card with an emoji label and a wave beside it, in the page behind the dialog.
    applyRole(card, TulvaneRole::Card);
    card->setGeometry(360, 24, 480, 120);
    auto *cardLayout = new QHBoxLayout(card);
    cardLayout->setContentsMargins(16, 16, 16, 16);
    cardLayout->addWidget(new QLabel(QStringLiteral("🐕 Huddle em andamento")));
    cardLayout->addWidget(new AudioWaveIndicator(4, colors::accent, 16));
    card->show();

    auto *content = new QWidget;
    // The dialog's surface must be at least this wide.
    content->setMinimumWidth(440);
    auto *layout = new QVBoxLayout(content);
    layout->setContentsMargins(24, 24, 24, 24);
    layout->setSpacing(16);
    auto *title = new QLabel(QStringLiteral("📢 Novo Canal"));
    title->setFont(TulvaneFonts::font(22, QFont::DemiBold));
    layout->addWidget(title);
    auto *name = new TulvaneTextField(QStringLiteral("Nome"));
    name->setText(QStringLiteral("mobile-engineering"));
    layout->addWidget(name);
    auto *topic = new TulvaneTextField(QStringLiteral("Tópico / Descrição (opcional)"));
    // An error on the second field puts the error colour into the screenshot.
    topic->setErrorText(QStringLiteral("Use no máximo 120 caracteres"));
    layout->addWidget(topic);
    auto *chips = new QHBoxLayout;
    for (const QString &text : {QStringLiteral("Público"), QStringLiteral("Privado")}) {
        auto *chip = new QPushButton(text);
        chip->setCheckable(true);
        // Público checked and Privado not, so both chip states appear.
        chip->setChecked(text == QStringLiteral("Público"));
        applyRole(chip, TulvaneRole::Chip);
        chips->addWidget(chip);
    }
    chips->addStretch();
    layout->addLayout(chips);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    auto *cancel = new QPushButton(QStringLiteral("Cancelar"));
    applyRole(cancel, TulvaneRole::OutlinedButton);
    auto *create = new QPushButton(QStringLiteral("Criar"));
    applyRole(create, TulvaneRole::ElevatedButton);
    buttons->addWidget(cancel);
    buttons->addWidget(create);
    layout->addLayout(buttons);

    TulvaneOverlay &overlay = TulvaneOverlay::of(&window.widget);
    TulvaneLayerOptions options;
    // Focusing the name field floats its label.
    options.initialFocus = name;
    TulvaneModalLayer *dialog = overlay.showDialog(content, options);
    // A failure notice over the dialog, so the bar and the layer show together.
    overlay.showSnackbar(TulvaneNotice(QStringLiteral("⚠️ Não foi possível carregar o áudio."),
                                       TulvaneNotice::Kind::Failure, 60000));
    QVERIFY(dialog->surface()->width() >= 440);
    QVERIFY(name->isLabelFloating());

    // Each check prints its offenders on failure.
    QVERIFY2(ScreenChecks::widgetsWithDefaultPalette(&window.widget).isEmpty(),
             qPrintable(ScreenChecks::widgetsWithDefaultPalette(&window.widget).join(QLatin1Char('\n'))));
    QVERIFY2(ScreenChecks::labelsThatDoNotFit(&window.widget).isEmpty(),
             qPrintable(ScreenChecks::labelsThatDoNotFit(&window.widget).join(QLatin1Char('\n'))));
    // The title's emoji leaves coloured pixels.
    QVERIFY(ScreenChecks::colouredPixelCount(title->grab().toImage()) > 20);
    QVERIFY2(ScreenChecks::buttonsBelowContrast(&window.widget, 4.5).isEmpty(),
             qPrintable(ScreenChecks::buttonsBelowContrast(&window.widget, 4.5).join(QLatin1Char('\n'))));

    // Saves the whole window; an empty path means nothing was written.
    const QString path
        = ScreenArtifacts::saveScreenshot(&window.widget, QStringLiteral("tulvane_sample_dialog"));
    QVERIFY(!path.isEmpty());
    const QImage saved(path);
    // The file holds the full 1280 x 720 window.
    QCOMPARE(saved.size(), QSize(1280, 720));

    // The same window with a bottom sheet and a panel anchored at the card.
    dialog->dismiss();
    // The notice goes too, so only the sheet and the panel show next.
    overlay.snackbars()->dismissCurrent();
    auto *sheet = new QWidget;
    auto *sheetLayout = new QVBoxLayout(sheet);
    sheetLayout->setContentsMargins(24, 24, 24, 24);
    auto *sheetTitle = new QLabel(QStringLiteral("Selecione seu Workspace"));
    sheetTitle->setFont(TulvaneFonts::font(18, QFont::DemiBold));
    sheetLayout->addWidget(sheetTitle);
    for (const QString &text : {QStringLiteral("🏢 Corvanek"), QStringLiteral("🏠 Pessoal")})
        sheetLayout->addWidget(new QLabel(text));
    auto *menu = new QWidget;
    auto *menuLayout = new QVBoxLayout(menu);
    menuLayout->setContentsMargins(12, 12, 12, 12);
    for (const QString &text : {QStringLiteral("✏️ Renomear contato"), QStringLiteral("📞 Ligar")})
        menuLayout->addWidget(new QLabel(text));
    TulvaneModalLayer *sheetLayer = overlay.showBottomSheet(sheet);
    // The sheet sits on the window's last row.
    QCOMPARE(sheetLayer->surface()->geometry().bottom(), window.widget.rect().bottom());
    // The panel opens while the sheet is still open: two layers at once.
    overlay.showAnchoredPanel(card, menu);
    QVERIFY(ScreenChecks::widgetsWithDefaultPalette(&window.widget).isEmpty());
    QVERIFY2(ScreenChecks::labelsThatDoNotFit(&window.widget).isEmpty(),
             qPrintable(ScreenChecks::labelsThatDoNotFit(&window.widget).join(QLatin1Char('\n'))));
    QVERIFY(
        !ScreenArtifacts::saveScreenshot(&window.widget, QStringLiteral("tulvane_sample_sheet")).isEmpty());
}

// QTEST_MAIN generates main here; the definitions after it belong to the class declared above, so
// their place in the file does not matter.
QTEST_MAIN(TestTulvane)
#include "tst_tulvane.moc"

void TestTulvane::keptTextLinesLandOnDrawTextsPixels_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("alignment");
    QTest::addColumn<QRectF>("box");
    QTest::addColumn<int>("pixelSize");
    // A box with fractional edges, so both paths must round the same way.
    const QRectF box(3.5, 2.25, 97.5, 23);
    const int left = Qt::AlignLeft | Qt::AlignVCenter;
    QTest::newRow("name, left") << QStringLiteral("Diego Martins") << left << box << 13;
    QTest::newRow("caps, centred") << QStringLiteral("OFFLINE") << int(Qt::AlignCenter) << box << 13;
    // One emoji centred in a 30 x 30 square.
    QTest::newRow("emoji, centred") << QStringLiteral("🐼") << int(Qt::AlignCenter) << QRectF(0, 0, 30, 30)
                                    << 13;
    QTest::newRow("emoji and text, right")
        << QStringLiteral("🏢 Vesk Demo") << int(Qt::AlignRight | Qt::AlignBottom) << box << 13;
    // Wider than its box: both paths must draw the overflow the same.
    QTest::newRow("wider than its box")
        << QStringLiteral("Uma linha bem mais larga que a caixa") << left << box << 13;
    // Only 6 px high, shorter than the line itself.
    QTest::newRow("taller than its box") << QStringLiteral("Ana") << left << QRectF(4, 4, 60, 6) << 13;
    // TextSingleLine draws the break as a space, and drawTextLine must match it.
    QTest::newRow("line break") << QStringLiteral("Ana\nRibeiro") << left << box << 13;
    // A size whose line height is not whole: drawText centres on the exact height.
    QTest::newRow("title, 20 px") << QStringLiteral("Meu Espaço") << left << QRectF(0, 0, 110, 31) << 20;
    QTest::newRow("title, 15 px, centred")
        << QStringLiteral("Vesk Demo") << int(Qt::AlignCenter) << QRectF(0, 0, 110, 22) << 15;
}

void TestTulvane::keptTextLinesLandOnDrawTextsPixels()
{
    QFETCH(QString, text);
    QFETCH(int, alignment);
    QFETCH(QRectF, box);
    QFETCH(int, pixelSize);
    // Both paths draw into the same 120 x 48 image with the same bold font and near-white pen.
    const auto paint = [&](bool kept, const QRectF &where) {
        QImage image(120, 48, QImage::Format_ARGB32_Premultiplied);
        QPainter painter(&image);
        painter.setFont(TulvaneFonts::font(pixelSize, QFont::Bold));
        painter.setPen(colors::nearWhite);
        // Twice: the second time from the kept layout.
        for (int i = 0; i < 2; ++i) {
            // Filled before each pass, so only the second pass is compared.
            image.fill(colors::page);
            if (kept)
                drawTextLine(painter, where, Qt::Alignment(alignment), text);
            else
                painter.drawText(where, alignment | Qt::TextSingleLine, text);
        }
        return image;
    };
    // Boxes a little taller and wider each time: the centring meets every rounding.
    for (int grow = 0; grow < 6; ++grow) {
        // grow runs 0 to 5: the default box grows from 97.5 x 23 to 102.5 x 28.
        const QRectF where = box.adjusted(0, 0, grow, grow);
        // The kept layout must land on the very pixels drawText gives.
        QVERIFY2(paint(true, where) == paint(false, where), qPrintable(QString::number(grow)));
    }
    const QFont font = TulvaneFonts::font(13);
    // Cut as the line it is drawn as: a line break is a space.
    QCOMPARE(elidedTextLine(text, font, 40),
             QFontMetrics(font).elidedText(QString(text).replace(QLatin1Char('\n'), QLatin1Char(' ')),
                                           Qt::ElideRight, 40));
}

void TestTulvane::styleDrawsItemTextsAsFusion_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("flags");
    QTest::addColumn<bool>("enabled");
    // A label's flags: left, vertically centred, tabs expanded, left to right.
    const int label = Qt::AlignLeft | Qt::AlignVCenter | Qt::TextExpandTabs | Qt::TextForceLeftToRight;
    // A button's flags: centred, with mnemonics shown.
    const int button = Qt::AlignCenter | Qt::TextShowMnemonic;
    QTest::newRow("label") << QStringLiteral("Bem-vindo ao seu Espaço") << label << true;
    QTest::newRow("label with emoji") << QStringLiteral("🏠 Pessoal") << label << true;
    QTest::newRow("label with a tab") << QStringLiteral("Nome\tValor") << label << true;
    QTest::newRow("button") << QStringLiteral("🎧 Huddle") << button << true;
    // The mnemonic ampersand is drawn as an underline, not as a character.
    QTest::newRow("button with a mnemonic") << QStringLiteral("&Salvar") << button << true;
    // The disabled row takes the disabled drawing path.
    QTest::newRow("disabled") << QStringLiteral("Enviar") << button << false;
    QTest::newRow("wrapped") << QStringLiteral("Conecte-se com seus contatos") << (label | Qt::TextWordWrap)
                             << true;
}

void TestTulvane::styleDrawsItemTextsAsFusion()
{
    QFETCH(QString, text);
    QFETCH(int, flags);
    QFETCH(bool, enabled);
    TulvaneStyle tulvane;
    std::unique_ptr<QStyle> fusion(QStyleFactory::create(QStringLiteral("Fusion")));
    QPalette palette;
    palette.setColor(QPalette::ButtonText, colors::accent);
    palette.setColor(QPalette::Light, colors::border);
    const auto paint = [&](const QStyle &style) {
        QImage image(160, 40, QImage::Format_ARGB32_Premultiplied);
        image.fill(colors::page);
        QPainter painter(&image);
        painter.setFont(TulvaneFonts::font(14));
        painter.setPen(colors::nearWhite);
        // Both styles get the same painter state, box, flags, palette and text role.
        style.drawItemText(&painter, QRect(4, 3, 120, 30), flags, palette, enabled, text,
                           QPalette::ButtonText);
        // The painter keeps its own pen.
        painter.drawLine(0, 38, 159, 38);
        return image;
    };
    // Pixel-equal to Fusion for every row.
    QCOMPARE(paint(tulvane), paint(*fusion));
}

void TestTulvane::wrappingLabelBreaksAWordOnlyWhenItMust_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("width");
    // Spaces give room to break at; no word needs cutting.
    QTest::newRow("a name wraps at its spaces") << QStringLiteral("Luana Beatriz de Souza") << 110;
    // One word wider than 110 px: it must be cut, and only between characters.
    QTest::newRow("a handle wider than the room")
        << QStringLiteral("@pedro.henrique.albuquerque_2009") << 110;
    QTest::newRow("a short handle stays whole") << QStringLiteral("@vlia") << 300;
    // Six family sequences at 60 px: cuts may fall only between whole sequences.
    QTest::newRow("family emoji sequences") << QStringLiteral("👩‍👩‍👧‍👦").repeated(6) << 60;
    QTest::newRow("skin tones and flags")
        << QStringLiteral("👍🏽👍🏽👍🏽🇧🇷🇧🇷🇧🇷🇧🇷") << 50;
    // A right-to-left handle must survive the cutting too.
    QTest::newRow("right-to-left handle") << QStringLiteral("@محمد_عبد_الرحمن_الحسيني") << 80;
    QTest::newRow("a long word beside short ones")
        << QStringLiteral("Maria Anticonstitucionalissimamente Lima") << 120;
}

void TestTulvane::wrappingLabelBreaksAWordOnlyWhenItMust()
{
    QFETCH(QString, text);
    QFETCH(int, width);
    QWidget root;
    // heightForWidth gives the exact height its wrapped lines need.
    auto *label = new TulvaneWrappingLabel(text, &root);
    label->setFont(TulvaneFonts::font(15, QFont::Bold));
    label->setGeometry(0, 0, width, label->heightForWidth(width));
    root.resize(width, label->height());
    root.show();
    QVERIFY(QTest::qWaitForWindowExposed(&root));

    // Nothing is lost or cut, and the label is as tall as its lines.
    const QString shown = label->text();
    // Breaks are zero-width spaces (U+200B) put into the text; removed, they leave the original.
    QCOMPARE(QString(shown).remove(QChar(0x200B)), text);
    // The accessible name is the text without the inserted breaks.
    QCOMPARE(label->accessibleName(), text);
    QVERIFY2(ScreenChecks::labelsThatDoNotFit(&root).isEmpty(),
             qPrintable(ScreenChecks::labelsThatDoNotFit(&root).join('\n')));
    // Laid out again at the label's width, to measure each line.
    QTextLayout layout(shown, label->font());
    QTextOption option;
    option.setWrapMode(QTextOption::WordWrap);
    layout.setTextOption(option);
    layout.beginLayout();
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        line.setLineWidth(width);
        // No line may be wider than the label.
        QVERIFY2(line.naturalTextWidth() <= width,
                 qPrintable(shown.mid(line.textStart(), line.textLength())));
    }
    layout.endLayout();
    // A word is broken only when it alone is wider than the label, and only between two characters.
    const QFontMetrics metrics(label->font());
    // Words split at spaces, then at the inserted breaks; a word with one piece was not cut.
    for (const QString &word : shown.split(QLatin1Char(' '))) {
        const QStringList pieces = word.split(QChar(0x200B));
        if (pieces.size() == 1)
            continue;
        const QString whole = pieces.join(QString());
        // A cut word must be too wide on its own.
        QVERIFY2(metrics.horizontalAdvance(whole) > width, qPrintable(word));
        // Each cut point, the running sum of the piece lengths, must be a grapheme boundary of the
        // joined word, so no cluster is cut inside.
        QTextBoundaryFinder graphemes(QTextBoundaryFinder::Grapheme, whole);
        qsizetype at = 0;
        for (const QString &piece : pieces.first(pieces.size() - 1)) {
            at += piece.size();
            graphemes.setPosition(at);
            QVERIFY2(graphemes.isAtBoundary(), qPrintable(word));
        }
    }
}
