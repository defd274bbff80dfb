/*
 * Builds the microphone bottom sheet: a header, a hint, and one MicrophoneRow per device the
 * controller lists, with one-pixel dividers between them inside a scroll area. Each row paints
 * itself and carries its device. A click hands that device to the controller, dismisses the sheet
 * and shows a snackbar naming it. The close button and every row reach the layer through guarded
 * pointers, since the layer, controller or window may be gone by the time a signal arrives.
 */
#include "microphone_chooser_sheet.h"

#include "composer_icons.h"
#include "sheet_header.h"
#include "tulvane/tulvane_colors.h"
#include "tulvane/tulvane_fonts.h"
#include "tulvane/tulvane_overlay.h"
#include "voice_clip_controller.h"

#include <QFrame>
#include <QLabel>
#include <QPainter>
#include <QPointer>
#include <QScrollArea>
#include <QVBoxLayout>

namespace vesk {

using namespace vesk::tulvane;

namespace {

constexpr int kRowHeight = 60;

// A Bluetooth device with the rate 16000 gives "Bluetooth (16 kHz) • Taxas: 16000 Hz"; several
// rates are joined by ", " in the device's order.
QString subtitleOf(const AudioInputDevice &device)
{
    QStringList rates;
    for (int rate : device.sampleRates)
        rates << QString::number(rate);
    const QString kind
        = device.bluetooth ? QStringLiteral("Bluetooth (16 kHz)") : QStringLiteral("Entrada de Áudio");
    return kind + QStringLiteral(" • Taxas: ") + rates.join(QStringLiteral(", ")) + QStringLiteral(" Hz");
}

// Plain text, so a device name or hint is never read as markup; the muted colour is set through
// the palette.
QLabel *mutedLine(const QString &text, QWidget *parent)
{
    auto *label = new QLabel(text, parent);
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(true);
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, colors::mutedText);
    label->setPalette(palette);
    return label;
}

} // namespace

// A device with no label is named by its 1-based place in the list, so the third becomes
// "Microfone 3".
MicrophoneRow::MicrophoneRow(const AudioInputDevice &device, int position, bool chosen, QWidget *parent)
    : QAbstractButton(parent)
    , _device(device)
    , _title(device.label.isEmpty() ? QStringLiteral("Microfone ") + QString::number(position) : device.label)
    , _subtitle(subtitleOf(device))
    , _chosen(chosen)
{
    setCursor(Qt::PointingHandCursor);
    // Strong focus lets Tab reach the rows, and the focused row is painted like a hovered one.
    setFocusPolicy(Qt::StrongFocus);
    setAccessibleName(_title);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

QSize MicrophoneRow::sizeHint() const
{
    // Only the height matters: the size policy stretches the row across the sheet but holds it at
    // 60.
    return {360, kRowHeight};
}

void MicrophoneRow::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    if (underMouse() || hasFocus()) {
        QColor hover = colors::white;
        hover.setAlphaF(0.06);
        painter.fillRect(rect(), hover);
    }
    const QColor iconColour = _chosen ? colors::accent : colors::mutedText;
    const auto glyph = _device.bluetooth ? ComposerIcons::Glyph::Headset : ComposerIcons::Glyph::Mic;
    // The 24 px icon sits 12 px from the left, centred vertically; the accent colour marks the
    // chosen device.
    painter.drawPixmap(QPointF(12, (height() - 24) / 2.0), ComposerIcons::pixmap(glyph, iconColour, 24));
    // Text runs from 52 px to 44 px short of the right edge, leaving room for the check mark; at
    // 360 px wide that is 264 px, and both lines are elided to it.
    const int textLeft = 52;
    const int textRight = width() - 44;
    QFont titleFont = TulvaneFonts::font(14, _chosen ? QFont::Bold : QFont::Normal);
    painter.setFont(titleFont);
    painter.setPen(_chosen ? colors::accent : colors::white);
    const QFontMetrics titleMetrics(titleFont);
    painter.drawText(QRect(textLeft, 10, textRight - textLeft, titleMetrics.height()), Qt::AlignLeft,
                     titleMetrics.elidedText(_title, Qt::ElideRight, textRight - textLeft));
    QFont small = TulvaneFonts::font(12);
    painter.setFont(small);
    painter.setPen(colors::mutedText);
    const QFontMetrics smallMetrics(small);
    painter.drawText(QRect(textLeft, 12 + titleMetrics.height(), textRight - textLeft, smallMetrics.height()),
                     Qt::AlignLeft, smallMetrics.elidedText(_subtitle, Qt::ElideRight, textRight - textLeft));
    if (_chosen)
        painter.drawPixmap(QPointF(width() - 34, (height() - 22) / 2.0),
                           ComposerIcons::pixmap(ComposerIcons::Glyph::Check, colors::accent, 22));
}

