#pragma once

#include "audio_clip_player.h"

#include <optional>

class QMediaPlayer;

namespace vesk {

// The audio player over QMediaPlayer and the default audio output. QMediaPlayer drops a position set
// before its media has loaded and can seek, so a seek asked for earlier is kept until then, and a play
// asked for meanwhile starts only after it, at that position.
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
    bool isLoading() const;
    bool canSeek() const;
    void applyWhenReady();
    void giveUpSeekingLater();

    QMediaPlayer *_player = nullptr;
    std::optional<qint64> _wantedPosition;
    bool _playWhenReady = false;
};

} // namespace vesk
