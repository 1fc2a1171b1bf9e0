// A library of the dynamic-library folder that crashes the home screen as it is
// loaded, the way VANTRIC_TEST_CRASH asks: "segv" writes to an unmapped address,
// "abort" aborts, "exit" exits the process, "overflow" writes past a heap block
// (which the sanitizer build stops), anything else does nothing.

#include <cstdint>
#include <cstdlib>
#include <cstring>

namespace {

__attribute__((noinline, no_sanitize("address", "undefined"))) void write_unmapped() {
    volatile std::uintptr_t address = 16;
    *reinterpret_cast<volatile int*>(address) = 1;
}

// For AddressSanitizer's report, not UndefinedBehaviorSanitizer's; the block is
// reached through a volatile pointer so that no allocation is elided.
char* volatile g_block = nullptr;
__attribute__((noinline, no_sanitize("undefined"))) void write_past_a_block() {
    g_block = new char[4];
    volatile int past = 8;
    g_block[past] = 1;
    delete[] g_block;
}

__attribute__((constructor)) void crash_as_asked() {
    const char* kind = std::getenv("VANTRIC_TEST_CRASH");
    if (!kind) return;
    if (std::strcmp(kind, "segv") == 0) write_unmapped();
    if (std::strcmp(kind, "abort") == 0) std::abort();
    if (std::strcmp(kind, "overflow") == 0) write_past_a_block();
    if (std::strcmp(kind, "exit") == 0) std::_Exit(1);
}

}  // namespace
