#pragma once

#include <QByteArray>
#include <QObject>
#include <QString>
#include <functional>
#include <optional>

class QFile;

namespace vesk {

// Writes a huddle recording (16-bit mono PCM at 48 kHz) into a WAV file in the private recordings
// folder as the chunks come, so a long recording never sits in memory; the header's sizes are written
// over a placeholder when it stops. Chunks go to the file some 32 KiB at a time (a third of a second),
// each write on the disk when it returns: when one fails (a full disk) the recording holds what reached
// the disk and takes nothing more, and its stop still finishes the file, which needs no new room.
class HuddleAudioRecorder : public QObject
{
    Q_OBJECT

public:
    static constexpr int kHeaderSize = 44;
    // Both size fields are 32 bits: past this the header could not describe the data.
    static constexpr qint64 kMaxDataBytes = 4294967260LL;

    struct WriteFailure
    {
        // The disk was full.
        bool outOfSpace = false;
    };

    struct Options
    {
        // The recordings folder when empty.
        QString folder;
        // Epoch milliseconds: the file name and the start time.
        std::function<qint64()> clock;
    };

    explicit HuddleAudioRecorder(QObject *parent = nullptr);
    HuddleAudioRecorder(Options options, QObject *parent = nullptr);
    ~HuddleAudioRecorder() override;

    // A fresh file, "huddle_<epoch ms>.wav" (0600). A file still open from an earlier start is
    // finished first. False, with writeFailure() saying why, when the file cannot be made: the recorder
    // then records nothing and leaves no file.
    bool start();
    void addChunk(const QByteArray &chunk);
    // The finished file, or nothing when nothing was being recorded or finishing failed (the file is
    // then removed and writeFailure() says why).
    std::optional<QString> stop();
    // Ends the recording and deletes its file.
    void discard();

    bool isRecording() const { return _file != nullptr; }
    // Of the latest start; kept after stop.
    std::optional<qint64> startedAtMs() const { return _startedAtMs; }
    std::optional<QString> filePath() const { return _path; }
    qint64 dataBytes() const { return _dataBytes; }
    // The first failed write of the latest start; nothing while every write went through.
    // dataBytes() then counts only what reached the disk.
    const std::optional<WriteFailure> &writeFailure() const { return _failure; }

    static QByteArray buildWavHeader(qint64 dataBytes);

private:
    QString freePath(qint64 now) const;
    static constexpr qsizetype kWriteBatch = 32 * 1024;

    // Writes all of `bytes`; what reached the disk when it cannot.
    qint64 writeAll(const QByteArray &bytes);
    // Writes the gathered chunks; a failure is noted and the audio that did not reach the disk dropped.
    void writePending();
    // Remembers why `file` refused a write and logs it after `what`.
    void noteFailure(const QFile &file, const QString &what);

    Options _options;
    QFile *_file = nullptr;
    std::optional<QString> _path;
    std::optional<qint64> _startedAtMs;
    // Every chunk taken, those still gathered in `_pending` included.
    qint64 _dataBytes = 0;
    QByteArray _pending;
    bool _overflowLogged = false;
    std::optional<WriteFailure> _failure;
};

} // namespace vesk
