// The QR view must draw exactly the encoder's modules, on whole device pixels, and never log its text.
#include "fakes/log_capture.h"
#include "family_screens_support.h"
#include "features/family/presentation/widgets/qr_code_view.h"

#include <QImage>
#include <QPainter>
#include <QTest>
#include <qrencode.h>

namespace vesk {

namespace {

// Builds the target at the view's size times the ratio in device pixels and marks it with that
// ratio, so the view paints in its own logical coordinates while the checks below read device
// pixels. The grey fill is neither dark nor clearly light, so a pixel the view leaves unpainted
// cannot pass as a module or as background.
QImage render(QrCodeView &view, qreal ratio)
{
    // QSize times a qreal rounds each side: a 220 by 220 view at ratio 1.5 gives a 330 by 330
    // image.
    QImage image(view.size() * ratio, QImage::Format_RGB32);
    image.setDevicePixelRatio(ratio);
    image.fill(Qt::gray);
    view.render(&image);
    return image;
}

// qGray weighs the channels into 0 to 255. Below 64 counts as a dark module, so both the grey fill
// (about 160) and white count as not dark.
bool isBlack(QRgb pixel)
{
    return qGray(pixel) < 64;
}

} // namespace

// Each check renders a QrCodeView and compares the result with libqrencode, or with the view's own
// module count and text.
class QrCodeTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // The same texts are drawn at ratios 1, 2 and 1.5. The fractional ratio is the case where
    // modules could most easily land on part pixels.
    void modulesMatchTheEncoder_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("side");
        QTest::addColumn<qreal>("ratio");
        const QString link
            = QStringLiteral("vesk://friend?tag=@lua_do_mar&id=mem_17&name=Lua%20do%20M%C3%A1r");
        QTest::newRow("friend link 200 px") << link << 200 << 1.0;
        QTest::newRow("friend link 200 px, ratio 2") << link << 200 << 2.0;
        QTest::newRow("pairing code 220 px") << QStringLiteral("482913") << 220 << 1.0;
        QTest::newRow("pairing code 220 px, ratio 2") << QStringLiteral("482913") << 220 << 2.0;
        QTest::newRow("ratio 1.5") << link << 220 << 1.5;
    }

    void modulesMatchTheEncoder()
    {
        QFETCH(QString, text);
        QFETCH(int, side);
        QFETCH(qreal, ratio);
        QrCodeView view(side);
        view.setText(text);
        const QImage image = render(view, ratio);

        const QByteArray utf8 = text.toUtf8();
        // Encodes with the settings the view is expected to use: version 0 (smallest that fits),
        // level M, 8-bit mode and case kept. If the view encoded differently, width or modules
        // would differ and the test fails. width is the number of modules per side.
        QRcode *code = QRcode_encodeString(utf8.constData(), 0, QR_ECLEVEL_M, QR_MODE_8, 1);
        QVERIFY(code);
        const int width = code->width;
        // The finder patterns put dark modules in three corners: the dark box is the whole code.
        int left = image.width(), top = image.height(), right = -1, bottom = -1;
        // Scans every pixel for the bounding box of dark ones. Because of the finder patterns,
        // that box runs from the code's first module to its last.
        for (int y = 0; y < image.height(); ++y) {
            for (int x = 0; x < image.width(); ++x) {
                if (isBlack(image.pixel(x, y))) {
                    left = qMin(left, x);
                    right = qMax(right, x);
                    top = qMin(top, y);
                    bottom = qMax(bottom, y);
                }
            }
        }
        const int span = right - left + 1;
        // The dark box must be square.
        QCOMPARE(bottom - top + 1, span);
        // For example, a width of 25 modules and a span of 175 pixels gives 7 pixels per module. A
        // span of 176 would mean some module was drawn on part of a pixel.
        QCOMPARE(span % width, 0); // whole device pixels per module
        const int module = span / width;
        // At least the quiet zone of white around it, and centred within a pixel.
        QVERIFY(left >= QrCodeView::kQuietZoneModules * module);
        // The right margin may differ from the left by one pixel, which allows for an odd pixel
        // left over when centring.
        QVERIFY(qAbs((image.width() - 1 - right) - left) <= 1);
        for (int my = 0; my < width; ++my) {
            for (int mx = 0; mx < width; ++mx) {
                // Samples the middle pixel of each module, away from its edges.
                const QRgb centre
                    = image.pixel(left + mx * module + module / 2, top + my * module + module / 2);
                // In libqrencode's output, bit 0 of each byte marks a dark module.
                const bool dark = code->data[my * width + mx] & 1;
                if (isBlack(centre) != dark) {
                    // Frees the code before QFAIL, because QFAIL returns from the function at
                    // once.
                    QRcode_free(code);
                    QFAIL(qPrintable(QStringLiteral("module %1,%2 differs").arg(mx).arg(my)));
                }
                // Sharp edges: no grey at a module's corner pixel either.
                const QRgb corner = image.pixel(left + mx * module, top + my * module);
                // A corner pixel must be clearly dark or clearly light. A blended grey between 64
                // and 192 would mean smoothed edges.
                QVERIFY(qGray(corner) < 64 || qGray(corner) > 192);
            }
        }
        // The code is freed on the passing path too.
        QRcode_free(code);
    }

    // 4006 characters are more than any QR version can hold in 8-bit mode, so the view has to
    // refuse the text.
    void refusedTextDrawsNothingAndKeepsItOutOfTheLog()
    {
        fakes::LogCapture log;
        QrCodeView view(220);
        const QString secret = QStringLiteral("S3CR3T") + QString(4000, QLatin1Char('x'));
        view.setText(secret);
        // A count of 0 means the view holds no code to draw.
        QCOMPARE(view.moduleCount(), 0);
        const QImage image = render(view, 1.0);
        // Samples every seventh pixel in each direction: no dark module may appear anywhere.
        for (int y = 0; y < image.height(); y += 7) {
            for (int x = 0; x < image.width(); x += 7)
                QVERIFY(!isBlack(image.pixel(x, y)));
        }
        // The log must record that the text was refused, but no line may carry the text's
        // distinctive start.
        QVERIFY(log.contains(QStringLiteral("refused")));
        for (const QString &line : log.lines())
            QVERIFY(!line.contains(QStringLiteral("S3CR3T")));
    }

    // Checks that clear() empties both the text and the module grid.
    void clearDropsTheText()
    {
        QrCodeView view(200);
        view.setText(QStringLiteral("123456"));
        QVERIFY(view.moduleCount() > 0);
        view.clear();
        QVERIFY(view.text().isEmpty());
        QCOMPARE(view.moduleCount(), 0);
    }
};

// Returns QTest's failure count, which main adds up across the suites.
int runQrCodeTests(int argc, char **argv)
{
    QrCodeTest test;
    return QTest::qExec(&test, argc, argv);
}

} // namespace vesk

#include "qr_code_test.moc"
