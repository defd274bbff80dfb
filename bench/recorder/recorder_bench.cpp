// Huddle recorder throughput: ten minutes of 20 ms microphone chunks (1920 bytes each) written through
// HuddleAudioRecorder, against the same bytes written with a bare QFile in the same run, and the
// growth of the resident set while recording. Both must leave a file holding every chunk behind its
// header, or the bench fails.
//
//   bench_recorder      (goals: at least 0.5 of the bare write's MB/s; RSS growth under 16 MB)

#include "../bench_verdict.h"
#include "features/call/data/huddle_audio_recorder.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <optional>

using namespace vesk;

namespace {

constexpr int kChunkBytes = 1920;
constexpr int kChunks = 10 * 60 * 50;

long long rssKb()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray &line : status.readAll().split('\n')) {
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').value(0).toLongLong();
    }
    return 0;
}

QByteArray chunk(int index)
{
    QByteArray bytes(kChunkBytes, '\0');
    for (int i = 0; i < kChunkBytes; ++i)
        bytes[i] = char((index * 7 + i) & 0xff);
    return bytes;
}

constexpr qint64 kFileBytes = HuddleAudioRecorder::kHeaderSize + qint64(kChunks) * kChunkBytes;

// True when `path` is a file holding every chunk behind its header.
bool wroteEverything(const QString &path)
{
    return QFileInfo(path).isFile() && QFileInfo(path).size() == kFileBytes;
}

// Nothing when the file was not written in full.
std::optional<double> rawWriteMs(const QString &path, const QList<QByteArray> &chunks)
{
    QElapsedTimer timer;
    timer.start();
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return std::nullopt;
    file.write(QByteArray(HuddleAudioRecorder::kHeaderSize, '\0'));
    for (int i = 0; i < kChunks; ++i)
        file.write(chunks[i % chunks.size()]);
    file.close();
    const double ms = timer.nsecsElapsed() / 1e6;
    if (!wroteEverything(path))
        return std::nullopt;
    return ms;
}

// Nothing when the recorder did not leave a finished file holding every chunk.
std::optional<double> recorderMs(const QString &folder, const QList<QByteArray> &chunks, long long *growthKb)
{
    HuddleAudioRecorder recorder({folder, {}});
    const long long before = rssKb();
    QElapsedTimer timer;
    timer.start();
    recorder.start();
    long long peak = before;
    for (int i = 0; i < kChunks; ++i) {
        recorder.addChunk(chunks[i % chunks.size()]);
        if (i % 3000 == 0)
            peak = std::max(peak, rssKb());
    }
    const std::optional<QString> file = recorder.stop();
    const double ms = timer.nsecsElapsed() / 1e6;
    *growthKb = std::max(peak, rssKb()) - before;
    if (!file || !wroteEverything(*file))
        return std::nullopt;
    return ms;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QTemporaryDir dir;
    QList<QByteArray> chunks;
    for (int i = 0; i < 64; ++i)
        chunks << chunk(i);
    const double megabytes = double(kChunks) * kChunkBytes / (1024.0 * 1024.0);

    // Best of three each, interleaved, so both see the same disk and cache.
    double raw = 1e12;
    double recorded = 1e12;
    long long growth = 0;
    for (int round = 0; round < 3; ++round) {
        const std::optional<double> rawMs
            = rawWriteMs(dir.filePath(QStringLiteral("raw_%1.wav").arg(round)), chunks);
        if (!rawMs)
            return notMeasured("bench_recorder", "the bare QFile write did not write the whole file");
        raw = std::min(raw, *rawMs);
        long long grew = 0;
        const std::optional<double> recordedMs = recorderMs(dir.path(), chunks, &grew);
        if (!recordedMs)
            return notMeasured("bench_recorder", "HuddleAudioRecorder did not write a file with every chunk");
        recorded = std::min(recorded, *recordedMs);
        growth = std::max(growth, grew);
    }
    const double rawRate = megabytes / (raw / 1000.0);
    const double recorderRate = megabytes / (recorded / 1000.0);
    std::printf("ten minutes of 20 ms chunks: %.1f MB\n", megabytes);
    std::printf("bare QFile write:      %8.1f ms  %8.1f MB/s\n", raw, rawRate);
    std::printf("HuddleAudioRecorder:   %8.1f ms  %8.1f MB/s\n", recorded, recorderRate);
    std::printf("ratio: %.2f of the bare write (goal >= 0.5)%s\n", recorderRate / rawRate,
                verdict(recorderRate / rawRate >= 0.5));
    std::printf("RSS growth while recording: %.1f MB (goal < 16 MB)%s\n", growth / 1024.0,
                verdict(growth < 16 * 1024));
    return benchStatus();
}
