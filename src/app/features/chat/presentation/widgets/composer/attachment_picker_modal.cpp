/*
 * Builds the composer's attachment sheet and wires each of its tiles to an action. show lays out a
 * header and five tiles in a flow layout and opens them as a bottom sheet over the context's
 * overlay. It then connects each tile's click to a lambda that first dismisses the sheet, then
 * starts a coroutine or shows a notice. The coroutines hold the chat controller and the window
 * through QPointer, so they keep running after the sheet is gone. They hand the upload itself to
 * AttachmentSender.
 */
#include "attachment_picker_modal.h"

#include "attachment_sender.h"
#include "attachment_tile.h"
#include "core/platform/file_picker.h"
#include "features/chat/presentation/cubit/chat_cubit.h"
#include "sheet_header.h"
#include "tulvane/tulvane_colors.h"
#include "tulvane/tulvane_flow_layout.h"
#include "tulvane/tulvane_isolated_name.h"
#include "tulvane/tulvane_overlay.h"

#include <QVBoxLayout>

namespace vesk {

using namespace vesk::tulvane;

namespace {

// Log tag for the camera path; captureAndSend heads its capture and send error lines with it.
const char *const kPickerLog = "AttachmentPickerModal";

} // namespace

QString AttachmentPickerModal::comingSoon(const QString &what)
{
    return QStringLiteral("🚧 ") + what + QStringLiteral(" ainda não está disponível — em breve!");
}

QCoro::Task<void> AttachmentPickerModal::pickAndSend(QPointer<ChatCubit> chat, QPointer<QWidget> window,
                                                     MessageType type)
{
    // Only the image type narrows the picker to pictures; any other type, file included, lets any
    // file through.
    FilePicker::Filter filter = FilePicker::Filter::AnyFile;
    if (type == MessageType::image)
        filter = FilePicker::Filter::Images;
    // Suspends until the platform picker closes; an empty result means the user cancelled, and
    // then nothing is sent or reported.
    const std::optional<PickedFile> picked = co_await FilePicker::instance().pickFile(window, filter);
    if (!picked)
        co_return;
    // fromLocalFile may still turn an image into a file when the path is not a picture; the
    // picker's own name and size then replace the ones read from the path.
    AttachmentUpload upload = AttachmentSender::fromLocalFile(picked->path, type);
    upload.fileName = picked->name;
    upload.size = picked->size;
    upload.notice = AttachmentSender::sendingNotice(tulvane::isolatedName(picked->name));
    co_await AttachmentSender::sendOrReport(chat, window, std::move(upload),
                                            QString::fromUtf8("❌ Erro ao enviar arquivo: "));
}

QCoro::Task<void> AttachmentPickerModal::takePhotoAndSend(QPointer<ChatCubit> chat, QPointer<QWidget> window)
{
    // Photo mode only; the two strings head the log line and the red notice of a failed capture.
    co_await AttachmentSender::captureAndSend(
        chat, window, ZorpCameraModeEnum::photo, kPickerLog,
        QString::fromUtf8("Erro ao capturar pela câmera: "),
        QString::fromUtf8("⚠️ Não foi possível abrir a câmera: "));
}

TulvaneModalLayer *AttachmentPickerModal::show(QWidget *context, ChatCubit &chat)
{
    auto *content = new QWidget;
    content->setObjectName(QStringLiteral("attachmentSheet"));
    auto *column = new QVBoxLayout(content);
    column->setContentsMargins(20, 18, 20, 24);
    column->setSpacing(18);
    auto *header = new SheetHeader(ComposerIcons::Glyph::AttachFile, colors::accent,
                                   QStringLiteral("Anexar Mídia ou Câmera"), content);
    column->addWidget(header);

    struct Source
    {
        ComposerIcons::Glyph glyph;
        QColor colour;
        QString label;
    };
    // The order of this list is the order of `made`, which the connections below index by
    // position: 0 photos, 1 camera, 2 location, 3 contact, 4 document. Reordering one without the
    // other rewires the tiles.
    const QList<Source> sources {
        {ComposerIcons::Glyph::Image, colors::violet, QStringLiteral("Fotos")},
        {ComposerIcons::Glyph::Camera, colors::skyBlue, QStringLiteral("Câmera")},
        {ComposerIcons::Glyph::Location, colors::emerald, QStringLiteral("Localização")},
        {ComposerIcons::Glyph::Person, colors::amberLight, QStringLiteral("Contato")},
        {ComposerIcons::Glyph::Document, colors::mint, QStringLiteral("Documento")},
    };
    // A narrow window takes the tiles on two rows rather than cutting the last.
    auto *tiles = new TulvaneFlowLayout(8, 12);
    tiles->setAlignment(Qt::AlignJustify);
    QList<AttachmentTile *> made;
    for (const Source &source : sources) {
        auto *tile = new AttachmentTile(source.glyph, source.colour, source.label, content);
        // The label doubles as the object name, so each tile can be found by its text.
        tile->setObjectName(source.label);
        tiles->addWidget(tile);
        made.append(tile);
    }
    column->addLayout(tiles);

    TulvaneLayerOptions options;
    options.surface = colors::sheetBackground;
    TulvaneModalLayer *layer = TulvaneOverlay::of(context).showBottomSheet(content, options);
    // The guard turns null once the layer is destroyed, so close dismisses only a layer that still
    // exists.
    QPointer<TulvaneModalLayer> guard(layer);
    QPointer<ChatCubit> target(&chat);
    // The top-level window rather than the sheet's content, so notices and dialogs still have a
    // parent after the sheet closes.
    QPointer<QWidget> window(context->window());
    auto close = [guard] {
        if (guard)
            guard->dismiss();
    };
    // Every connection uses the layer as its context, so the lambdas are dropped together with the
    // sheet.
    QObject::connect(header, &SheetHeader::closeRequested, layer, close);
    QObject::connect(made[0], &QAbstractButton::clicked, layer, [close, target, window] {
        // The sheet is dismissed before the coroutine starts, so it is already gone when the
        // picker opens.
        close();
        pickAndSend(target, window, MessageType::image);
    });
    QObject::connect(made[1], &QAbstractButton::clicked, layer, [close, target, window] {
        close();
        takePhotoAndSend(target, window);
    });
    // Location and contact have no action yet: both get the same lambda, which only shows the
    // coming-soon notice for its text.
    for (const auto &[tile, what] : {std::pair {made[2], QStringLiteral("Compartilhar localização")},
                                     std::pair {made[3], QStringLiteral("Compartilhar contato")}}) {
        QObject::connect(tile, &QAbstractButton::clicked, layer, [close, window, what] {
            close();
            // The window may be gone by the time of the click; without it no notice is shown.
            if (window)
                TulvaneOverlay::of(window).showSnackbar(TulvaneNotice(comingSoon(what)));
        });
    }
    QObject::connect(made[4], &QAbstractButton::clicked, layer, [close, target, window] {
        close();
        pickAndSend(target, window, MessageType::file);
    });
    return layer;
}

} // namespace vesk
