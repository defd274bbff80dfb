#pragma once

#include <QAudioFormat>
#include <QByteArray>
#include <QObject>
#include <QString>
#include <optional>

class QAudioSink;
class QBuffer;

namespace vesk {

// The device test's sound: the ringtone's PCM played once on the default output.
class TestSoundPlayer : public QObject
{
    Q_OBJECT

public:
    struct WavSound
    {
        QAudioFormat format;
        QByteArray pcm;
    };

    explicit TestSoundPlayer(QString soundFile, QObject *parent = nullptr);
    ~TestSoundPlayer() override;

    // Stops what plays and starts the sound from its beginning; false with the reason in `error`.
    bool play(QString *error);
    void stop();
    bool isPlaying() const;

    // The format and samples of an uncompressed PCM WAV file; nothing for anything else.
    static std::optional<WavSound> readWav(const QByteArray &file);

private:
    QString _soundFile;
    QAudioSink *_sink = nullptr;
    QBuffer *_buffer = nullptr;
};

} // namespace vesk
