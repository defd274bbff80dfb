#include "huddle_audio_recorder.h"

#include "core/app_paths.h"
#include "core/disk_full.h"
#include "core/log.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QtEndian>

namespace vesk {

namespace {

const char *const kHuddleRecorderLog = "HuddleAudioRecorder";

void putLe32(QByteArray &bytes, int offset, quint32 value)
{
    qToLittleEndian(value, bytes.data() + offset);
}

void putLe16(QByteArray &bytes, int offset, quint16 value)
{
    qToLittleEndian(value, bytes.data() + offset);
}

} // namespace

HuddleAudioRecorder::HuddleAudioRecorder(QObject *parent)
    : HuddleAudioRecorder(Options {}, parent)
{ }

HuddleAudioRecorder::HuddleAudioRecorder(Options options, QObject *parent)
    : QObject(parent)
    , _options(std::move(options))
{
    if (!_options.clock)
        _options.clock = [] { return QDateTime::currentMSecsSinceEpoch(); };
}

HuddleAudioRecorder::~HuddleAudioRecorder()
{
    // A recording still open at the end of the run keeps a valid header.
    stop();
}

QByteArray HuddleAudioRecorder::buildWavHeader(qint64 dataBytes)
{
    QByteArray header(kHeaderSize, '\0');
    const auto size = quint32(dataBytes & 0xffffffff);
    header.replace(0, 4, "RIFF");
    putLe32(header, 4, size + 36);
    header.replace(8, 8, "WAVEfmt ");
    putLe32(header, 16, 16);
    putLe16(header, 20, 1);
    putLe16(header, 22, 1);
    putLe32(header, 24, 48000);
    putLe32(header, 28, 96000);
    putLe16(header, 32, 2);
    putLe16(header, 34, 16);
    header.replace(36, 4, "data");
    putLe32(header, 40, size);
    return header;
}

QString HuddleAudioRecorder::freePath(qint64 now) const
{
    const QString folder = _options.folder.isEmpty() ? AppPaths::recordingsDir() : _options.folder;
    // Two starts in one millisecond must not empty the first file.
    for (;; ++now) {
        const QString path
            = folder + QStringLiteral("/huddle_") + QString::number(now) + QStringLiteral(".wav");
        if (!QFile::exists(path))
            return path;
    }
}

bool HuddleAudioRecorder::start()
{
    if (_file)
        stop();
    const qint64 now = _options.clock();
    const QString path = freePath(now);
    _file = new QFile(path, this);
    _path.reset();
    _dataBytes = 0;
    _pending.clear();
    _overflowLogged = false;
    _failure.reset();
    // Unbuffered: a write that returns has reached the file, so after a failure the count says what
    // the file holds (the recorder gathers chunks itself, so the disk sees a few writes a second).
    const bool opened = _file->open(QIODevice::ReadWrite | QIODevice::NewOnly | QIODevice::Unbuffered,
                                    QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    if (opened && writeAll(QByteArray(kHeaderSize, '\0')) == kHeaderSize) {
        _path = path;
        _startedAtMs = now;
        logLine(kHuddleRecorderLog, QStringLiteral("🎙️ Started recording to: ") + path);
        return true;
    }
    noteFailure(*_file, QStringLiteral("❌ Failed to start: "));
    if (opened)
        _file->remove();
    delete std::exchange(_file, nullptr);
    return false;
}

void HuddleAudioRecorder::noteFailure(const QFile &file, const QString &what)
{
    _failure = WriteFailure {ranOutOfSpace(file)};
    logLine(kHuddleRecorderLog, what + file.errorString());
}

qint64 HuddleAudioRecorder::writeAll(const QByteArray &bytes)
{
    qint64 written = 0;
    // A short write leaves the reason untold; the next one fails with it.
    while (written < bytes.size()) {
        const qint64 step = _file->write(bytes.constData() + written, bytes.size() - written);
        if (step <= 0)
            break;
        written += step;
    }
    return written;
}

void HuddleAudioRecorder::addChunk(const QByteArray &chunk)
{
    if (!_file || chunk.isEmpty() || _failure)
        return;
    if (_dataBytes + chunk.size() > kMaxDataBytes) {
        if (!_overflowLogged)
            logLine(kHuddleRecorderLog,
                    QStringLiteral("Recording reached the WAV size limit; later audio is dropped"));
        _overflowLogged = true;
        return;
    }
    _pending += chunk;
    _dataBytes += chunk.size();
    if (_pending.size() >= kWriteBatch)
        writePending();
}

void HuddleAudioRecorder::writePending()
{
    const qint64 written = writeAll(_pending);
    const qint64 lost = _pending.size() - written;
    // Emptied, its room kept for the next batch.
    _pending.resize(0);
    if (lost == 0)
        return;
    // Whole samples of what reached the disk stay; stop() cuts a torn one off the file.
    _dataBytes = (_dataBytes - lost) & ~qint64(1);
    noteFailure(
        *_file,
        QStringLiteral("❌ Failed to write audio, the recording keeps its first %1 bytes: ").arg(_dataBytes));
}

std::optional<QString> HuddleAudioRecorder::stop()
{
    if (!_file || !_path)
        return std::nullopt;
    if (!_failure)
        writePending();
    QFile *file = std::exchange(_file, nullptr);
    // A disk that took none of the audio leaves no recording. Neither the cut nor the header over its
    // placeholder needs new room on a full disk.
    const bool written = !(_failure && _dataBytes == 0) && file->resize(kHeaderSize + _dataBytes)
        && file->seek(0) && file->write(buildWavHeader(_dataBytes)) == kHeaderSize;
    if (!written) {
        if (!_failure)
            noteFailure(*file, QStringLiteral("❌ Failed to finalize WAV: "));
        // Without its header the file is no recording: it is not left behind.
        file->remove();
    }
    file->close();
    delete file;
    if (!written)
        return std::nullopt;
    logLine(kHuddleRecorderLog,
            QStringLiteral("⏹️ Finished recording: ") + *_path + QStringLiteral(" (")
                + QString::number(_dataBytes) + QStringLiteral(" bytes)"));
    return _path;
}

void HuddleAudioRecorder::discard()
{
    if (!_file)
        return;
    delete _file;
    _file = nullptr;
    _pending.clear();
    if (_path)
        QFile::remove(*_path);
}

} // namespace vesk
