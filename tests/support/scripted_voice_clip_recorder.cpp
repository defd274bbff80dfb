/*
 * Scripted recorder whose answers come from public fields a test sets: devices, permission,
 * failures and the kind of clip to leave behind. Each call is recorded as it is asked. start logs
 * its arguments, emits startAsked, and, while holdStarts is set, waits for release to emit
 * released. stop then writes the chosen clip to the path of the last start and returns that path.
 */
#include "support/scripted_voice_clip_recorder.h"

#include "core/services/aac_file_encoder.h"

#include <QFile>
#include <qcoro/qcorosignal.h>

namespace vesk::testsupport {

void ScriptedVoiceClipRecorder::release()
{
    Q_EMIT released();
}

bool ScriptedVoiceClipRecorder::writeSilentClip(const QString &path, double seconds)
{
    AacFileEncoder encoder;
    QString error;
    const int rate = 44100;
    if (!encoder.open(path, rate, 64000, &error))
        return false;
    // Two zero bytes per sample, so 1.5 s at 44100 Hz gives 66150 samples, or 132300 bytes.
    const QByteArray silence(qsizetype(seconds * rate) * 2, '\0');
    // With zero seconds nothing is written, leaving only what open and finish produce.
    if (!silence.isEmpty() && !encoder.write(silence, &error))
        return false;
    return encoder.finish(&error);
}

QCoro::Task<Outcome<QList<AudioInputDevice>>> ScriptedVoiceClipRecorder::listInputDevices()
{
    if (listFailure)
        co_return Outcome<QList<AudioInputDevice>>::failure(*listFailure);
    co_return Outcome<QList<AudioInputDevice>>::success(devices);
}

QCoro::Task<Outcome<bool>> ScriptedVoiceClipRecorder::hasPermission()
{
    co_return permission;
}

QCoro::Task<Outcome<Done>> ScriptedVoiceClipRecorder::start(QString deviceId, VoiceClipSettings settings,
                                                            QString path)
{
    _starts.append({deviceId, settings, path});
    Q_EMIT startAsked();
    // The start stays suspended until release() is called. It is already recorded, so a test can
    // inspect it while it waits.
    if (holdStarts)
        co_await qCoro(this, &ScriptedVoiceClipRecorder::released);
    if (failingDevices.contains(deviceId))
        co_return Outcome<Done>::failure(QString::fromUtf8("dispositivo ocupado"));
    _recording = true;
    co_return Outcome<Done>::success({});
}

QCoro::Task<Outcome<std::optional<QString>>> ScriptedVoiceClipRecorder::stop()
{
    ++_stops;
    // exchange clears the recording flag before any return, so even a failing stop ends the
    // recording.
    const bool wasRecording = std::exchange(_recording, false);
    if (stopFailure)
        co_return Outcome<std::optional<QString>>::failure(*stopFailure);
    // A stop without a successful start yields no path, and no file is written.
    if (!wasRecording || _starts.isEmpty())
        co_return Outcome<std::optional<QString>>::success(std::nullopt);
    const QString path = _starts.last().path;
    if (clip == Clip::Audio) {
        writeSilentClip(path, clipSeconds);
    } else if (clip == Clip::HeaderOnly) {
        writeSilentClip(path, 0);
    } else if (clip == Clip::Bytes) {
        QFile file(path);
        if (file.open(QIODevice::WriteOnly))
            file.write(QByteArray(clipBytes, 'x'));
    }
    // The clip is still written when this is set; only the returned path is withheld.
    if (stopReturnsNoPath)
        co_return Outcome<std::optional<QString>>::success(std::nullopt);
    co_return Outcome<std::optional<QString>>::success(path);
}

} // namespace vesk::testsupport
