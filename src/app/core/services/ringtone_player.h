#pragma once

#include <QObject>
#include <QString>

namespace vesk {

class RingSound;

// The ring of an incoming call and the caller's dial tone: one sound file played in a loop until
// stopped. Each ring plays on a thread of its own, so an audio device that comes, goes or fails never
// holds the window; without the file or an audio output the call goes on silently, with a log line.
class RingtonePlayer : public QObject
{
    Q_OBJECT

public:
    explicit RingtonePlayer(QString soundFile = installedSound(), QObject *parent = nullptr);
    ~RingtonePlayer() override;

    // data/assets/sounds/ringtone.wav beside the running program.
    static QString installedSound();

    // Starts the sound from its beginning.
    void play();
    void stop();
    // Whether the ring is wanted now, heard or not.
    bool isPlaying() const { return _playing; }

Q_SIGNALS:
    void playingChanged(bool playing);

private:
    void endRing();

    QString _soundFile;
    RingSound *_ring = nullptr;
    bool _playing = false;
};

} // namespace vesk
