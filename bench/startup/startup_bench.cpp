// Start-up of the client against a bare Qt window, both measured here in the same run: the time from
// process start to the first painted frame of the main window, and the idle resident memory. The bare
// window does what any Qt widgets client of this kind must do before its first frame: it loads the
// libraries the client had loaded by its first frame (found in a first start of the client; all but our
// own and Qt's plug-ins), registers the interface font's regular face and lays out a line of text in the
// client's font families. The ratio then counts the client's own work: its module, its set-up, its
// screens. The two start in turns, after a first pair that only warms the caches, and the ratio of each
// pair's CPU times to the first frame (every thread's) is taken: a busy machine slows both of a pair
// alike, and the median of the pairs' ratios is judged. The wall clock's ratio is shown beside: on a busy
// machine it also counts the time other processes held the cores, and it swings from pair to pair. A start
// that paints no frame or reports no memory fails the bench.
//
//   bench_startup [runs]      (pairs, 11 by default; offscreen unless QT_QPA_PLATFORM says otherwise)

#include "../bench_steps.h"
#include "../bench_verdict.h"
#include "first_paint_probe.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFontDatabase>
#include <QLabel>
#include <QLibraryInfo>
#include <QProcess>
#include <QSet>
#include <QTemporaryDir>
#include <QTimer>
#include <QVBoxLayout>
#include <QWidget>
#include <algorithm>
#include <cstdio>
#include <dlfcn.h>
#include <optional>
#include <vector>

namespace {

struct Sample
{
    double ms = 0;
    long long rssKb = 0;
    // The CPU time the process's threads had used by then.
    double cpuMs = 0;
    // The paths of the shared libraries it had mapped by then.
    QSet<QString> libraries;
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

// The paths of the shared libraries process `pid` has mapped.
QSet<QString> librariesOf(qint64 pid)
{
    QSet<QString> names;
    QFile maps(QStringLiteral("/proc/%1/maps").arg(pid));
    if (!maps.open(QIODevice::ReadOnly))
        return names;
    for (QByteArray line = maps.readLine(); !line.isEmpty(); line = maps.readLine()) {
        const QString path = QString::fromUtf8(line.trimmed()).section(QLatin1Char(' '), -1);
        if (path.startsWith(QLatin1Char('/')) && path.contains(QStringLiteral(".so")))
            names.insert(path);
    }
    return names;
}

// The bare reference: the libraries named on its command line, and a 1280 x 720 window with a line of text in
// the client's font families, laid out before it shows, as any client's first screen is.
int runBareWindow(int argc, char **argv)
{
    // The libraries named after --bare, as the client's own loading leaves them: resolved when first used.
    for (int i = 2; i < argc; ++i) {
        if (!dlopen(argv[i], RTLD_LAZY)) {
            std::fprintf(stderr, "bench_startup: the bare window cannot load %s: %s\n", argv[i], dlerror());
            return 1;
        }
    }
    QApplication app(argc, argv);
    QFontDatabase::addApplicationFont(QStringLiteral(VESK_BIN_DIR "/data/fonts/InterPlain-Regular.otf"));
    QWidget window;
    auto *layout = new QVBoxLayout(&window);
    auto *title = new QLabel(QStringLiteral("Corvanek Vesk"));
    QFont font;
    font.setFamilies(
        {QStringLiteral("Inter Plain"), QStringLiteral("Noto Color Emoji"), QStringLiteral("DejaVu Sans")});
    font.setPixelSize(24);
    title->setFont(font);
    layout->addWidget(title, 0, Qt::AlignCenter);
    // The first frame, then the resident memory half a second later.
    const FirstPaintProbe probe(window, [&window] {
        std::printf("first-frame\n");
        std::fflush(stdout);
        QTimer::singleShot(500, &window, [] {
            std::printf("rss-kb %lld\n", processStatusBytes("VmRSS:") / 1024);
            QCoreApplication::quit();
        });
    });
    window.resize(1280, 720);
    window.show();
    return QApplication::exec();
}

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
    QSet<QString> libraries;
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
            libraries = librariesOf(process.processId());
        }
    }
    if (process.state() != QProcess::NotRunning) {
        process.kill();
        process.waitForFinished(3000);
    }
    const int at = out.indexOf("rss-kb ");
    if (!firstFrameMs || at < 0)
        return std::nullopt;
    return Sample {*firstFrameMs, out.mid(at + 7).split('\n').value(0).toLongLong(), cpuMs, libraries};
}

