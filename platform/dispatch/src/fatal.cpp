/*
 * Prints the message to stderr, flushes it and aborts the process.
 */
#include "fatal.h"

#include <cstdio>
#include <cstdlib>

namespace dispatch_impl {

void fatal(const char* message) {
    std::fprintf(stderr, "dispatch: %s\n", message);
    std::fflush(stderr);
    std::abort();
}

}  // namespace dispatch_impl
