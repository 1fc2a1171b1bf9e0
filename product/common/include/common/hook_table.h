#pragma once

// A hook table and the loop that installs it. Each row either replaces a method
// (the hooking platform keeps the previous implementation in the row's slot) or
// adds one with a type encoding. Rows are installed in table order; consecutive
// rows of one class share one lookup by name, made when the first of them is
// installed, and class-side rows go to its metaclass. A row whose class is not
// found is skipped and the rest are still installed. Both libraries install their
// tables with it from their load-time initialisers, on the loading thread.

#include <cstddef>
#include <string_view>

#include "objc/class_builder.h"
#include "objc/runtime.h"
#include "substrate/substrate.h"

namespace common {

enum class Side { instance, class_side };

struct HookRow {
    const char* class_name;
    Side side;
    const char* selector;
    const char* added_types;  // nullptr for a replacement
    void (*install)(Class cls, SEL sel, const char* types);
};

// The typed installers of a row: a replacement whose function type must match the
// method's encoding, and an added method whose declared encoding must match its
// function type.
template <auto Replacement, auto Slot>
void replace(Class cls, SEL sel, const char*) {
    substrate::hook_message(cls, sel, Replacement, Slot);
}

template <auto Implementation>
void add(Class cls, SEL sel, const char* types) {
    objc::add_method(cls, sel, Implementation, types);
}

inline void install_rows(const HookRow* rows, std::size_t count) {
    const char* looked_up = nullptr;
    Class cls = nullptr;
    for (std::size_t i = 0; i < count; ++i) {
        const HookRow& row = rows[i];
        if (!looked_up || std::string_view(looked_up) != row.class_name) {
            looked_up = row.class_name;
            cls = objc_getClass(row.class_name);
        }
        if (!cls) continue;
        Class target = row.side == Side::class_side ? object_getClass(reinterpret_cast<id>(cls)) : cls;
        row.install(target, sel_registerName(row.selector), row.added_types);
    }
}

template <std::size_t N>
void install_rows(const HookRow (&rows)[N]) {
    install_rows(rows, N);
}

}  // namespace common
