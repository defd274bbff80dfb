#pragma once

#include "voice_clip_recorder.h"

#include <memory>

namespace vesk {

class AacFileEncoder;
class AudioRecorder;

// Voice clips from the microphone's PCM, encoded to AAC as the chunks arrive. The desktop asks no
// microphone permission. A recording still running when the recorder goes is dropped with its file, as
// is a clip that could not be finished.
class PcmVoiceClipRecorder final : public VoiceClipRecorder
{
    Q_OBJECT

public:
    explicit PcmVoiceClipRecorder(QObject *parent = nullptr);
    ~PcmVoiceClipRecorder() override;

    QCoro::Task<Outcome<QList<AudioInputDevice>>> listInputDevices() override;
    QCoro::Task<Outcome<bool>> hasPermission() override;
    bool isRecording() const override;
    QCoro::Task<Outcome<Done>> start(QString deviceId, VoiceClipSettings settings, QString path) override;
    QCoro::Task<Outcome<std::optional<QString>>> stop() override;
    bool ranOutOfSpace() const override { return _outOfSpace; }

private:
    void onChunk(const QByteArray &chunk);
    void drop();

    AudioRecorder *_microphone;
    std::unique_ptr<AacFileEncoder> _encoder;
    QString _path;
    QString _encodeError;
    bool _outOfSpace = false;
};

} // namespace vesk
