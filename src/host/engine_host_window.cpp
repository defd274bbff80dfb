/*
 * Creates and runs the main window's engine. onCreate builds the engine, registers the plug-ins,
 * installs it as the window's content, points the multi-window plug-in at the same app entry and
 * arguments, and runs the entry; the window is first shown on the engine's next frame. onDestroy
 * closes every secondary window, then deletes the engine.
 */
#include "engine_host_window.h"

#include "plugin_registration.h"
#include "runtime/multi_window.h"
#include "sub_window_sizing.h"

namespace vesk::host {

EngineHostWindow::EngineHostWindow(AppEntryFunction entry, std::vector<std::string> arguments)
    : _entry(entry)
    , _arguments(std::move(arguments))
{ }

EngineHostWindow::~EngineHostWindow()
{
    onDestroy();
}

bool EngineHostWindow::onCreate()
{
    // Deleting the previous engine lets onCreate run again on the same window without leaving an
    // old engine behind.
    delete _engine;
    _engine = new Engine(0, QString(), this);
    registerAllPlugins(*_engine);
    setContent(_engine->view());

    auto &windows = MultiWindowPlugin::instance();
    windows.setAppEntry(_entry, _arguments);
    windows.setWindowCreatedCallback(
        [](Engine &engine) { SubWindowSizing::instance().onSubWindowCreated(engine); });

    // This is what makes the window visible; it stays hidden until the app module has produced a
    // frame.
    _engine->setNextFrameCallback([this] { show(); });
    // The pointers stay valid during the call because they point into the member _arguments, not
    // into temporaries.
    std::vector<const char *> argv;
    for (const auto &argument : _arguments)
        argv.push_back(argument.c_str());
    // A missing entry or a non-zero return makes create() fail, and hostMain then exits with 1.
    if (!_entry || _entry(_engine, int(argv.size()), argv.data()) != 0)
        return false;
    _engine->scheduleFrame();
    return true;
}

void EngineHostWindow::onDestroy()
{
    // Closing the main window ends the client, secondary windows included.
    for (qint64 id : MultiWindowPlugin::instance().windowIds()) {
        // Id 0 is the main window's own engine, which is deleted just below instead.
        if (id != 0)
            MultiWindowPlugin::instance().close(id);
    }
    delete _engine;
}

} // namespace vesk::host