double medianOf(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

// What the bare window loads of what the client had loaded: all but our own (the program, its runtime
// and the app module, beside the program) and Qt's plug-ins, which the client picks itself.
QStringList sharedLibraries(const QSet<QString> &clientLibraries)
{
    const QString ours = QStringLiteral(VESK_BIN_DIR "/");
    const QString plugins = QLibraryInfo::path(QLibraryInfo::PluginsPath) + QLatin1Char('/');
    QStringList shared;
    for (const QString &path : clientLibraries) {
        if (!path.startsWith(ours) && !path.startsWith(plugins))
            shared.append(path);
    }
    shared.sort();
    return shared;
}

QString fileNames(QStringList paths)
{
    for (QString &path : paths)
        path = path.section(QLatin1Char('/'), -1);
    paths.sort();
    return paths.join(QStringLiteral(", "));
}

} // namespace

int main(int argc, char **argv)
{
    if (argc > 1 && QByteArray(argv[1]) == "--bare")
        return runBareWindow(argc, argv);
    QCoreApplication app(argc, argv);
    const int runs = argc > 1 ? std::max(1, QByteArray(argv[1]).toInt()) : 11;
    QTemporaryDir home;
    std::vector<double> bareMs, clientMs, bareCpuMs, clientCpuMs, ratios, cpuRatios, rssKb;
    QSet<QString> clientOnly;
    const QString clientPath = QStringLiteral(VESK_BIN_DIR "/corvanek_vesk");
    // The first pair only warms the caches, the client first: its libraries are the bare window's.
    const std::optional<Sample> firstClient = measure(clientPath, {}, home.path());
    if (!firstClient)
        return notMeasured("bench_startup", "corvanek_vesk painted no first frame or reported no memory");
    const QStringList bareArguments
        = QStringList {QStringLiteral("--bare")} + sharedLibraries(firstClient->libraries);
    for (int i = 0; i <= runs; ++i) {
        const std::optional<Sample> bareRun
            = measure(QCoreApplication::applicationFilePath(), bareArguments, home.path());
        if (!bareRun)
            return notMeasured("bench_startup", "the bare window painted no first frame");
        if (i == 0)
            continue;
        const std::optional<Sample> clientRun = measure(clientPath, {}, home.path());
        if (!clientRun)
            return notMeasured("bench_startup", "corvanek_vesk painted no first frame or reported no memory");
        bareMs.push_back(bareRun->ms);
        clientMs.push_back(clientRun->ms);
        bareCpuMs.push_back(bareRun->cpuMs);
        clientCpuMs.push_back(clientRun->cpuMs);
        ratios.push_back(clientRun->ms / bareRun->ms);
        cpuRatios.push_back(clientRun->cpuMs / bareRun->cpuMs);
        rssKb.push_back(double(clientRun->rssKb));
        clientOnly.unite(clientRun->libraries - bareRun->libraries);
    }
    const auto [least, most] = std::minmax_element(cpuRatios.cbegin(), cpuRatios.cend());
    const double cpuRatio = medianOf(cpuRatios);
    const double rssMb = medianOf(rssKb) / 1024.0;
    std::printf("startup: bare window   %8.1f ms, CPU %7.1f ms (medians of %d)\n", medianOf(bareMs),
                medianOf(bareCpuMs), runs);
    std::printf("startup: corvanek_vesk %8.1f ms, CPU %7.1f ms (medians of %d)  %7.1f MB RSS\n",
                medianOf(clientMs), medianOf(clientCpuMs), runs, rssMb);
    std::printf(
        "startup: libraries the client had loaded by its first frame and the bare window had not: %s\n",
        qPrintable(fileNames(clientOnly.values())));
    std::printf("startup: wall-clock ratio %.2fx (median of the pairs')\n", medianOf(ratios));
    std::printf(
        "startup: CPU time to the first frame, ratio %.2fx, median of the pairs' ratios (%.2f to %.2f; "
        "goal < 1.3x)%s, RSS %.1f MB (goal < 60 MB)%s\n",
        cpuRatio, *least, *most, verdict(cpuRatio < 1.3), rssMb, verdict(rssMb < 60));
    return benchStatus();
}
