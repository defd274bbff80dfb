/*
 * Plays one sound file in an endless loop through a media player made by start(), and reports
 * through failed() instead when the file is absent, no default audio output exists, or the player
 * later reports an error.
 */
#include "ring_sound.h"

#include <QAudioDevice>
#include <QAudioOutput>
#include <QFileInfo>
#include <QMediaDevices>
#include <QMediaPlayer>
#include <QUrl>

namespace vesk {

RingSound::RingSound(QString soundFile)
    : _soundFile(std::move(soundFile))
{ }

void RingSound::start()
{
    if (!QFileInfo(_soundFile).isFile()) {
        Q_EMIT failed(QStringLiteral("No ringtone to play: ") + _soundFile + QStringLiteral(" is missing"));
        return;
    }
    if (QMediaDevices::defaultAudioOutput().isNull()) {
        Q_EMIT failed(QStringLiteral("No audio output: the ring is not heard"));
        return;
    }
    // Parented to this object, so the player and its audio output are deleted along with the
    // RingSound.
    _player = new QMediaPlayer(this);
    _player->setAudioOutput(new QAudioOutput(_player));
    _player->setLoops(QMediaPlayer::Infinite);
    // Player errors come later, from its own signal, so failed() can arrive well after start() has
    // returned.
    connect(_player, &QMediaPlayer::errorOccurred, this, [this](QMediaPlayer::Error, const QString &text) {
        Q_EMIT failed(QStringLiteral("Ringtone failed: ") + text);
    });
    _player->setSource(QUrl::fromLocalFile(_soundFile));
    _player->play();
}

} // namespace vesk
