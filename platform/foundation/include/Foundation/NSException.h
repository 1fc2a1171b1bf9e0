#pragma once

// Foundation's exceptions. Nothing on the home screen's main thread catches one, so a
// raise ends the process as an uncaught exception does on a device: through the
// platform's one fatal stop, with the exception's name and reason in its message
// ("*** Terminating app due to uncaught exception 'NSRangeException', reason: '...'").
//
// Any thread.

#include <string>
#include <string_view>

#include "objc/objc.h"
#include "platform/export.h"

namespace ns {

inline constexpr std::string_view NSRangeException = "NSRangeException";
inline constexpr std::string_view NSInvalidArgumentException = "NSInvalidArgumentException";

[[noreturn]] PLATFORM_API void raise(std::string_view name, std::string_view reason);

// "-[NSMutableArray addObject:]" for the receiver's class and the selector, as a
// reason begins ("+[...]" for a class receiver).
PLATFORM_API std::string method_description(id receiver, SEL selector);

}  // namespace ns
