/*
 * Reports an unrecoverable error to an optional hook, then to stderr, and aborts the process even
 * when the hook returns.
 */
#include "platform/fatal.h"

#include <atomic>
#include <cstdio>
#include <cstdlib>

namespace platform {

namespace {
std::atomic<FatalHook> g_hook{nullptr};
}  // namespace

void set_fatal_hook(FatalHook hook) { g_hook.store(hook); }

void fatal(std::string_view layer, std::string_view message) {
    if (FatalHook hook = g_hook.load()) hook(layer, message);
    // The precisions matter: a string_view need not end in NUL.
    std::fprintf(stderr, "%.*s: %.*s\n", int(layer.size()), layer.data(), int(message.size()), message.data());
    std::fflush(stderr);
    std::abort();
}

}  // namespace platform
