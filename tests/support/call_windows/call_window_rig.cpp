/*
 * Helpers for suites that open real call windows. `installCallWindowRig` sends window creation
 * through the recording entry and the host's sizing. The lookups reach a window's engine through
 * the multi-window plug-in by id and return null when no engine exists for that id.
 */
#include "call_window_rig.h"

#include "features/chat/presentation/windows/call_control_window_app.h"
#include "features/chat/presentation/windows/call_control_window_model.h"
#include "recording_test_window.h"
#include "runtime/multi_window.h"
#include "sub_window_sizing.h"

#include <QWidget>

namespace vesk::testing {

void installCallWindowRig()
{
    auto &windows = MultiWindowPlugin::instance();
    windows.setAppEntry(&RecordingTestWindow::entry, {});
    windows.setWindowCreatedCallback(
        [](Engine &engine) { host::SubWindowSizing::instance().onSubWindowCreated(engine); });
}

MainWindowEngine::MainWindowEngine(qint64 id)
    : engine(id, QString())
{
    MultiWindowPlugin::registerWith(PluginRegistrar(engine, QStringLiteral("MultiWindowPlugin")));
}

ChatCubit::Options mainWindowOptions(qint64 id)
{
    ChatCubit::Options options;
    options.mainWindowId = id;
    options.mainWindowSize = [] { return std::optional<QSizeF>(QSizeF(1280, 720)); };
    return options;
}

CallControlWindowModel *callControlModelOf(qint64 windowId)
{
    Engine *engine = MultiWindowPlugin::instance().engine(windowId);
    auto *app = engine ? engine->findChild<CallControlWindowApp *>() : nullptr;
    return app ? &app->model() : nullptr;
}

QWidget *secondaryWindowOf(qint64 windowId)
{
    Engine *engine = MultiWindowPlugin::instance().engine(windowId);
    return engine ? engine->topLevelWindow() : nullptr;
}

void destroySecondaryWindow(std::optional<qint64> id)
{
    // An empty id, as for a window never opened, does nothing.
    if (!id)
        return;
    // An id whose engine is already gone yields null, so nothing is deleted twice.
    if (QWidget *window = secondaryWindowOf(*id))
        delete window;
}

} // namespace vesk::testing
