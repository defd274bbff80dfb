#pragma once

#include <QObject>
#include <QString>

class QMediaPlayer;

namespace vesk {

// One ring, from its start to its stop, on a device thread (core/services/device_threads.h): a media
// player of its own plays the sound file in a loop, and goes with it when the ring stops.
class RingSound : public QObject
{
    Q_OBJECT

public:
    explicit RingSound(QString soundFile);

    // On its thread.
    void start();

Q_SIGNALS:
    // The ring is not heard, and why.
    void failed(const QString &reason);

private:
    QString _soundFile;
    QMediaPlayer *_player = nullptr;
};

} // namespace vesk
