#include "qt_audio_clip_player.h"

#include <QAudioOutput>
#include <QMediaPlayer>
#include <QUrl>

namespace vesk {

QtAudioClipPlayer::QtAudioClipPlayer(QObject *parent)
    : AudioClipPlayer(parent)
{ }

QMediaPlayer *QtAudioClipPlayer::player()
{
    // Made at the first clip: a media player and its audio output cost more than opening a long
    // conversation, and most conversations play nothing.
    if (_player)
        return _player;
    _player = new QMediaPlayer(this);
    _player->setAudioOutput(new QAudioOutput(this));
    connect(_player, &QMediaPlayer::playbackStateChanged, this, [this](QMediaPlayer::PlaybackState state) {
        Q_EMIT playingChanged(state == QMediaPlayer::PlayingState);
    });
    connect(_player, &QMediaPlayer::positionChanged, this, &AudioClipPlayer::positionChanged);
    connect(_player, &QMediaPlayer::mediaStatusChanged, this, [this](QMediaPlayer::MediaStatus status) {
        if (status == QMediaPlayer::EndOfMedia)
            Q_EMIT ended();
    });
    connect(_player, &QMediaPlayer::errorOccurred, this,
            [this](QMediaPlayer::Error, const QString &text) { Q_EMIT failed(text); });
    return _player;
}

void QtAudioClipPlayer::setSource(const QString &localPath)
{
    const QUrl url = QUrl::fromLocalFile(localPath);
    if (player()->source() != url)
        _player->setSource(url);
}

void QtAudioClipPlayer::play()
{
    player()->play();
}

void QtAudioClipPlayer::pause()
{
    if (_player)
        _player->pause();
}

void QtAudioClipPlayer::setPosition(qint64 ms)
{
    player()->setPosition(ms);
}

void QtAudioClipPlayer::setRate(qreal rate)
{
    player()->setPlaybackRate(rate);
}

} // namespace vesk
