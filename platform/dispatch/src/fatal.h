#pragma once

// Programmer errors in using the queue stop the process with a message naming the
// mistake; there is no sensible way to go on.

namespace dispatch_impl {

[[noreturn]] void fatal(const char* message);

}  // namespace dispatch_impl
