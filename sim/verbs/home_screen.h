#pragma once

// The home screen and the system around the apps: switcher, home, longpress-card,
// quickaction, orientation, statusbar, layers, scene, launch, terminate.
//
// Thread rule: main thread only.

#include "verbs/verb_table.h"

namespace sim::verbs::home_screen {

extern const Handlers switcher, home, longpress_card, quickaction, orientation, statusbar, layers, scene, launch,
    terminate;

}  // namespace sim::verbs::home_screen
