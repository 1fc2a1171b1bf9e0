/*
 * Writes the message to standard error, flushes it and aborts, never returning.
 */
#include <cstdio>
#include <cstdlib>

#include "class_data.h"

namespace objc::detail {

void fatal(const std::string& message) {
    std::fprintf(stderr, "objc: %s\n", message.c_str());
    std::fflush(stderr);
    std::abort();
}

}  // namespace objc::detail
