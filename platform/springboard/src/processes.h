#pragma once

// Apps' processes: starting one (at boot, or by a launch request whose scene follows
// after the app's launch time, on the main queue) and ending one. Main thread only.

#include "model.h"

namespace springboard_impl {

// Starts the process and makes its scene at once, in the background: the boot's
// running apps.
void start_at_boot(AppRecord& app);

// A launch request. A process that is not running starts now and its scene appears
// after the app's launch delay, in the foreground unless suspended; a running one
// only counts as launched again. Always true for an installed app.
bool launch(AppRecord& app, bool suspended);

// Ends the process: no process state, a scene still due is abandoned and the app's
// scenes leave the table. False when it was not running.
bool terminate(AppRecord& app);

}  // namespace springboard_impl
