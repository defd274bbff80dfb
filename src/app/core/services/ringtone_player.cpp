/*
 * Tracks whether a ring is wanted and gives every ring a fresh RingSound. play() retires any
 * earlier ring before starting a new one, and stop() and the destructor retire it. playingChanged
 * fires only when the wanted state actually flips.
 */
#include "ringtone_player.h"

#include "core/log.h"
#include "device_threads.h"
#include "ring_sound.h"

#include <QCoreApplication>

namespace vesk {

RingtonePlayer::RingtonePlayer(QString soundFile, QObject *parent)
    : QObject(parent)
    , _soundFile(std::move(soundFile))
{ }

RingtonePlayer::~RingtonePlayer()
{
    endRing();
}

QString RingtonePlayer::installedSound()
{
    return QCoreApplication::applicationDirPath() + QStringLiteral("/data/assets/sounds/ringtone.wav");
}

void RingtonePlayer::play()
{
    if (!_playing) {
        _playing = true;
        Q_EMIT playingChanged(true);
    }
    // A fresh player each time: one that an audio device left stuck is never asked anything again.
    endRing();
    _ring = new RingSound(_soundFile);
    // Failures are only logged: _playing stays true, because it records that a ring is wanted, not
    // that it is heard.
    connect(_ring, &RingSound::failed, this,
            [](const QString &reason) { logLine("RingtonePlayer", reason); });
    devicethreads::adopt(_ring);
    // Through the auto connection, start() runs on the ring's own thread once the ring lives
    // there.
    QMetaObject::invokeMethod(_ring, &RingSound::start);
}

void RingtonePlayer::stop()
{
    endRing();
    if (_playing) {
        _playing = false;
        Q_EMIT playingChanged(false);
    }
}

void RingtonePlayer::endRing()
{
    // _ring is cleared before it is retired, so endRing() can be called any number of times.
    if (_ring)
        devicethreads::retire(std::exchange(_ring, nullptr));
}

} // namespace vesk
