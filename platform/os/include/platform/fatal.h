#pragma once

// The platform's one stop for programmer errors: a send with the wrong signature, a
// misused queue, a view added to itself. It prints "<layer>: <message>" on the
// standard error and aborts; there is no sensible way to go on, and a device would
// stop the process there too. Environment failures (a missing file, a bad property
// list) are answered with nothing instead, never with this.
//
// A host that reports crashes (the simulator's device process) hears of each stop
// first through a hook, with the layer and the message, before the abort; the hook
// may end the process itself.
//
// Thread rule: any thread; set the hook before the device runs.

#include <string_view>

#include "platform/export.h"

namespace platform {

// `layer` names the piece that found the mistake ("objc", "dispatch", "UIKit"...).
[[noreturn]] PLATFORM_API void fatal(std::string_view layer, std::string_view message);

using FatalHook = void (*)(std::string_view layer, std::string_view message);
// Null for none (the default).
PLATFORM_API void set_fatal_hook(FatalHook hook);

}  // namespace platform
