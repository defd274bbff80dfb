/*
 * Records voice clips by feeding the microphone's PCM chunks straight into an AAC file encoder as
 * they arrive. start opens the encoder before the microphone, so no chunk arrives with nowhere to
 * go. onChunk writes each chunk, and stop detaches the encoder, finishes the file and returns its
 * path. Whether an encoder is held is the recording state, and drop tears it down together with
 * its partial file. A failed write is remembered, not reported; stop only logs it.
 */
#include "pcm_voice_clip_recorder.h"

#include "core/log.h"
#include "core/services/aac_file_encoder.h"
#include "features/call/data/audio_recorder.h"

#include <QFile>

namespace vesk {

namespace {

const char *const kPcmRecorderLog = "PcmVoiceClipRecorder";

} // namespace

PcmVoiceClipRecorder::PcmVoiceClipRecorder(QObject *parent)
    : VoiceClipRecorder(parent)
    , _microphone(new AudioRecorder(this))
{
    connect(_microphone, &AudioRecorder::pcmChunk, this, &PcmVoiceClipRecorder::onChunk);
}

PcmVoiceClipRecorder::~PcmVoiceClipRecorder()
{
    drop();
}

QCoro::Task<Outcome<QList<AudioInputDevice>>> PcmVoiceClipRecorder::listInputDevices()
{
    co_return Outcome<QList<AudioInputDevice>>::success(_microphone->listInputDevices());
}

QCoro::Task<Outcome<bool>> PcmVoiceClipRecorder::hasPermission()
{
    // Desktop Linux has no microphone permission to ask for.
    co_return Outcome<bool>::success(true);
}

bool PcmVoiceClipRecorder::isRecording() const
{
    return _encoder != nullptr;
}

QCoro::Task<Outcome<Done>> PcmVoiceClipRecorder::start(QString deviceId, VoiceClipSettings settings,
                                                       QString path)
{
    // Any recording still running is discarded, with its file, before a new one begins.
    drop();
    auto encoder = std::make_unique<AacFileEncoder>();
    QString error;
    // Reset before opening, so ranOutOfSpace speaks only of this attempt.
    _outOfSpace = false;
    if (!encoder->open(path, settings.sampleRate, settings.bitRate, &error)) {
        _outOfSpace = encoder->ranOutOfSpace();
        co_return Outcome<Done>::failure(error);
    }
    _encoder = std::move(encoder);
    _path = path;
    _encodeError.clear();
    if (!_microphone->start(deviceId, &error, settings.sampleRate)) {
        drop();
        co_return Outcome<Done>::failure(error);
    }
    co_return Outcome<Done>::success({});
}

QCoro::Task<Outcome<std::optional<QString>>> PcmVoiceClipRecorder::stop()
{
    if (!_encoder)
        co_return Outcome<std::optional<QString>>::success(std::nullopt);
    _microphone->stop();
    // Moving the encoder out first makes isRecording false, and a later drop then leaves the
    // finished file alone.
    std::unique_ptr<AacFileEncoder> encoder = std::move(_encoder);
    const QString path = std::exchange(_path, QString());
    QString error;
    if (!encoder->finish(&error)) {
        _outOfSpace = _outOfSpace || encoder->ranOutOfSpace();
        // Without its trailer the file is no clip anybody can play.
        QFile::remove(path);
        co_return Outcome<std::optional<QString>>::failure(error);
    }
    if (!_encodeError.isEmpty())
        logLine(kPcmRecorderLog, QStringLiteral("encoding stopped early: ") + _encodeError);
    co_return Outcome<std::optional<QString>>::success(path);
}

void PcmVoiceClipRecorder::onChunk(const QByteArray &chunk)
{
    // Once a write has failed, later chunks are ignored, and the clip keeps what was written
    // before.
    if (!_encoder || !_encodeError.isEmpty())
        return;
    QString error;
    if (!_encoder->write(chunk, &error)) {
        _encodeError = error;
        _outOfSpace = _encoder->ranOutOfSpace();
    }
}

void PcmVoiceClipRecorder::drop()
{
    _microphone->stop();
    if (!_encoder)
        return;
    _encoder->abort();
    _encoder.reset();
    QFile::remove(std::exchange(_path, QString()));
}

} // namespace vesk
