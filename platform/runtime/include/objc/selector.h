#pragma once

// Selector literals: "initWithFrame:"_sel interns the name once per spelling and
// afterwards costs a load, so sends can name selectors in their platform spelling.

#include <algorithm>
#include <atomic>
#include <cstddef>

#include "objc/objc.h"

PLATFORM_API SEL sel_registerName(const char* name);

namespace objc {

template <std::size_t N>
struct SelectorName {
    char text[N];
    constexpr SelectorName(const char (&name)[N]) { std::copy_n(name, N, text); }
};

namespace detail {
// One slot per selector literal. It is constant-initialised, so a send reads it with
// a plain load and no initialisation guard; the first use fills it out of line.
template <SelectorName Name>
struct SelectorSlot {
    static inline std::atomic<SEL> value{nullptr};
};

template <SelectorName Name>
[[gnu::cold, gnu::noinline]] SEL fill_selector_slot() {
    SEL selector = sel_registerName(Name.text);
    SelectorSlot<Name>::value.store(selector, std::memory_order_release);
    return selector;
}
}  // namespace detail

namespace literals {
template <SelectorName Name>
inline SEL operator""_sel() {
    SEL selector = detail::SelectorSlot<Name>::value.load(std::memory_order_acquire);
    if (!selector) [[unlikely]]
        selector = detail::fill_selector_slot<Name>();
    return selector;
}
}  // namespace literals

}  // namespace objc
