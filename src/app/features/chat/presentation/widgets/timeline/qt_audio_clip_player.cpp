#include "qt_audio_clip_player.h"

#include <QAudioOutput>
#include <QMediaPlayer>
#include <QTimer>
#include <QUrl>
#include <chrono>

namespace vesk {

namespace {

// How long a loaded clip may take to say it can seek before a play waiting on a seek starts from where
// the clip is: a clip that never can must still play.
constexpr std::chrono::milliseconds kSeekableWait(1000);

} // namespace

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
    connect(_player, &QMediaPlayer::positionChanged, this, [this](qint64 ms) {
        // Until the wanted position is applied, the media's own is not where it will play from.
        if (!_wantedPosition)
            Q_EMIT positionChanged(ms);
    });
    connect(_player, &QMediaPlayer::mediaStatusChanged, this, [this](QMediaPlayer::MediaStatus status) {
        if (status == QMediaPlayer::InvalidMedia) {
            _wantedPosition.reset();
            _playWhenReady = false;
            return;
        }
        if (status == QMediaPlayer::EndOfMedia)
            Q_EMIT ended();
        applyWhenReady();
    });
    connect(_player, &QMediaPlayer::seekableChanged, this, &QtAudioClipPlayer::applyWhenReady);
    connect(_player, &QMediaPlayer::errorOccurred, this,
            [this](QMediaPlayer::Error, const QString &text) { Q_EMIT failed(text); });
    return _player;
}

bool QtAudioClipPlayer::isLoading() const
{
    if (_player->source().isEmpty())
        return false;
    const QMediaPlayer::MediaStatus status = _player->mediaStatus();
    return status == QMediaPlayer::NoMedia || status == QMediaPlayer::LoadingMedia;
}

bool QtAudioClipPlayer::canSeek() const
{
    // The media tells whether it can seek only some time after it has loaded.
    return !isLoading() && _player->isSeekable();
}

void QtAudioClipPlayer::applyWhenReady()
{
    if (_wantedPosition) {
        if (!canSeek()) {
            if (!isLoading())
                giveUpSeekingLater();
            return;
        }
        _player->setPosition(*std::exchange(_wantedPosition, std::nullopt));
    }
    if (_playWhenReady && !isLoading()) {
        _playWhenReady = false;
        _player->play();
    }
}

void QtAudioClipPlayer::giveUpSeekingLater()
{
    const QUrl source = _player->source();
    QTimer::singleShot(kSeekableWait, this, [this, source] {
        if (!_wantedPosition || _player->source() != source || canSeek())
            return;
        _wantedPosition.reset();
        applyWhenReady();
    });
}

void QtAudioClipPlayer::setSource(const QString &localPath)
{
    const QUrl url = QUrl::fromLocalFile(localPath);
    if (player()->source() == url)
        return;
    // What was asked of the previous clip does not apply to this one.
    _wantedPosition.reset();
    _playWhenReady = false;
    _player->setSource(url);
}

void QtAudioClipPlayer::play()
{
    player();
    _playWhenReady = true;
    applyWhenReady();
}

void QtAudioClipPlayer::pause()
{
    _playWhenReady = false;
    if (_player)
        _player->pause();
}

void QtAudioClipPlayer::setPosition(qint64 ms)
{
    // QMediaPlayer drops a position set before the media can seek: it is kept until then.
    player();
    _wantedPosition = ms;
    applyWhenReady();
}

void QtAudioClipPlayer::setRate(qreal rate)
{
    player()->setPlaybackRate(rate);
}

} // namespace vesk
