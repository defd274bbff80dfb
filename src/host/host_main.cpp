#include "host_main.h"

#include "engine_host_window.h"
#include "platform/host_platform.h"
#include "project_paths.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QLibrary>
#include <QTimer>
#include <cstdio>
#include <memory>

namespace vesk::host {

namespace {

// `bench/startup` sets VESK_STARTUP_PROBE: the host then reports the first painted frame and its idle
// memory on stdout and quits.
class StartupProbe : public QObject
{
public:
    explicit StartupProbe(QWidget *window)
        : QObject(window)
        , _window(window)
    {
        qApp->installEventFilter(this);
    }

    bool eventFilter(QObject *watched, QEvent *event) override
    {
        // The first paint of any widget in the window: opaque content hides the window's own paint.
        if (event->type() == QEvent::Paint && !_reported && watched->isWidgetType()
            && static_cast<QWidget *>(watched)->window() == _window) {
            _reported = true;
            std::printf("first-frame\n");
            QTimer::singleShot(500, this, [] {
                QFile status(QStringLiteral("/proc/self/status"));
                if (status.open(QIODevice::ReadOnly)) {
                    for (const QByteArray &line : status.readAll().split('\n')) {
                        if (line.startsWith("VmRSS:"))
                            std::printf("rss-kb %lld\n",
                                        line.mid(6).trimmed().split(' ').value(0).toLongLong());
                    }
                }
                QCoreApplication::exit(0);
            });
        }
        return QObject::eventFilter(watched, event);
    }

private:
    QWidget *_window;
    bool _reported = false;
};

} // namespace

int hostMain(int argc, char **argv)
{
    HostPlatform::prepareProcess();
    QApplication app(argc, argv);
    // The main window alone decides when the client ends; open secondary windows must not keep it
    // alive, and closing the last of them must not end it.
    QApplication::setQuitOnLastWindowClosed(false);

    const ProjectPaths paths = resolveProjectPaths(QCoreApplication::applicationDirPath());
    QLibrary module(paths.appModule);
    auto entry
        = module.load() ? reinterpret_cast<AppEntryFunction>(module.resolve(kAppEntrySymbol)) : nullptr;
    if (!entry) {
        std::fprintf(stderr, "corvanek_vesk: cannot load the app module %s: %s\n",
                     qPrintable(paths.appModule), qPrintable(module.errorString()));
        return 1;
    }

    auto window
        = std::make_unique<EngineHostWindow>(entry, collectEntryArguments(QCoreApplication::arguments()));
    if (qEnvironmentVariableIsSet("VESK_STARTUP_PROBE"))
        new StartupProbe(window.get());
    if (!window->create(QStringLiteral("Corvanek Vesk"), QPoint(10, 10), QSize(1280, 720))) {
        std::fprintf(stderr, "corvanek_vesk: the main window could not be created\n");
        return 1;
    }
    window->setQuitOnClose(true);
    const int code = QApplication::exec();
    window.reset();
    return code;
}

} // namespace vesk::host
