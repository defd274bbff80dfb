#include "clip_playback.h"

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

ClipPlayback::ClipPlayback(QString localPath, qreal rate)
    : _localPath(std::move(localPath))
    , _rate(rate)
{ }

void ClipPlayback::load()
{
    _player = new QMediaPlayer(this);
    _player->setAudioOutput(new QAudioOutput(_player));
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
    connect(_player, &QMediaPlayer::seekableChanged, this, &ClipPlayback::applyWhenReady);
    connect(_player, &QMediaPlayer::errorOccurred, this,
            [this](QMediaPlayer::Error, const QString &text) { Q_EMIT failed(text); });
    _player->setPlaybackRate(_rate);
    _player->setSource(QUrl::fromLocalFile(_localPath));
    applyWhenReady();
}

bool ClipPlayback::isLoading() const
{
    const QMediaPlayer::MediaStatus status = _player->mediaStatus();
    return status == QMediaPlayer::NoMedia || status == QMediaPlayer::LoadingMedia;
}

bool ClipPlayback::canSeek() const
{
    // The media tells whether it can seek only some time after it has loaded.
    return !isLoading() && _player->isSeekable();
}

void ClipPlayback::applyWhenReady()
{
    if (!_player)
        return;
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

void ClipPlayback::giveUpSeekingLater()
{
    QTimer::singleShot(kSeekableWait, this, [this] {
        if (!_wantedPosition || canSeek())
            return;
        _wantedPosition.reset();
        applyWhenReady();
    });
}

void ClipPlayback::play()
{
    _playWhenReady = true;
    applyWhenReady();
}

void ClipPlayback::pause()
{
    _playWhenReady = false;
    if (_player)
        _player->pause();
}

void ClipPlayback::setPosition(qint64 ms)
{
    // QMediaPlayer drops a position set before the media can seek: it is kept until then.
    _wantedPosition = ms;
    applyWhenReady();
}

void ClipPlayback::setRate(qreal rate)
{
    _rate = rate;
    if (_player)
        _player->setPlaybackRate(rate);
}

} // namespace vesk
