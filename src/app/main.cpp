#include "app_entry.h"
#include "runtime/engine.h"

// The one symbol the module exports; the host and the multi-window plug-in run it once per window.
// The host's command-line arguments are not used: a window learns what to start from its engine.
extern "C" __attribute__((visibility("default"))) int vesk_app_main(vesk::Engine *engine, int argc,
                                                                    const char *const *argv)
{
    Q_UNUSED(argc);
    Q_UNUSED(argv);
    return engine ? vesk::runAppEntry(*engine) : 1;
}
