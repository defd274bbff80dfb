/*
 * Captures the text a widget paints by rendering it into a device whose paint engine keeps only
 * text items. Each kept item has its right-to-left flag, and runs that only repeat a visible
 * field's value are dropped. runsReordered then picks out runs that hold reordering controls, or
 * letter runs drawn right to left that contain no right-to-left letter. It reports each with its
 * neighbours so the failure message shows where it is.
 */
#include "drawn_texts.h"

#include <QLineEdit>
#include <QPaintDevice>
#include <QPaintEngine>
#include <QPainter>
#include <QPlainTextEdit>
#include <QTextEdit>
#include <QWidget>
#include <algorithm>
#include <climits>

namespace vesk::testsupport {

namespace {

// Keeps the text of every run drawn, and nothing else.
class TextRecorder : public QPaintEngine
{
public:
    // Declaring every feature keeps QPainter from emulating them, so text reaches drawTextItem as
    // text items.
    TextRecorder()
        : QPaintEngine(QPaintEngine::AllFeatures)
    { }

    bool begin(QPaintDevice *) override { return true; }
    bool end() override { return true; }
    void updateState(const QPaintEngineState &) override { }
    // Shapes and pictures draw nothing here (Qt's own defaults turn each of these into the other).
    void drawPixmap(const QRectF &, const QPixmap &, const QRectF &) override { }
    void drawTiledPixmap(const QRectF &, const QPixmap &, const QPointF &) override { }
    void drawImage(const QRectF &, const QImage &, const QRectF &, Qt::ImageConversionFlags) override { }
    void drawPath(const QPainterPath &) override { }
    void drawPolygon(const QPointF *, int, PolygonDrawMode) override { }
    void drawPolygon(const QPoint *, int, PolygonDrawMode) override { }
    void drawTextItem(const QPointF &, const QTextItem &item) override
    {
        drawn.append({item.text(), item.renderFlags().testFlag(QTextItem::RightToLeft)});
    }
    // User marks this as a custom engine, not one of Qt's own.
    Type type() const override { return QPaintEngine::User; }

    QList<DrawnText> drawn;
};

class RecordingDevice : public QPaintDevice
{
public:
    explicit RecordingDevice(const QWidget &widget)
        : _widget(widget)
    { }

    // The recorder is mutable because paintEngine is const but hands out the engine the painter
    // writes into.
    QPaintEngine *paintEngine() const override { return &recorder; }

    mutable TextRecorder recorder;

protected:
    // The widget's size and DPI are reported so text is laid out and split into runs as it would
    // be on screen.
    int metric(PaintDeviceMetric metric) const override
    {
        switch (metric) {
        case PdmWidth:
            return _widget.width();
        case PdmHeight:
            return _widget.height();
        case PdmDepth:
            return 32;
        case PdmNumColors:
            return INT_MAX;
        case PdmDpiX:
        case PdmPhysicalDpiX:
            return _widget.logicalDpiX();
        case PdmDpiY:
        case PdmPhysicalDpiY:
            return _widget.logicalDpiY();
        case PdmWidthMM:
            return _widget.widthMM();
        case PdmHeightMM:
            return _widget.heightMM();
        case PdmDevicePixelRatioScaled:
            return int(QPaintDevice::devicePixelRatioFScale());
        default:
            // Any other metric is 1.
            return 1;
        }
    }

private:
    const QWidget &_widget;
};

bool reordersOnly(QChar c)
{
    const char16_t u = c.unicode();
    // This set leaves out the first-strong isolate and its end, so a name wrapped in those passes.
    return u == 0x200E || u == 0x200F || u == 0x061C || (u >= 0x202A && u <= 0x202E) || u == 0x2066
        || u == 0x2067;
}

bool hasLetters(const QString &text)
{
    return std::any_of(text.cbegin(), text.cend(), [](QChar c) { return c.isLetter(); });
}

// Whether `text` writes a letter that reads from right to left.
bool writtenRightToLeft(const QString &text)
{
    return std::any_of(text.cbegin(), text.cend(),
                       [](QChar c) { return c.direction() == QChar::DirR || c.direction() == QChar::DirAL; });
}

} // namespace

QList<DrawnText> drawnTexts(QWidget *widget)
{
    RecordingDevice device(*widget);
    // A null point and empty region render the whole widget at its origin, children included.
    widget->render(&device, QPoint(), QRegion(), QWidget::DrawChildren);
    // A field's value stands alone, as typed: nothing is drawn after it for its controls to reach.
    QStringList values;
    for (const QLineEdit *field : widget->findChildren<QLineEdit *>()) {
        // Empty line edits are skipped.
        if (field->isVisibleTo(widget) && !field->text().isEmpty())
            values << field->text();
    }
    for (const QTextEdit *field : widget->findChildren<QTextEdit *>()) {
        if (field->isVisibleTo(widget))
            values << field->toPlainText();
    }
    for (const QPlainTextEdit *field : widget->findChildren<QPlainTextEdit *>()) {
        if (field->isVisibleTo(widget))
            values << field->toPlainText();
    }
    QList<DrawnText> drawn = device.recorder.drawn;
    // A run is dropped when it is part of any visible field's value; for example, with a field
    // holding "hello world", the run "world" is removed.
    drawn.removeIf([&values](const DrawnText &run) {
        return std::any_of(values.cbegin(), values.cend(),
                           [&run](const QString &value) { return value.contains(run.text); });
    });
    return drawn;
}

QStringList runsReordered(const QList<DrawnText> &drawn)
{
    QStringList faults;
    for (qsizetype i = 0; i < drawn.size(); ++i) {
        const DrawnText &run = drawn[i];
        const bool controls = std::any_of(run.text.cbegin(), run.text.cend(), reordersOnly);
        // Example: "Ana" drawn with rightToLeft set has letters but none written right to left, so
        // it is reported.
        const bool reversed = run.rightToLeft && hasLetters(run.text) && !writtenRightToLeft(run.text);
        if (!controls && !reversed)
            continue;
        // With the runs drawn beside it, to tell where it is.
        const QString before = i > 0 ? drawn[i - 1].text : QString();
        const QString after = i + 1 < drawn.size() ? drawn[i + 1].text : QString();
        faults.append(QStringLiteral("«%1» in «%2|%1|%3»").arg(run.text, before, after));
    }
    return faults;
}

} // namespace vesk::testsupport
