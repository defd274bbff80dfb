#pragma once

#include "audio_clip_player.h"

namespace vesk {

class ClipPlayback;

// The audio player over QMediaPlayer and the default audio output. Each clip gets a media player of its
// own on a thread of its own (ClipPlayback), made when the clip is chosen and let go when another is:
// a player stuck loading or on a device never holds the window's thread nor the next clip.
class QtAudioClipPlayer : public AudioClipPlayer
{
    Q_OBJECT
public:
    explicit QtAudioClipPlayer(QObject *parent = nullptr);
    ~QtAudioClipPlayer() override;

    void setSource(const QString &localPath) override;
    void play() override;
    void pause() override;
    void setPosition(qint64 ms) override;
    void setRate(qreal rate) override;

private:
    void letGo();
    // Runs `method` with `args` on the clip's thread; nothing without a clip.
    template<typename... Args> void ask(void (ClipPlayback::*method)(Args...), Args... args);

    ClipPlayback *_clip = nullptr;
    // Counts the clips let go: what a clip reports counts only while it is the one chosen.
    quint64 _generation = 0;
    QString _localPath;
    qreal _rate = 1.0;
    bool _playing = false;
};

} // namespace vesk
