#pragma once

#include "features/chat/data/voice_clip_recorder.h"

#include <QSet>

namespace vesk::testsupport {

// A voice-clip recorder that does what the test scripted: its devices, the permission answer, which
// starts fail, a start held until released, and what the stop leaves on disk.
class ScriptedVoiceClipRecorder final : public VoiceClipRecorder
{
    Q_OBJECT

public:
    enum class Clip {
        // A real AAC file with `clipSeconds` of silence.
        Audio,
        // `clipBytes` bytes of filler.
        Bytes,
        // An MPEG-4 file with the AAC stream's header and no audio.
        HeaderOnly,
        // Nothing written.
        None,
    };
    struct Start
    {
        QString deviceId;
        VoiceClipSettings settings;
        QString path;
    };

    QList<AudioInputDevice> devices;
    std::optional<QString> listFailure;
    Outcome<bool> permission = Outcome<bool>::success(true);
    // Device ids whose start fails; "" is the system default.
    QSet<QString> failingDevices;
    // While set, each start waits for release().
    bool holdStarts = false;
    Clip clip = Clip::Audio;
    double clipSeconds = 1.0;
    qint64 clipBytes = 0;
    // The stop answers with no path (the remembered one is used) or fails.
    bool stopReturnsNoPath = false;
    std::optional<QString> stopFailure;

    const QList<Start> &starts() const { return _starts; }
    int stops() const { return _stops; }
    void release();

    QCoro::Task<Outcome<QList<AudioInputDevice>>> listInputDevices() override;
    QCoro::Task<Outcome<bool>> hasPermission() override;
    bool isRecording() const override { return _recording; }
    QCoro::Task<Outcome<Done>> start(QString deviceId, VoiceClipSettings settings, QString path) override;
    QCoro::Task<Outcome<std::optional<QString>>> stop() override;

    // Writes `seconds` of silence as AAC in MPEG-4 (0: only the header).
    static bool writeSilentClip(const QString &path, double seconds);

Q_SIGNALS:
    void released();
    void startAsked();

private:
    QList<Start> _starts;
    int _stops = 0;
    bool _recording = false;
};

} // namespace vesk::testsupport
