#include "trampoline_code.h"

#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>
#include <cstring>
#include <vector>

#include "platform/fatal.h"

namespace substrate::detail {

namespace {

void put(std::vector<std::uint8_t>& code, const void* bytes, std::size_t size) {
    const auto* p = static_cast<const std::uint8_t*>(bytes);
    code.insert(code.end(), p, p + size);
}

template <class T>
void put_value(std::vector<std::uint8_t>& code, T value) {
    put(code, &value, sizeof value);
}

#if defined(__x86_64__)
// movabs rsi|rdx, context; movabs r11, target; jmp r11. r11 carries no argument.
std::vector<std::uint8_t> encode(IMP target, const void* context, bool selector_third) {
    std::vector<std::uint8_t> code;
    const std::uint8_t load_selector[] = {0x48, std::uint8_t(selector_third ? 0xBA : 0xBE)};
    put(code, load_selector, sizeof load_selector);
    put_value(code, reinterpret_cast<std::uint64_t>(context));
    const std::uint8_t load_target[] = {0x49, 0xBB};
    put(code, load_target, sizeof load_target);
    put_value(code, reinterpret_cast<std::uint64_t>(target));
    const std::uint8_t jump[] = {0x41, 0xFF, 0xE3};
    put(code, jump, sizeof jump);
    return code;
}
#elif defined(__aarch64__)
// ldr x1, context; ldr x16, target; br x16; with the two words after the code.
// The hidden result pointer has a register of its own (x8), so the selector is
// always x1.
std::vector<std::uint8_t> encode(IMP target, const void* context, bool) {
    std::vector<std::uint8_t> code;
    put_value<std::uint32_t>(code, 0x58000000u | (4u << 5) | 1u);   // ldr x1, [pc + 16]
    put_value<std::uint32_t>(code, 0x58000000u | (5u << 5) | 16u);  // ldr x16, [pc + 20] (pc + 4 + 20 = 24)
    put_value<std::uint32_t>(code, 0xD61F0200u);                    // br x16
    put_value<std::uint32_t>(code, 0xD503201Fu);                    // nop
    put_value(code, reinterpret_cast<std::uint64_t>(context));
    put_value(code, reinterpret_cast<std::uint64_t>(target));
    return code;
}
#else
std::vector<std::uint8_t> encode(IMP, const void*, bool) {
    platform::fatal("substrate", "no hook trampolines for this machine's code");
}
#endif

}  // namespace

IMP make_trampoline_code(IMP target, const void* context, bool selector_third) {
    const std::vector<std::uint8_t> code = encode(target, context, selector_third);
    const auto page = static_cast<std::size_t>(sysconf(_SC_PAGESIZE));
    // A mapping of its own: it is never written again once executable, so no
    // trampoline already in use is ever on a writable page.
    void* memory = mmap(nullptr, page, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (memory == MAP_FAILED) platform::fatal("substrate", "no memory for a hook trampoline");
    std::memcpy(memory, code.data(), code.size());
    if (mprotect(memory, page, PROT_READ | PROT_EXEC) != 0)
        platform::fatal("substrate", "a hook trampoline cannot be made executable");
    __builtin___clear_cache(static_cast<char*>(memory), static_cast<char*>(memory) + code.size());
    return reinterpret_cast<IMP>(memory);
}

}  // namespace substrate::detail
