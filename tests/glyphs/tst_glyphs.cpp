// Every character the client writes in a literal has a glyph in one of the fonts the theme asks for
// (Inter, Noto Color Emoji, DejaVu Sans: the packages the set-up installs). A character none of them has
// is drawn as an empty box. The app's sources are read where the build found them, so a new icon or
// emoji is checked as soon as it is written. A sample of each script users write (Korean, Chinese,
// Japanese, Arabic, Hebrew) is drawn without boxes, through the fonts the set-up installs for them.
#include "literal_glyphs.h"
#include "support/screen_artifacts.h"
#include "tulvane/tulvane_fonts.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFontDatabase>
#include <QGlyphRun>
#include <QHash>
#include <QPainter>
#include <QPixmap>
#include <QRawFont>
#include <QTest>
#include <QTextLayout>
#include <algorithm>

using namespace vesk;
using testsupport::LiteralGlyph;
using testsupport::literalGlyphs;

namespace {

using Codepoints = QList<uint>;

Codepoints codepointsOf(const QList<LiteralGlyph> &glyphs)
{
    Codepoints result;
    for (const LiteralGlyph &glyph : glyphs)
        result.append(glyph.codepoint);
    return result;
}

} // namespace

class TestGlyphs : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase()
    {
        tulvane::TulvaneFonts::load();
        for (const QString &family : tulvane::TulvaneFonts::families()) {
            QFont font(family);
            font.setPixelSize(14);
            const QRawFont raw = QRawFont::fromFont(font);
            // Not a stand-in the font system picked for a family it does not have.
            QVERIFY2(raw.isValid() && raw.familyName() == family,
                     qPrintable(family + QStringLiteral(" is not installed (scripts/setup.sh installs it)")));
            _fonts.append(raw);
        }
    }

    void scannerReadsEveryLiteralForm_data()
    {
        QTest::addColumn<QString>("source");
        QTest::addColumn<Codepoints>("expected");
        QTest::addColumn<QList<int>>("lines");
        QTest::newRow("string literal") << QStringLiteral("auto s = QStringLiteral(\"⏻  Sair\");")
                                        << Codepoints {0x23FB} << QList<int> {1};
        QTest::newRow("emoji beyond 16 bits")
            << QStringLiteral("u\"🎧 Huddle\"") << Codepoints {0x1F3A7} << QList<int> {1};
        QTest::newRow("\\u and \\U escapes") << QStringLiteral("\"\\U0001F468\\u200D\\u2764 \\u0041\"")
                                             << Codepoints {0x1F468, 0x200D, 0x2764} << QList<int> {1, 1, 1};
        QTest::newRow("UTF-8 bytes in \\x escapes")
            << QStringLiteral("\"\\xe2\\x9c\\x93 ok\"") << Codepoints {0x2713} << QList<int> {1};
        QTest::newRow("wide \\x escape")
            << QStringLiteral("u\"\\x2026\"") << Codepoints {0x2026} << QList<int> {1};
        QTest::newRow("escaped quote keeps the literal open")
            << QStringLiteral("\"a\\\"✓\" + \"b\"") << Codepoints {0x2713} << QList<int> {1};
        QTest::newRow("character literal")
            << QStringLiteral("QChar c = u'•';") << Codepoints {0x2022} << QList<int> {1};
        QTest::newRow("digit separators are not quotes")
            << QStringLiteral("int n = 60'000; auto s = \"✗\"; int m = 1'0;") << Codepoints {0x2717}
            << QList<int> {1};
        QTest::newRow("character by number")
            << QStringLiteral("QChar(0x23FB); char32_t{0x1F6AA}; char16_t(8230); QChar(0x1F);")
            << Codepoints {0x23FB, 0x1F6AA, 0x2026} << QList<int> {1, 1, 1};
        QTest::newRow("raw string") << QStringLiteral("R\"x(a \")\" ✓\n★)x\" \"☆\"")
                                    << Codepoints {0x2713, 0x2605, 0x2606} << QList<int> {1, 2, 2};
        QTest::newRow("comments are skipped")
            << QStringLiteral("// ⏻ here\n/* ✓\n ✗ */ \"★\" // \"☆\"") << Codepoints {0x2605}
            << QList<int> {3};
        QTest::newRow("a quote inside a comment opens nothing")
            << QStringLiteral("// it's\n\"⏻\"") << Codepoints {0x23FB} << QList<int> {2};
        QTest::newRow("plain text outside literals")
            << QStringLiteral("int número = 1; // ⏻") << Codepoints {} << QList<int> {};
    }

    void scannerReadsEveryLiteralForm()
    {
        QFETCH(QString, source);
        QFETCH(Codepoints, expected);
        QFETCH(QList<int>, lines);
        const QList<LiteralGlyph> found = literalGlyphs(source);
        QCOMPARE(codepointsOf(found), expected);
        QList<int> foundLines;
        for (const LiteralGlyph &glyph : found)
            foundLines.append(glyph.line);
        QCOMPARE(foundLines, lines);
    }

    void everyLiteralGlyphHasAFont_data()
    {
        QTest::addColumn<uint>("codepoint");
        const QDir root(QStringLiteral(VESK_APP_SOURCE_DIR));
        QHash<uint, QString> firstUse;
        QList<uint> order;
        QDirIterator files(root.path(), {QStringLiteral("*.cpp"), QStringLiteral("*.h")}, QDir::Files,
                           QDirIterator::Subdirectories);
        while (files.hasNext()) {
            const QString path = files.next();
            QFile file(path);
            if (!file.open(QIODevice::ReadOnly))
                continue;
            for (const LiteralGlyph &glyph : literalGlyphs(QString::fromUtf8(file.readAll()))) {
                if (testsupport::drawsNoGlyph(glyph.codepoint) || firstUse.contains(glyph.codepoint))
                    continue;
                firstUse.insert(glyph.codepoint,
                                root.relativeFilePath(path) + QLatin1Char(':') + QString::number(glyph.line));
                order.append(glyph.codepoint);
            }
        }
        std::sort(order.begin(), order.end());
        for (const uint codepoint : std::as_const(order)) {
            const char32_t character = codepoint;
            QTest::addRow("U+%04X %s %s", codepoint, qPrintable(QString::fromUcs4(&character, 1)),
                          qPrintable(firstUse.value(codepoint)))
                << codepoint;
        }
    }

    void everyLiteralGlyphHasAFont()
    {
        QFETCH(uint, codepoint);
        for (const QRawFont &font : std::as_const(_fonts)) {
            if (font.supportsCharacter(codepoint))
                return;
        }
        QFAIL("no font of the theme has this character: it shows as an empty box");
    }

    // What users write in the scripts they use comes out in glyphs, not boxes: through the theme's fonts
    // or the system's fallback for the script (the set-up installs a font for each).
    void everyScriptIsDrawn_data()
    {
        QTest::addColumn<QString>("text");
        QTest::newRow("Korean") << QStringLiteral("회의는 3시에 시작합니다");
        QTest::newRow("Chinese") << QStringLiteral("会议三点开始，请准时参加");
        QTest::newRow("Japanese") << QStringLiteral("会議は3時に始まります。カメラを確認してね");
        QTest::newRow("Arabic") << QStringLiteral("يبدأ الاجتماع في الساعة 3");
        QTest::newRow("Hebrew") << QStringLiteral("הפגישה מתחילה בשעה 3");
        QTest::newRow("Thai") << QStringLiteral("การประชุมเริ่มเวลาบ่ายสามโมง");
        QTest::newRow("Hindi") << QStringLiteral("बैठक तीन बजे शुरू होगी");
        QTest::newRow("Tamil") << QStringLiteral("கூட்டம் மூன்று மணிக்கு தொடங்கும்");
        QTest::newRow("Bengali") << QStringLiteral("সভা তিনটায় শুরু হবে");
        QTest::newRow("Gujarati") << QStringLiteral("બેઠક ત્રણ વાગ્યે શરૂ થશે");
        QTest::newRow("Punjabi") << QStringLiteral("ਮੀਟਿੰਗ ਤਿੰਨ ਵਜੇ ਸ਼ੁਰੂ ਹੋਵੇਗੀ");
        QTest::newRow("Telugu") << QStringLiteral("సమావేశం మూడు గంటలకు ప్రారంభమవుతుంది");
        QTest::newRow("Kannada") << QStringLiteral("ಸಭೆ ಮೂರು ಗಂಟೆಗೆ ಪ್ರಾರಂಭವಾಗುತ್ತದೆ");
        QTest::newRow("Malayalam") << QStringLiteral("യോഗം മൂന്ന് മണിക്ക് ആരംഭിക്കും");
        QTest::newRow("Sinhala") << QStringLiteral("රැස්වීම තුනට ආරම්භ වේ");
        QTest::newRow("Amharic") << QStringLiteral("ስብሰባው በሶስት ሰዓት ይጀምራል");
        QTest::newRow("Georgian") << QStringLiteral("შეხვედრა სამ საათზე იწყება");
        QTest::newRow("Armenian") << QStringLiteral("Հանդիպումը կսկսվի ժամը 3-ին");
        QTest::newRow("Khmer") << QStringLiteral("កិច្ចប្រជុំចាប់ផ្តើមនៅម៉ោងបី");
        QTest::newRow("Burmese") << QStringLiteral("အစည်းအဝေးကို သုံးနာရီမှာ စတင်မယ်");
    }
    void everyScriptIsDrawn()
    {
        QFETCH(QString, text);
        // In a bubble's text and in a name, which is bold.
        for (const QFont &font :
             {tulvane::TulvaneFonts::bodyFont(), tulvane::TulvaneFonts::font(13, QFont::Bold)}) {
            QTextLayout layout(text, font);
            layout.beginLayout();
            layout.createLine();
            layout.endLayout();
            int glyphs = 0;
            for (const QGlyphRun &run : layout.glyphRuns()) {
                const QList<quint32> indexes = run.glyphIndexes();
                glyphs += int(indexes.size());
                // Characters no font has are drawn by Qt's box engine, which has no font tables (and
                // no family to name); a real font without them draws its missing glyph, index 0.
                const QRawFont drawnIn = run.rawFont();
                QVERIFY2(!drawnIn.fontTable("cmap").isEmpty(),
                         "drawn as boxes: no font has these characters");
                QVERIFY2(!indexes.contains(0u),
                         qPrintable(QStringLiteral("drawn as boxes in ") + drawnIn.familyName()));
            }
            QVERIFY(glyphs > 0);
        }
    }

    // The interface font draws the characters typed: no run of them turns into another glyph (an arrow
    // for "-->", a multiplication sign for the x of "1x4000"). The text drawn whole must match its
    // characters drawn one by one where the whole layout put them; Arabic letters must still join.
    void drawnAsTyped_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("weight");
        QTest::addColumn<bool>("joins");
        QTest::newRow("arrow") << QStringLiteral("-->") << int(QFont::Normal) << false;
        QTest::newRow("file name") << QStringLiteral("fita_1x4000.png") << int(QFont::Normal) << false;
        QTest::newRow("bold name") << QStringLiteral("Ana -> Bia 2x3 <= 4") << int(QFont::Bold) << false;
        QTest::newRow("Arabic still joins") << QStringLiteral("مرحبا بالعالم") << int(QFont::Normal) << true;
    }
    void drawnAsTyped()
    {
        QFETCH(QString, text);
        QFETCH(int, weight);
        QFETCH(bool, joins);
        const QFont font = tulvane::TulvaneFonts::font(28, QFont::Weight(weight));
        QTextLayout layout(text, font);
        layout.beginLayout();
        QTextLine line = layout.createLine();
        layout.endLayout();
        const QSize size(int(line.naturalTextWidth()) + 16, int(line.height()) + 8);
        const QPointF origin(8, 4 + line.ascent());
        const auto canvas = [&size] {
            QImage image(size, QImage::Format_RGB32);
            image.fill(Qt::black);
            return image;
        };
        QImage whole = canvas();
        {
            QPainter painter(&whole);
            painter.setPen(Qt::white);
            painter.setFont(font);
            painter.drawText(origin, text);
        }
        QImage apart = canvas();
        {
            QPainter painter(&apart);
            painter.setPen(Qt::white);
            painter.setFont(font);
            for (int at = 0; at < text.size(); ++at)
                painter.drawText(origin + QPointF(line.cursorToX(at), 0), text.mid(at, 1));
        }
        const QString name
            = QStringLiteral("as_typed_") + QString::fromLatin1(QTest::currentDataTag()).replace(u' ', u'_');
        QVERIFY(!testsupport::ScreenArtifacts::savePicture(QPixmap::fromImage(whole), name).isEmpty());
        QVERIFY(!testsupport::ScreenArtifacts::savePicture(QPixmap::fromImage(apart), name + u"_apart")
                     .isEmpty());
        QCOMPARE(whole != apart, joins);
    }

private:
    QList<QRawFont> _fonts;
};

QTEST_MAIN(TestGlyphs)
#include "tst_glyphs.moc"
