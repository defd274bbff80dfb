#pragma once

#include <QObject>
#include <QString>

class QAudioOutput;
class QMediaPlayer;

namespace vesk {

// The ring of an incoming call and the caller's dial tone: one sound file played in a loop until
// stopped. Without the file or an audio output the call goes on silently, with a log line.
class RingtonePlayer : public QObject
{
    Q_OBJECT

public:
    explicit RingtonePlayer(QString soundFile = installedSound(), QObject *parent = nullptr);
    ~RingtonePlayer() override;

    // data/assets/sounds/ringtone.wav beside the running program.
    static QString installedSound();

    void play();
    void stop();
    // Whether the ring is wanted now, heard or not.
    bool isPlaying() const { return _playing; }

Q_SIGNALS:
    void playingChanged(bool playing);

private:
    bool ensurePlayer();

    QString _soundFile;
    QMediaPlayer *_player = nullptr;
    QAudioOutput *_output = nullptr;
    bool _playing = false;
};

} // namespace vesk
