#include "ringtone_player.h"

#include "core/log.h"

#include <QAudioDevice>
#include <QAudioOutput>
#include <QCoreApplication>
#include <QFileInfo>
#include <QMediaDevices>
#include <QMediaPlayer>
#include <QUrl>

namespace vesk {

namespace {

const char *const kRingtoneLog = "RingtonePlayer";

} // namespace

RingtonePlayer::RingtonePlayer(QString soundFile, QObject *parent)
    : QObject(parent)
    , _soundFile(std::move(soundFile))
{ }

RingtonePlayer::~RingtonePlayer() = default;

QString RingtonePlayer::installedSound()
{
    return QCoreApplication::applicationDirPath() + QStringLiteral("/data/assets/sounds/ringtone.wav");
}

bool RingtonePlayer::ensurePlayer()
{
    if (_player)
        return true;
    if (!QFileInfo(_soundFile).isFile()) {
        logLine(kRingtoneLog,
                QStringLiteral("No ringtone to play: ") + _soundFile + QStringLiteral(" is missing"));
        return false;
    }
    if (QMediaDevices::defaultAudioOutput().isNull()) {
        logLine(kRingtoneLog, QStringLiteral("No audio output: the ring is not heard"));
        return false;
    }
    // Made on first use: a run without calls never opens the audio device.
    _output = new QAudioOutput(this);
    _player = new QMediaPlayer(this);
    _player->setAudioOutput(_output);
    _player->setLoops(QMediaPlayer::Infinite);
    _player->setSource(QUrl::fromLocalFile(_soundFile));
    connect(_player, &QMediaPlayer::errorOccurred, this, [](QMediaPlayer::Error, const QString &text) {
        logLine(kRingtoneLog, QStringLiteral("Ringtone failed: ") + text);
    });
    return true;
}

void RingtonePlayer::play()
{
    if (!_playing) {
        _playing = true;
        Q_EMIT playingChanged(true);
    }
    if (ensurePlayer()) {
        _player->setPosition(0);
        _player->play();
    }
}

void RingtonePlayer::stop()
{
    if (_player)
        _player->stop();
    if (_playing) {
        _playing = false;
        Q_EMIT playingChanged(false);
    }
}

} // namespace vesk
