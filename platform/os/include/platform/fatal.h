#pragma once

// The platform's one stop for programmer errors: a send with the wrong signature, a
// misused queue, a view added to itself. It prints "<layer>: <message>" on the
// standard error and aborts; there is no sensible way to go on, and a device would
// stop the process there too. Environment failures (a missing file, a bad property
// list) are answered with nothing instead, never with this.
//
// Thread rule: any thread.

#include <string_view>

#include "platform/export.h"

namespace platform {

// `layer` names the piece that found the mistake ("objc", "dispatch", "UIKit"...).
[[noreturn]] PLATFORM_API void fatal(std::string_view layer, std::string_view message);

}  // namespace platform
