#pragma once

namespace vesk::host {

// The program: builds the process, loads the app module, opens the main window and runs until it
// closes. Returns the process exit code.
int hostMain(int argc, char **argv);

} // namespace vesk::host
