#pragma once

#include "host_window.h"
#include "runtime/engine.h"

#include <string>
#include <vector>

namespace vesk::host {

// The main window: runs the app module in its engine (window id 0) and is first shown when the app
// module has drawn its first frame.
class EngineHostWindow : public HostWindow
{
    Q_OBJECT

public:
    EngineHostWindow(AppEntryFunction entry, std::vector<std::string> arguments);
    ~EngineHostWindow() override;

    Engine *engine() const { return _engine; }

protected:
    bool onCreate() override;
    void onDestroy() override;

private:
    AppEntryFunction _entry;
    std::vector<std::string> _arguments;
    QPointer<Engine> _engine;
};

} // namespace vesk::host
