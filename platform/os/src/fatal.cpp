#include "platform/fatal.h"

#include <cstdio>
#include <cstdlib>

namespace platform {

void fatal(std::string_view layer, std::string_view message) {
    std::fprintf(stderr, "%.*s: %.*s\n", int(layer.size()), layer.data(), int(message.size()), message.data());
    std::fflush(stderr);
    std::abort();
}

}  // namespace platform
