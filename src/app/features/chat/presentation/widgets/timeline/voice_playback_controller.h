#pragma once

#include <QElapsedTimer>
#include <QHash>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QTimer>
#include <QUrl>
#include <optional>
#include <qcoro/qcorotask.h>

namespace vesk {

class AudioClipPlayer;
class AuthenticatedMedia;

// Plays the voice clips and meeting recordings of a conversation through one player: starting a clip
// pauses the one playing; each clip keeps its own position and speed. Between the player's position
// reports a 33 ms ticker advances the playing clip so its waveform moves smoothly.
class VoicePlaybackController : public QObject
{
    Q_OBJECT
public:
    struct Clip
    {
        QString id;
        QString url;
        bool ownMessage = false;
        // The clip's length; the ticker never passes it.
        qint64 limitMs = 0;
    };

    // `player` none: the default audio output.
    VoicePlaybackController(AuthenticatedMedia *media, QUrl chatServer, AudioClipPlayer *player = nullptr,
                            QObject *parent = nullptr);
    ~VoicePlaybackController() override;

    // Pauses the clip when it plays, else plays it (from where it was).
    void toggle(const Clip &clip);
    // Moves the clip to a fraction of its length; a clip not playing loads and waits there.
    void seek(const Clip &clip, qreal fraction);
    // While a drag seeks, the ticker does not move the clip; the drag and the player's reports do.
    void setSeeking(bool seeking);
    // 1.0 → 1.5 → 2.0 → 1.0; applies at once to the playing clip, else at its next play.
    void cycleSpeed(const QString &id);
    // Stops whatever plays (the conversation changed).
    void stop();

    bool isPlaying(const QString &id) const { return _playing && _current == id; }
    bool isLoading(const QString &id) const { return _loading && _current == id; }
    qint64 position(const QString &id) const { return _clips.value(id).positionMs; }
    qreal speed(const QString &id) const { return _clips.value(id, {}).speed; }
    const QString &currentId() const { return _current; }

Q_SIGNALS:
    // The clip's look changed: position, playing, speed.
    void clipChanged(const QString &id);
    // No local file could be had for the clip.
    void loadFailed(const QString &id);
    // The player could not play the clip (its media, or the audio output).
    void playFailed(const QString &id);

private:
    struct ClipState
    {
        qint64 positionMs = 0;
        qreal speed = 1.0;
    };
    QCoro::Task<void> start(Clip clip, std::optional<qint64> seekTo, bool thenPlay);
    QCoro::Task<std::optional<QString>> localFile(Clip clip);
    void tick();
    // From here on, the clip plays from `ms` at its speed (a play, a seek or a speed change).
    void markPlayingFrom(qint64 ms);
    bool endCameTooSoon() const;

    QPointer<AudioClipPlayer> _player;
    AuthenticatedMedia *_media;
    QUrl _chatServer;
    QHash<QString, ClipState> _clips;
    QString _current;
    qint64 _limitMs = 0;
    bool _playing = false;
    bool _seeking = false;
    bool _loading = false;
    quint64 _generation = 0;
    // Since when, and from where, the current clip plays: a platform player under load has been seen
    // to report a clip ended a few milliseconds after it began.
    QElapsedTimer _playingSince;
    qint64 _playedFrom = 0;
    bool _replayedEarlyEnd = false;
    bool _failureSaid = false;
    QTimer _ticker;
};

} // namespace vesk