TulvaneModalLayer *MicrophoneChooserSheet::show(QWidget *anchor, VoiceClipController &controller)
{
    auto *content = new QWidget;
    content->setObjectName(QStringLiteral("microphoneChooser"));
    auto *column = new QVBoxLayout(content);
    column->setContentsMargins(20, 18, 20, 20);
    column->setSpacing(12);
    auto *header = new SheetHeader(ComposerIcons::Glyph::MicSettings, colors::accent,
                                   QStringLiteral("Selecionar Microfone"), content);
    column->addWidget(header);
    column->addWidget(
        mutedLine(QStringLiteral("Escolha o microfone para envio de áudio e transcrição com IA:"), content));

    // With no devices only a notice is shown and rows stays empty, so no click handlers are wired
    // below.
    const QList<AudioInputDevice> devices = controller.devices();
    QList<MicrophoneRow *> rows;
    if (devices.isEmpty()) {
        column->addWidget(
            mutedLine(QStringLiteral("Nenhum microfone detectado (usando padrão do sistema)"), content));
    } else {
        auto *list = new QWidget;
        auto *listColumn = new QVBoxLayout(list);
        listColumn->setContentsMargins(0, 0, 0, 0);
        listColumn->setSpacing(0);
        // A row is checked only when a chosen device exists and its id matches; with none chosen,
        // no row is.
        const std::optional<AudioInputDevice> chosen = controller.chosenDevice();
        for (qsizetype i = 0; i < devices.size(); ++i) {
            // A divider goes before every row but the first, so n rows have n-1 dividers.
            if (i > 0) {
                auto *divider = new QFrame(list);
                divider->setFixedHeight(1);
                divider->setStyleSheet(QStringLiteral("background-color: %1;").arg(colors::border.name()));
                listColumn->addWidget(divider);
            }
            auto *row
                = new MicrophoneRow(devices[i], int(i) + 1, chosen && chosen->id == devices[i].id, list);
            listColumn->addWidget(row);
            rows.append(row);
        }
        auto *scroll = new QScrollArea(content);
        scroll->setWidget(list);
        scroll->setWidgetResizable(true);
        scroll->setFrameShape(QFrame::NoFrame);
        scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        scroll->setStyleSheet(
            QStringLiteral("QScrollArea, QScrollArea > QWidget > QWidget { background: transparent; }"));
        // Shrinks to its rows, scrolls when the sheet is full.
        scroll->setMinimumHeight(qMin(list->sizeHint().height(), 4 * kRowHeight));
        // With the minimum set above, two rows and a divider ask 121 px while six rows are held to
        // 240 px and scroll; the stretch of 1 lets the area take spare height.
        column->addWidget(scroll, 1);
    }

    TulvaneLayerOptions options;
    options.surface = colors::sheetBackground;
    TulvaneModalLayer *layer = TulvaneOverlay::of(anchor).showBottomSheet(content, options);
    // The QPointer turns null if the layer is deleted, so a late close or click does not reach a
    // freed layer.
    QPointer<TulvaneModalLayer> guard(layer);
    QObject::connect(header, &SheetHeader::closeRequested, layer, [guard] {
        if (guard)
            guard->dismiss();
    });
    // The controller and the anchor's window are guarded the same way; the window, not the anchor,
    // receives the snackbar.
    QPointer<VoiceClipController> target(&controller);
    QPointer<QWidget> window(anchor->window());
    for (MicrophoneRow *row : rows) {
        QObject::connect(row, &QAbstractButton::clicked, layer, [guard, target, window, row] {
            // Device and title are copied out of the row before the sheet is dismissed.
            const AudioInputDevice device = row->device();
            const QString title = row->title();
            if (target)
                target->chooseDevice(device);
            if (guard)
                guard->dismiss(1);
            if (window)
                TulvaneOverlay::of(window).showSnackbar(
                    TulvaneNotice(QStringLiteral("Microfone ativo: ") + title, TulvaneNotice::Kind::Info,
                                  2000, colors::accent));
        });
    }
    return layer;
}

} // namespace vesk
