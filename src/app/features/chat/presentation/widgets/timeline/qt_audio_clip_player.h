#pragma once

#include "audio_clip_player.h"

class QMediaPlayer;

namespace vesk {

// The audio player over QMediaPlayer and the default audio output.
class QtAudioClipPlayer : public AudioClipPlayer
{
    Q_OBJECT
public:
    explicit QtAudioClipPlayer(QObject *parent = nullptr);

    void setSource(const QString &localPath) override;
    void play() override;
    void pause() override;
    void setPosition(qint64 ms) override;
    void setRate(qreal rate) override;

private:
    QMediaPlayer *player();

    QMediaPlayer *_player = nullptr;
};

} // namespace vesk
