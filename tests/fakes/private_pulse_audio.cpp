/*
 * Runs a private pulseaudio process for audio tests and changes its devices with pactl. start()
 * launches it with its home, runtime and state folders in a temporary directory, waits for its
 * socket and sets PULSE_SERVER. Every later pactl call and Qt's audio inherit that variable, so
 * start() must come first. The other methods each run one or a few pactl commands and, except
 * removeMicrophone, refuse while the server is not running. The destructor stops the server,
 * gently first.
 */
#include "private_pulse_audio.h"

#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>

namespace vesk::fakes {

namespace {

// Runs pactl against the private server; its standard output, or nothing when it failed.
std::optional<QByteArray> pactl(const QStringList &arguments)
{
    QProcess process;
    process.start(QStringLiteral("pactl"), arguments);
    // A timeout, a crash or a nonzero exit all count as failure.
    if (!process.waitForFinished(5000) || process.exitStatus() != QProcess::NormalExit
        || process.exitCode() != 0)
        return std::nullopt;
    return process.readAllStandardOutput();
}

} // namespace

PrivatePulseAudio::PrivatePulseAudio() = default;

PrivatePulseAudio::~PrivatePulseAudio()
{
    if (_server && _server->state() != QProcess::NotRunning) {
        _server->terminate();
        // The server gets three seconds to exit on its own before it is killed; the last wait
        // collects the killed process.
        if (!_server->waitForFinished(3000))
            _server->kill();
        _server->waitForFinished(1000);
    }
}

bool PrivatePulseAudio::start(QString *error)
{
    const QString program = QStandardPaths::findExecutable(QStringLiteral("pulseaudio"));
    if (program.isEmpty() || !_dir.isValid()) {
        *error = QStringLiteral("pulseaudio is not installed");
        return false;
    }
    const QString socket = _dir.filePath(QStringLiteral("native"));
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // Pointing all four at the temporary folder keeps the private server's runtime and state files
    // there rather than in the user's folders.
    for (const char *name : {"HOME", "XDG_RUNTIME_DIR", "PULSE_RUNTIME_PATH", "PULSE_STATE_PATH"})
        environment.insert(QString::fromLatin1(name), _dir.path());
    _server = std::make_unique<QProcess>();
    _server->setProcessEnvironment(environment);
    // Merged so that readAll() after an early exit returns both its output and its errors.
    _server->setProcessChannelMode(QProcess::MergedChannels);
    // No default configuration script, no forking, no idle exit, no pid file and no shared memory:
    // only the socket, open to anonymous clients, and the three starting devices.
    _server->start(
        program,
        {QStringLiteral("-n"), QStringLiteral("--daemonize=no"), QStringLiteral("--exit-idle-time=-1"),
         QStringLiteral("--use-pid-file=no"), QStringLiteral("--disable-shm=yes"),
         QStringLiteral("--load=module-native-protocol-unix socket=%1 auth-anonymous=1").arg(socket),
         QStringLiteral("--load=module-null-sink sink_name=vesk_speaker"),
         QStringLiteral("--load=module-null-source source_name=vesk_mic_a"),
         QStringLiteral("--load=module-null-source source_name=vesk_mic_b")});
    if (!_server->waitForStarted(5000)) {
        *error = QStringLiteral("pulseaudio did not start: ") + _server->errorString();
        return false;
    }
    // Polls for up to 100 × 50 ms, five seconds in all; each wait serves as the pause and also
    // catches a server that has died.
    for (int i = 0; i < 100 && !QFileInfo::exists(socket); ++i) {
        if (_server->waitForFinished(50)) {
            *error = QStringLiteral("pulseaudio exited: ") + QString::fromLocal8Bit(_server->readAll());
            return false;
        }
    }
    if (!QFileInfo::exists(socket)) {
        *error = QStringLiteral("pulseaudio opened no socket");
        return false;
    }
    // Set only once the socket exists; QProcess children started afterwards inherit it.
    qputenv("PULSE_SERVER", (QStringLiteral("unix:") + socket).toLocal8Bit());
    return true;
}

std::optional<QString> PrivatePulseAudio::addMicrophone(const QString &name, bool tone,
                                                        const QString &description)
{
    if (!_server || _server->state() != QProcess::Running)
        return std::nullopt;
    QStringList arguments {QStringLiteral("load-module"),
                           tone ? QStringLiteral("module-sine-source") : QStringLiteral("module-null-source"),
                           QStringLiteral("source_name=") + name};
    // The sine source writes sin() / 2: a peak of -6 dBFS.
    if (tone)
        arguments << QStringLiteral("frequency=440");
    // The null source takes its name for Qt directly, the sine source as a property.
    if (!description.isEmpty() && tone)
        arguments << QStringLiteral("source_properties=device.description=") + description;
    else if (!description.isEmpty())
        arguments << QStringLiteral("description=") + description;
    QProcess pactl;
    pactl.start(QStringLiteral("pactl"), arguments);
    if (!pactl.waitForFinished(5000) || pactl.exitCode() != 0)
        return std::nullopt;
    // load-module prints the new module's index, which is the value that removeMicrophone passes
    // to unload-module.
    const QString index = QString::fromLatin1(pactl.readAllStandardOutput()).trimmed();
    if (index.isEmpty())
        return std::nullopt;
    return index;
}

std::optional<QString> PrivatePulseAudio::addPipeMicrophone(const QString &name, const QString &pipePath)
{
    if (!_server || _server->state() != QProcess::Running)
        return std::nullopt;
    const std::optional<QByteArray> index
        = pactl({QStringLiteral("load-module"), QStringLiteral("module-pipe-source"),
                 QStringLiteral("source_name=") + name, QStringLiteral("file=") + pipePath,
                 QStringLiteral("format=s16le"), QStringLiteral("rate=48000"), QStringLiteral("channels=1")});
    if (!index || index->trimmed().isEmpty())
        return std::nullopt;
    return QString::fromLatin1(index->trimmed());
}

bool PrivatePulseAudio::removeMicrophone(const QString &moduleIndex)
{
    // QProcess::execute returns the exit code, or a negative value when pactl cannot run, so only
    // a clean unload gives true.
    return QProcess::execute(QStringLiteral("pactl"), {QStringLiteral("unload-module"), moduleIndex}) == 0;
}

bool PrivatePulseAudio::suspendSource(const QString &name, bool suspended)
{
    if (!_server || _server->state() != QProcess::Running)
        return false;
    return pactl({QStringLiteral("suspend-source"), name,
                  suspended ? QStringLiteral("1") : QStringLiteral("0")})
        .has_value();
}

bool PrivatePulseAudio::removeAllSources()
{
    if (!_server || _server->state() != QProcess::Running)
        return false;
    // By module name: the starting devices and any added since. A name with nothing loaded fails,
    // which is fine here; what counts is that no source is left.
    for (const char *module : {"module-null-source", "module-sine-source", "module-null-sink"})
        (void)pactl({QStringLiteral("unload-module"), QLatin1String(module)});
    const std::optional<QByteArray> sources
        = pactl({QStringLiteral("list"), QStringLiteral("short"), QStringLiteral("sources")});
    // Succeeds only when the listing runs and comes back empty.
    return sources && sources->trimmed().isEmpty();
}

bool PrivatePulseAudio::restoreDevices()
{
    // Reloads the speaker and the two starting silent microphones under their first names;
    // microphones added later stay gone.
    if (!addSpeaker())
        return false;
    const QList<QStringList> modules {
        {QStringLiteral("module-null-source"), QStringLiteral("source_name=vesk_mic_a")},
        {QStringLiteral("module-null-source"), QStringLiteral("source_name=vesk_mic_b")}};
    for (const QStringList &module : modules) {
        // The first failure stops the loop, and the modules loaded before it stay.
        if (!pactl(QStringList {QStringLiteral("load-module")} + module))
            return false;
    }
    return true;
}

bool PrivatePulseAudio::removeSpeaker()
{
    if (!_server || _server->state() != QProcess::Running)
        return false;
    // Unloads by module name, so every null sink goes, not only vesk_speaker.
    return pactl({QStringLiteral("unload-module"), QStringLiteral("module-null-sink")}).has_value();
}

bool PrivatePulseAudio::addSpeaker()
{
    if (!_server || _server->state() != QProcess::Running)
        return false;
    return pactl({QStringLiteral("load-module"), QStringLiteral("module-null-sink"),
                  QStringLiteral("sink_name=vesk_speaker")})
        .has_value();
}

std::optional<int> PrivatePulseAudio::streams(const QString &kind) const
{
    if (!_server || _server->state() != QProcess::Running)
        return std::nullopt;
    const std::optional<QByteArray> listed = pactl({QStringLiteral("list"), QStringLiteral("short"), kind});
    if (!listed)
        return std::nullopt;
    // pactl prints one line per stream: "12\t...\n13\t..." trims to one newline and counts 2, and
    // empty output counts 0.
    return int(listed->trimmed().isEmpty() ? 0 : listed->trimmed().count('\n') + 1);
}

std::optional<int> PrivatePulseAudio::captureStreams() const
{
    return streams(QStringLiteral("source-outputs"));
}

std::optional<int> PrivatePulseAudio::playbackStreams() const
{
    return streams(QStringLiteral("sink-inputs"));
}

bool PrivatePulseAudio::freezeFor(int ms)
{
    if (!_server || _server->state() != QProcess::Running)
        return false;
    const QString pid = QString::number(_server->processId());
    // SIGSTOP freezes the server now. A detached shell then sleeps ms/1000 seconds, so
    // freezeFor(1500) gives "sleep 1.5", and sends SIGCONT whatever this process is blocked on.
    // The result is true only when both the stop and the helper's start succeed.
    return QProcess::execute(QStringLiteral("kill"), {QStringLiteral("-STOP"), pid}) == 0
        && QProcess::startDetached(
               QStringLiteral("sh"),
               {QStringLiteral("-c"), QStringLiteral("sleep %1; kill -CONT %2").arg(ms / 1000.0).arg(pid)});
}

} // namespace vesk::fakes
