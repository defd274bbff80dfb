#pragma once

#include <QByteArray>
#include <QString>
#include <memory>

namespace vesk {

// Writes 16-bit mono PCM, as it arrives, into an AAC-LC file in an MPEG-4 container (FFmpeg's own
// "aac" encoder and MPEG-4 muxer). The file is only complete once finish() has written its trailer.
class AacFileEncoder
{
public:
    AacFileEncoder();
    ~AacFileEncoder();
    AacFileEncoder(const AacFileEncoder &) = delete;
    AacFileEncoder &operator=(const AacFileEncoder &) = delete;

    // Creates `path`; false, with the reason, when the encoder or the file cannot be set up (the file
    // is then not left behind).
    bool open(const QString &path, int sampleRate, int bitRate, QString *error);
    // Appends native-endian 16-bit samples; an odd trailing byte waits for the next chunk.
    bool write(const QByteArray &pcm, QString *error);
    // Encodes what is buffered, flushes the encoder and writes the trailer; then the file is closed.
    bool finish(QString *error);
    // Closes without a trailer (the file is left for the caller to delete).
    void abort();
    bool isOpen() const;
    qint64 samplesWritten() const;
    // The last failure of open(), write() or finish() was the disk running out of room.
    bool ranOutOfSpace() const { return _outOfSpace; }

private:
    // Keeps whether `code` is the disk's lack of room; false when it is a failure.
    bool note(int code);

    struct Impl;
    std::unique_ptr<Impl> _impl;
    bool _outOfSpace = false;
};

} // namespace vesk
