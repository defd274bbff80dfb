#pragma once

#include "features/chat/domain/message_type.h"

#include <QPointer>
#include <qcoro/qcorotask.h>

class QWidget;

namespace vesk {

class ChatCubit;
namespace tulvane {
class TulvaneModalLayer;
}

// The sheet the composer's "+" opens: photos, the camera, location, contact and documents. Every
// action closes the sheet first and reports in the window's notices.
class AttachmentPickerModal
{
public:
    static tulvane::TulvaneModalLayer *show(QWidget *context, ChatCubit &chat);

    // "Fotos" (images, sent as images) and "Documento" (any file, sent as a file).
    static QCoro::Task<void> pickAndSend(QPointer<ChatCubit> chat, QPointer<QWidget> window,
                                         MessageType type);
    // "Câmera": a photo from the capture dialog.
    static QCoro::Task<void> takePhotoAndSend(QPointer<ChatCubit> chat, QPointer<QWidget> window);
    // "🚧 <what> ainda não está disponível — em breve!"
    static QString comingSoon(const QString &what);
};

} // namespace vesk
