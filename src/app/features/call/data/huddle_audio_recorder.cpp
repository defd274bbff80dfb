#include "huddle_audio_recorder.h"

#include "core/app_paths.h"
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

void HuddleAudioRecorder::start()
{
    if (_file)
        stop();
    const qint64 now = _options.clock();
    const QString path = freePath(now);
    auto *file = new QFile(path, this);
    if (!file->open(QIODevice::ReadWrite | QIODevice::NewOnly,
                    QFileDevice::ReadOwner | QFileDevice::WriteOwner)
        || file->write(QByteArray(kHeaderSize, '\0')) != kHeaderSize) {
        logLine(kHuddleRecorderLog, QStringLiteral("❌ Failed to start: ") + file->errorString());
        delete file;
        return;
    }
    _file = file;
    _path = path;
    _dataBytes = 0;
    _overflowLogged = false;
    _startedAtMs = now;
    logLine(kHuddleRecorderLog, QStringLiteral("🎙️ Started recording to: ") + path);
}

void HuddleAudioRecorder::addChunk(const QByteArray &chunk)
{
    if (!_file || chunk.isEmpty())
        return;
    if (_dataBytes + chunk.size() > kMaxDataBytes) {
        if (!_overflowLogged)
            logLine(kHuddleRecorderLog,
                    QStringLiteral("Recording reached the WAV size limit; later audio is dropped"));
        _overflowLogged = true;
        return;
    }
    if (_file->write(chunk) != chunk.size()) {
        logLine(kHuddleRecorderLog, QStringLiteral("Failed to write audio: ") + _file->errorString());
        return;
    }
    _dataBytes += chunk.size();
}

std::optional<QString> HuddleAudioRecorder::stop()
{
    if (!_file || !_path)
        return std::nullopt;
    QFile *file = _file;
    _file = nullptr;
    const bool written = file->flush() && file->seek(0)
        && file->write(buildWavHeader(_dataBytes)) == kHeaderSize && file->flush();
    const QString error = file->errorString();
    file->close();
    delete file;
    if (!written) {
        logLine(kHuddleRecorderLog, QStringLiteral("❌ Failed to finalize WAV: ") + error);
        return std::nullopt;
    }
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
    if (_path)
        QFile::remove(*_path);
}

} // namespace vesk
