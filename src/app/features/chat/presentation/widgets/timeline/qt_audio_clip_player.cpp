#include "qt_audio_clip_player.h"

#include "clip_playback.h"
#include "core/services/device_threads.h"

namespace vesk {

QtAudioClipPlayer::QtAudioClipPlayer(QObject *parent)
    : AudioClipPlayer(parent)
{ }

QtAudioClipPlayer::~QtAudioClipPlayer()
{
    // Without a word: whoever listened may be going too.
    if (_clip)
        devicethreads::retire(_clip);
}

template<typename... Args> void QtAudioClipPlayer::ask(void (ClipPlayback::*method)(Args...), Args... args)
{
    if (_clip)
        QMetaObject::invokeMethod(_clip, [clip = _clip, method, args...] { (clip->*method)(args...); });
}

void QtAudioClipPlayer::letGo()
{
    if (!_clip)
        return;
    ++_generation;
    devicethreads::retire(std::exchange(_clip, nullptr));
    // The clip let go stops as it would on the same player; what its thread still reports is dropped.
    if (std::exchange(_playing, false))
        Q_EMIT playingChanged(false);
}

void QtAudioClipPlayer::setSource(const QString &localPath)
{
    if (_clip && _localPath == localPath)
        return;
    // What was asked of the previous clip does not apply to this one; what it still reports is not
    // this one's.
    letGo();
    _localPath = localPath;
    _clip = new ClipPlayback(localPath, _rate);
    ClipPlayback *clip = _clip;
    const auto current = [this, generation = _generation] { return _generation == generation; };
    connect(clip, &ClipPlayback::playingChanged, this, [this, current](bool playing) {
        if (!current())
            return;
        _playing = playing;
        Q_EMIT playingChanged(playing);
    });
    connect(clip, &ClipPlayback::positionChanged, this, [this, current](qint64 ms) {
        if (current())
            Q_EMIT positionChanged(ms);
    });
    connect(clip, &ClipPlayback::ended, this, [this, current] {
        if (current())
            Q_EMIT ended();
    });
    connect(clip, &ClipPlayback::failed, this, [this, current](const QString &error) {
        if (current())
            Q_EMIT failed(error);
    });
    devicethreads::adopt(clip);
    ask(&ClipPlayback::load);
}

void QtAudioClipPlayer::play()
{
    ask(&ClipPlayback::play);
}

void QtAudioClipPlayer::pause()
{
    ask(&ClipPlayback::pause);
}

void QtAudioClipPlayer::setPosition(qint64 ms)
{
    ask(&ClipPlayback::setPosition, ms);
}

void QtAudioClipPlayer::setRate(qreal rate)
{
    _rate = rate;
    ask(&ClipPlayback::setRate, rate);
}

} // namespace vesk
