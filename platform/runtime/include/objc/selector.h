#pragma once

// Selector literals: "initWithFrame:"_sel interns the name once per call site and
// afterwards costs a load, so sends can name selectors in their platform spelling.

#include <algorithm>
#include <cstddef>

#include "objc/objc.h"

PLATFORM_API SEL sel_registerName(const char* name);

namespace objc {

template <std::size_t N>
struct SelectorName {
    char text[N];
    constexpr SelectorName(const char (&name)[N]) { std::copy_n(name, N, text); }
};

namespace literals {
template <SelectorName Name>
inline SEL operator""_sel() {
    static const SEL selector = sel_registerName(Name.text);
    return selector;
}
}  // namespace literals

}  // namespace objc
