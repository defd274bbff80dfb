#pragma once

#include <QString>
#include <QTemporaryDir>
#include <memory>
#include <optional>

class QProcess;

namespace vesk::fakes {

// A PulseAudio server of our own with two silent microphones ("vesk_mic_a", "vesk_mic_b") and a null
// speaker, listening on a socket in a temporary folder. Start it before anything touches Qt's audio
// devices: start() points PULSE_SERVER at it. Stopped by its pid when this object goes.
class PrivatePulseAudio
{
public:
    PrivatePulseAudio();
    ~PrivatePulseAudio();

    // False, with the reason in `error`, when the server cannot run here.
    bool start(QString *error);
    // Freezes the server for `ms`, so every microphone goes quiet while the streams stay open, as a
    // stalled device would. The thaw comes from a helper process, so it also ends a client call that
    // blocks on the server meanwhile.
    bool freezeFor(int ms);

    // Adds a microphone while the server runs: silent, or a 440 Hz tone whose peak is -6 dBFS; the
    // module's index to remove it with, or nothing when pactl failed. `description` names it for Qt.
    std::optional<QString> addMicrophone(const QString &name, bool tone, const QString &description = {});
    // Adds a microphone that records what is written to the pipe the server makes at `pipePath`, 16-bit
    // mono at 48 kHz: its clock is the writer's pace, so a writer ahead of or behind real time is a
    // microphone whose clock runs fast or slow. The module's index, as for addMicrophone().
    std::optional<QString> addPipeMicrophone(const QString &name, const QString &pipePath);
    bool removeMicrophone(const QString &moduleIndex);
    // Suspends the source `name`, or resumes it, as `pactl suspend-source` does: its streams stay open
    // and get nothing, and opening a stream on it waits until it is resumed.
    bool suspendSource(const QString &name, bool suspended);
    // Takes every source away, as on a machine with no microphone: the microphones and the speaker,
    // whose monitor is a source too. restoreDevices() loads the starting ones again.
    bool removeAllSources();
    bool restoreDevices();
    // Takes the speaker away, as a headset unplugged, or brings it back under its name.
    bool removeSpeaker();
    bool addSpeaker();
    // The recording streams open on the server now (any microphone); nothing when pactl failed.
    std::optional<int> captureStreams() const;
    // The playback streams open on the server now.
    std::optional<int> playbackStreams() const;

private:
    std::optional<int> streams(const QString &kind) const;

    QTemporaryDir _dir;
    std::unique_ptr<QProcess> _server;
};

} // namespace vesk::fakes
