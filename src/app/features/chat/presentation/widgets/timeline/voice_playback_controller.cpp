/*
 * Plays voice clips one at a time through a single AudioClipPlayer, keeping each clip's position
 * and speed in a hash keyed by clip id, so both survive switching between clips. toggle and seek
 * lead into the start coroutine. It resolves the clip to a local file, either a local path as
 * given or a download to the cache through AuthenticatedMedia, and then hands that file to the
 * player. A generation counter makes a load that a later start or stop has overtaken return
 * without touching the player. The player's signals drive _playing, the stored position and the
 * ticker. Between the player's reports, the ticker advances the position by speed × 33 ms, never
 * past the clip's limit. An end reported in under half the time the rest of the clip needs replays
 * the clip once from where play began.
 */
#include "voice_playback_controller.h"

#include "core/log.h"
#include "core/services/authenticated_media.h"
#include "media_links.h"
#include "qt_audio_clip_player.h"

namespace vesk {

namespace {

// Used inside a coroutine, where QStringLiteral is not safe with g++ 12.
QString cachePrefix()
{
    return QStringLiteral("cache");
}

} // namespace

// With no player given, a QtAudioClipPlayer parented to this controller is made. One passed in is
// held through a QPointer.
VoicePlaybackController::VoicePlaybackController(AuthenticatedMedia *media, QUrl chatServer,
                                                 AudioClipPlayer *player, QObject *parent)
    : QObject(parent)
    , _player(player ? player : new QtAudioClipPlayer(this))
    , _media(media)
    , _chatServer(std::move(chatServer))
{
    // Keep this interval equal to the 33 in tick, which advances the position by speed × 33 ms on
    // each timeout.
    _ticker.setInterval(33);
    connect(&_ticker, &QTimer::timeout, this, &VoicePlaybackController::tick);
    // On play, the early-end clock restarts from the clip's stored position. The ticker runs only
    // while playing and while no drag seeks.
    connect(_player, &AudioClipPlayer::playingChanged, this, [this](bool playing) {
        _playing = playing;
        if (playing && !_current.isEmpty())
            markPlayingFrom(_clips.value(_current).positionMs);
        if (playing && !_seeking)
            _ticker.start();
        else
            _ticker.stop();
        if (!_current.isEmpty())
            Q_EMIT clipChanged(_current);
    });
    connect(_player, &AudioClipPlayer::positionChanged, this, [this](qint64 ms) {
        // While a clip loads, the player still holds the previous source, so its reports would
        // overwrite the new clip's position.
        if (_current.isEmpty() || _loading)
            return;
        _clips[_current].positionMs = ms;
        Q_EMIT clipChanged(_current);
    });
    connect(_player, &AudioClipPlayer::ended, this, [this] {
        _ticker.stop();
        _playing = false;
        if (_current.isEmpty())
            return;
        // For example, a 60000 ms clip played from 0 at speed 1.0 that ends before 30000 ms have
        // elapsed counts as too soon, and it replays once from 0.
        if (endCameTooSoon()) {
            // Heard from where it began, once: a clip whose media really is shorter then ends.
            logLine("VoicePlaybackController",
                    QStringLiteral("player ended \"%1\" after %2 ms; playing it again")
                        .arg(_current)
                        .arg(_playingSince.elapsed()));
            _replayedEarlyEnd = true;
            _clips[_current].positionMs = _playedFrom;
            _player->setPosition(_playedFrom);
            _player->play();
            Q_EMIT clipChanged(_current);
            return;
        }
        // A real end rewinds the clip to 0, so the next play begins at its start.
        _clips[_current].positionMs = 0;
        Q_EMIT clipChanged(_current);
    });
    connect(_player, &AudioClipPlayer::failed, this, [this](const QString &error) {
        logLine("VoicePlaybackController", QStringLiteral("player error: ") + error);
        // Said once for the clip: one failure often comes with a few errors.
        if (!_current.isEmpty() && !std::exchange(_failureSaid, true))
            Q_EMIT playFailed(_current);
    });
}

VoicePlaybackController::~VoicePlaybackController() = default;

void VoicePlaybackController::toggle(const Clip &clip)
{
    logLine("VoicePlaybackController", QStringLiteral("toggle clicado: \"") + clip.url + QLatin1Char('"'));
    // A clip without a url has nothing to load, so neither toggle nor seek acts on it.
    if (clip.url.isEmpty())
        return;
    // Pausing keeps _current. A later toggle is not a playing clip, so it goes through start,
    // which loads the file again and resumes from the stored position.
    if (isPlaying(clip.id)) {
        _ticker.stop();
        _player->pause();
        return;
    }
    start(clip, std::nullopt, true);
}

void VoicePlaybackController::seek(const Clip &clip, qreal fraction)
{
    if (clip.url.isEmpty())
        return;
    // For example, fraction 0.25 of an 80000 ms limit gives 20000 ms; fractions below 0 or above 1
    // are clamped.
    const qint64 target = qint64(std::clamp(fraction, 0.0, 1.0) * qreal(clip.limitMs));
    _clips[clip.id].positionMs = target;
    Q_EMIT clipChanged(clip.id);
    if (isPlaying(clip.id)) {
        _player->setPosition(target);
        // The jump moves where playback began, so the early-end check measures from the new spot.
        markPlayingFrom(target);
        return;
    }
    // A clip not playing is loaded with its position set but is not played.
    start(clip, target, false);
}

void VoicePlaybackController::setSeeking(bool seeking)
{
    _seeking = seeking;
    if (seeking)
        _ticker.stop();
    else if (_playing)
        _ticker.start();
}

void VoicePlaybackController::cycleSpeed(const QString &id)
{
    ClipState &state = _clips[id];
    // Any speed other than 1.0 or 1.5 goes back to 1.0.
    state.speed = state.speed == 1.0 ? 1.5 : state.speed == 1.5 ? 2.0 : 1.0;
    if (_current == id) {
        _player->setRate(state.speed);
        if (_playing)
            markPlayingFrom(state.positionMs);
    }
    Q_EMIT clipChanged(id);
}

void VoicePlaybackController::stop()
{
    // A start still awaiting its file sees the changed generation and returns without touching the
    // player.
    ++_generation;
    _ticker.stop();
    // A clip still loading would start once loaded.
    if (!_current.isEmpty())
        _player->pause();
    _loading = false;
    const QString previous = _current;
    _current.clear();
    if (!previous.isEmpty())
        Q_EMIT clipChanged(previous);
}

QCoro::Task<void> VoicePlaybackController::start(Clip clip, std::optional<qint64> seekTo, bool thenPlay)
{
    // The generation is taken before the await, so any later start or stop can be told apart from
    // this one.
    const quint64 generation = ++_generation;
    const QString previous = _current;
    _playingSince.invalidate();
    _replayedEarlyEnd = false;
    _failureSaid = false;
    // Also when the previous clip is still loading: the player would start it once loaded.
    if (!previous.isEmpty() && previous != clip.id)
        _player->pause();
    _current = clip.id;
    _limitMs = clip.limitMs;
    _loading = true;
    if (!previous.isEmpty() && previous != clip.id)
        Q_EMIT clipChanged(previous);
    QPointer<VoicePlaybackController> self(this);
    const std::optional<QString> path = co_await localFile(clip);
    // The controller may have been destroyed during the download, and a mismatched generation
    // means a later start or stop took over.
    if (!self || generation != _generation)
        co_return;
    _loading = false;
    // clipChanged follows loadFailed so the view drops the clip's loading look.
    if (!path) {
        Q_EMIT loadFailed(clip.id);
        Q_EMIT clipChanged(clip.id);
        co_return;
    }
    _player->setRate(_clips.value(clip.id).speed);
    _player->setSource(*path);
    // An explicit seek target wins over the clip's remembered position.
    const qint64 position = seekTo.value_or(_clips.value(clip.id).positionMs);
    if (thenPlay)
        _player->play();
    if (position > 0)
        _player->setPosition(position);
    Q_EMIT clipChanged(clip.id);
}

QCoro::Task<std::optional<QString>> VoicePlaybackController::localFile(Clip clip)
{
    // clipSource decides the route. A refused source, or no media service, gives no file.
    const MediaLinks::ClipSource source = MediaLinks::clipSource(clip.url, clip.ownMessage, _chatServer);
    if (source.kind == MediaLinks::ClipSource::Kind::localFile)
        co_return source.value;
    if (source.kind == MediaLinks::ClipSource::Kind::refused || !_media)
        co_return std::nullopt;
    co_return co_await _media->downloadToCache(source.value, cachePrefix());
}

void VoicePlaybackController::markPlayingFrom(qint64 ms)
{
    _playingSince.start();
    _playedFrom = ms;
}

bool VoicePlaybackController::endCameTooSoon() const
{
    // No second replay, no check without a play clock, and none for a clip whose length is
    // unknown.
    if (_replayedEarlyEnd || !_playingSince.isValid() || _limitMs <= 0)
        return false;
    // A slow machine only makes playing take longer; half the time the rest of the clip needs is far
    // below any real end.
    const qreal neededMs = qreal(_limitMs - _playedFrom) / _clips.value(_current).speed;
    return qreal(_playingSince.elapsed()) < neededMs / 2;
}

void VoicePlaybackController::tick()
{
    // The ticker stops itself once nothing plays.
    if (!_playing || _current.isEmpty()) {
        _ticker.stop();
        return;
    }
    ClipState &state = _clips[_current];
    // For example, speed 1.5 adds qint64(49.5) = 49 ms. The upper bound is never below 0, even for
    // a limit of 0.
    state.positionMs
        = std::clamp<qint64>(state.positionMs + qint64(state.speed * 33), 0, std::max<qint64>(0, _limitMs));
    Q_EMIT clipChanged(_current);
}

} // namespace vesk
