#pragma once

#include "core/outcome.h"
#include "features/call/domain/audio_input_device.h"

#include <QList>
#include <QObject>
#include <QString>
#include <optional>
#include <qcoro/qcorotask.h>

namespace vesk {

// How a voice clip is recorded: AAC-LC at 64 kbit/s, mono, in an MPEG-4 file; only the rate varies.
struct VoiceClipSettings
{
    int sampleRate = 44100;
    int bitRate = 64000;
    int channels = 1;

    bool operator==(const VoiceClipSettings &) const = default;
};

// The recorder the composer's voice clips go through; one per composer.
class VoiceClipRecorder : public QObject
{
    Q_OBJECT

public:
    using QObject::QObject;
    ~VoiceClipRecorder() override;

    virtual QCoro::Task<Outcome<QList<AudioInputDevice>>> listInputDevices() = 0;
    virtual QCoro::Task<Outcome<bool>> hasPermission() = 0;
    virtual bool isRecording() const = 0;
    // An empty device id records from the system's standard input.
    virtual QCoro::Task<Outcome<Done>> start(QString deviceId, VoiceClipSettings settings, QString path) = 0;
    // The finished file's path; nothing when no recording was running.
    virtual QCoro::Task<Outcome<std::optional<QString>>> stop() = 0;
    // The last start or stop failed because the clip's disk is full.
    virtual bool ranOutOfSpace() const { return false; }
};

} // namespace vesk
