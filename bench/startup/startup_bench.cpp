// Start-up of the client against a bare Qt window, both measured here in the same run: the time from
// process start to the first painted frame of the main window, and the idle resident memory. The two
// start in turns, after a first pair that only warms the caches, and the ratio of each pair's times is
// taken: a busy machine slows both of a pair alike, and the median of the pairs' ratios is judged. A
// start that paints no frame or reports no memory fails the bench.
//
//   bench_startup [runs]      (pairs, 11 by default; offscreen unless QT_QPA_PLATFORM says otherwise)

#include "../bench_verdict.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTimer>
#include <QWidget>
#include <algorithm>
#include <cstdio>
#include <optional>
#include <vector>

namespace {

struct Sample
{
    double ms = 0;
    long long rssKb = 0;
    // The CPU time the process's threads had used by then.
    double cpuMs = 0;
};

// The CPU time all threads of process `pid` have used so far, from the scheduler's nanosecond count.
double cpuMsOf(qint64 pid)
{
    double ns = 0;
    const QString tasks = QStringLiteral("/proc/%1/task").arg(pid);
    for (const QString &task : QDir(tasks).entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        QFile schedstat(tasks + QLatin1Char('/') + task + QStringLiteral("/schedstat"));
        if (schedstat.open(QIODevice::ReadOnly))
            ns += schedstat.readAll().split(' ').value(0).toDouble();
    }
    return ns / 1e6;
}

// The bare reference: one 1280 x 720 window that reports its first paint the way the host does.
class BareWindow : public QWidget
{
protected:
    void paintEvent(QPaintEvent *) override
    {
        if (_reported)
            return;
        _reported = true;
        std::printf("first-frame\n");
        std::fflush(stdout);
        QTimer::singleShot(500, [] {
            QFile status(QStringLiteral("/proc/self/status"));
            if (status.open(QIODevice::ReadOnly)) {
                for (const QByteArray &line : status.readAll().split('\n'))
                    if (line.startsWith("VmRSS:"))
                        std::printf("rss-kb %lld\n", line.mid(6).trimmed().split(' ').value(0).toLongLong());
            }
            QCoreApplication::quit();
        });
    }

private:
    bool _reported = false;
};

// One start of `program`; nothing when it painted no first frame or reported no memory within 30 s.
std::optional<Sample> measure(const QString &program, const QStringList &args, const QString &home)
{
    QProcess process;
    auto env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("VESK_STARTUP_PROBE"), QStringLiteral("1"));
    env.insert(QStringLiteral("HOME"), home);
    if (!env.contains(QStringLiteral("QT_QPA_PLATFORM")))
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    process.setProcessEnvironment(env);
    std::optional<double> firstFrameMs;
    double cpuMs = 0;
    QElapsedTimer timer;
    timer.start();
    process.start(program, args);
    QByteArray out;
    while ((process.state() != QProcess::NotRunning || process.bytesAvailable()) && timer.elapsed() < 30000) {
        process.waitForReadyRead(50);
        out += process.readAllStandardOutput();
        if (!firstFrameMs && out.contains("first-frame")) {
            firstFrameMs = timer.nsecsElapsed() / 1e6;
            cpuMs = cpuMsOf(process.processId());
        }
    }
    if (process.state() != QProcess::NotRunning) {
        process.kill();
        process.waitForFinished(3000);
    }
    const int at = out.indexOf("rss-kb ");
    if (!firstFrameMs || at < 0)
        return std::nullopt;
    return Sample {*firstFrameMs, out.mid(at + 7).split('\n').value(0).toLongLong(), cpuMs};
}

double medianOf(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

} // namespace

int main(int argc, char **argv)
{
    if (argc > 1 && QByteArray(argv[1]) == "--bare") {
        QApplication app(argc, argv);
        BareWindow window;
        window.resize(1280, 720);
        window.show();
        return QApplication::exec();
    }
    QCoreApplication app(argc, argv);
    const int runs = argc > 1 ? std::max(1, QByteArray(argv[1]).toInt()) : 11;
    QTemporaryDir home;
    std::vector<double> bareMs, clientMs, ratios, cpuRatios, rssKb;
    const QString clientPath = QStringLiteral(VESK_BIN_DIR "/corvanek_vesk");
    for (int i = 0; i <= runs; ++i) {
        const std::optional<Sample> bareRun
            = measure(QCoreApplication::applicationFilePath(), {QStringLiteral("--bare")}, home.path());
        if (!bareRun)
            return notMeasured("bench_startup", "the bare window painted no first frame");
        const std::optional<Sample> clientRun = measure(clientPath, {}, home.path());
        if (!clientRun)
            return notMeasured("bench_startup", "corvanek_vesk painted no first frame or reported no memory");
        if (i == 0)
            continue;
        bareMs.push_back(bareRun->ms);
        clientMs.push_back(clientRun->ms);
        ratios.push_back(clientRun->ms / bareRun->ms);
        cpuRatios.push_back(clientRun->cpuMs / bareRun->cpuMs);
        rssKb.push_back(double(clientRun->rssKb));
    }
    const auto [least, most] = std::minmax_element(ratios.cbegin(), ratios.cend());
    const double ratio = medianOf(ratios);
    const double rssMb = medianOf(rssKb) / 1024.0;
    std::printf("startup: bare window   %8.1f ms (median of %d)\n", medianOf(bareMs), runs);
    std::printf("startup: corvanek_vesk %8.1f ms (median of %d)  %7.1f MB RSS\n", medianOf(clientMs), runs,
                rssMb);
    std::printf("startup: CPU time to the first frame, ratio %.2fx (median of the pairs')\n",
                medianOf(cpuRatios));
    std::printf(
        "startup: ratio %.2fx, median of the pairs' ratios (%.2f to %.2f; goal < 1.3x)%s, RSS %.1f MB "
        "(goal < 60 MB)%s\n",
        ratio, *least, *most, verdict(ratio < 1.3), rssMb, verdict(rssMb < 60));
    return benchStatus();
}
