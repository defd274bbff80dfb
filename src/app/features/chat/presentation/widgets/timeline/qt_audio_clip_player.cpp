#include "qt_audio_clip_player.h"

#include <QAudioOutput>
#include <QMediaPlayer>
#include <QUrl>

namespace vesk {

QtAudioClipPlayer::QtAudioClipPlayer(QObject *parent)
    : AudioClipPlayer(parent)
    , _player(new QMediaPlayer(this))
    , _output(new QAudioOutput(this))
{
    _player->setAudioOutput(_output);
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
}

void QtAudioClipPlayer::setSource(const QString &localPath)
{
    const QUrl url = QUrl::fromLocalFile(localPath);
    if (_player->source() != url)
        _player->setSource(url);
}

void QtAudioClipPlayer::play()
{
    _player->play();
}

void QtAudioClipPlayer::pause()
{
    _player->pause();
}

void QtAudioClipPlayer::setPosition(qint64 ms)
{
    _player->setPosition(ms);
}

void QtAudioClipPlayer::setRate(qreal rate)
{
    _player->setPlaybackRate(rate);
}

} // namespace vesk
