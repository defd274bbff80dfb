/*
 * Reads a WAV file from disk and parses its RIFF chunks into a QAudioFormat and raw PCM bytes. It
 * then plays them once through a QAudioSink on the default output, fed from an in-memory QBuffer.
 * The sink and the buffer are owned children held in two pointers. play calls stop first, and stop
 * runs again when the sink goes idle and on destruction, so one player has at most one sound
 * going.
 */
#include "test_sound_player.h"

#include <QAudioDevice>
#include <QAudioSink>
#include <QBuffer>
#include <QFile>
#include <QMediaDevices>
#include <QtEndian>

namespace vesk {

namespace {

// Reads a little-endian field. Callers must keep `at` plus the field width inside the array.
quint32 le32(const QByteArray &bytes, qsizetype at)
{
    return qFromLittleEndian<quint32>(bytes.constData() + at);
}

quint16 le16(const QByteArray &bytes, qsizetype at)
{
    return qFromLittleEndian<quint16>(bytes.constData() + at);
}

QAudioFormat::SampleFormat sampleFormatFor(int bits)
{
    switch (bits) {
    case 8:
        return QAudioFormat::UInt8;
    case 16:
        return QAudioFormat::Int16;
    case 32:
        return QAudioFormat::Int32;
    default:
        return QAudioFormat::Unknown;
    }
}

} // namespace

TestSoundPlayer::TestSoundPlayer(QString soundFile, QObject *parent)
    : QObject(parent)
    , _soundFile(std::move(soundFile))
{ }

TestSoundPlayer::~TestSoundPlayer()
{
    stop();
}

std::optional<TestSoundPlayer::WavSound> TestSoundPlayer::readWav(const QByteArray &file)
{
    // Checks the RIFF header: "RIFF", four size bytes, then "WAVE" at offset 8. The chunks begin
    // at offset 12.
    if (file.size() < 12 || !file.startsWith("RIFF") || file.mid(8, 4) != "WAVE")
        return std::nullopt;
    std::optional<QAudioFormat> format;
    // Each chunk is an 8-byte header (a four-byte id and a little-endian length) followed by its
    // body. The loop ends once no complete header fits.
    for (qsizetype at = 12; at + 8 <= file.size();) {
        const QByteArray id = file.mid(at, 4);
        const qsizetype size = le32(file, at + 4);
        const qsizetype body = at + 8;
        // A chunk that claims more bytes than remain makes the whole file rejected, instead of
        // being read past the end.
        if (size > file.size() - body)
            return std::nullopt;
        // The fields read are the format tag at 0, channels at 2, sample rate at 4 and bits per
        // sample at 14. The 16-byte minimum covers all of them.
        if (id == "fmt " && size >= 16) {
            const int channels = le16(file, body + 2);
            const int rate = int(le32(file, body + 4));
            const auto sampleFormat = sampleFormatFor(le16(file, body + 14));
            // Only plain PCM (tag 1) is played.
            if (le16(file, body) != 1 || channels < 1 || rate <= 0 || sampleFormat == QAudioFormat::Unknown)
                return std::nullopt;
            QAudioFormat parsed;
            parsed.setChannelCount(channels);
            parsed.setSampleRate(rate);
            parsed.setSampleFormat(sampleFormat);
            format = parsed;
        } else if (id == "data" && format) {
            return WavSound {*format, file.mid(body, size)};
        }
        // Chunk bodies are padded to an even length. A 7-byte chunk at offset 12 puts the next
        // header at 12 + 8 + 7 + 1 = 28.
        at = body + size + (size % 2);
    }
    return std::nullopt;
}

bool TestSoundPlayer::play(QString *error)
{
    stop();
    const QAudioDevice output = QMediaDevices::defaultAudioOutput();
    if (output.isNull()) {
        *error = QStringLiteral("nenhum dispositivo de saída de áudio");
        return false;
    }
    QFile file(_soundFile);
    if (!file.open(QIODevice::ReadOnly)) {
        *error = QStringLiteral("não foi possível ler ") + _soundFile;
        return false;
    }
    const auto sound = readWav(file.readAll());
    if (!sound) {
        *error = _soundFile + QStringLiteral(" não é um WAV PCM");
        return false;
    }
    // Both objects are parented to the player and are released only through stop.
    _buffer = new QBuffer(this);
    _buffer->setData(sound->pcm);
    _buffer->open(QIODevice::ReadOnly);
    _sink = new QAudioSink(output, sound->format, this);
    // The sound plays to its end once; the sink is released when the samples run out.
    connect(_sink, &QAudioSink::stateChanged, this, [this](QAudio::State state) {
        if (state == QAudio::IdleState)
            stop();
    });
    _sink->start(_buffer);
    // start can fail at once. error() reports the failure, and stop then frees the sink that was
    // just made.
    if (_sink->error() != QAudio::NoError) {
        *error = QStringLiteral("a saída de áudio recusou o som");
        stop();
        return false;
    }
    return true;
}

void TestSoundPlayer::stop()
{
    if (_sink) {
        // The pointer is cleared and the sink disconnected before it stops, so its last state
        // changes no longer reach the idle handler. deleteLater is used because stop can be
        // running inside that sink's own signal.
        QAudioSink *sink = std::exchange(_sink, nullptr);
        sink->disconnect(this);
        sink->stop();
        sink->deleteLater();
    }
    if (_buffer)
        std::exchange(_buffer, nullptr)->deleteLater();
}

bool TestSoundPlayer::isPlaying() const
{
    // A sink that is idle, stopped or absent counts as not playing.
    return _sink && _sink->state() == QAudio::ActiveState;
}

} // namespace vesk
