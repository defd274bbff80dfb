#pragma once

#include "core/platform/zorp_camera_mode_enum.h"
#include "round_icon_button.h"

#include <QPointer>
#include <qcoro/qcorotask.h>

namespace vesk {

class ChatCubit;
namespace tulvane {
class TulvaneModalLayer;
}

// The composer's camera button: a sheet offering a photo or a video, then the capture dialog, then the
// upload into the open channel.
class VideoInput : public RoundIconButton
{
    Q_OBJECT

public:
    VideoInput(ChatCubit &chat, QWidget *parent = nullptr);

    tulvane::TulvaneModalLayer *showChoices();

Q_SIGNALS:
    void choicesOpened(tulvane::TulvaneModalLayer *layer);

public:
    static QCoro::Task<void> captureAndSend(QPointer<ChatCubit> chat, QPointer<QWidget> window,
                                            ZorpCameraModeEnum mode);

private:
    ChatCubit &_chat;
};

} // namespace vesk
