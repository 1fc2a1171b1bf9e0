#pragma once

// The device's settings, gathered before `boot`, its files, changed before or after
// it, and `boot` itself: os, idiom, only, screen, app, file, remove, without-class,
// keepalive, safe-mode, boot, reboot.
//
// Thread rule: main thread only.

#include "verbs/verb_table.h"

namespace sim::verbs::settings {

extern const Handlers os, idiom, only, screen, app, file, remove, without_class, keepalive, safe_mode, boot,
    reboot;

}  // namespace sim::verbs::settings
