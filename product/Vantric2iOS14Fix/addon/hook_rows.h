#pragma once

// The add-on's hook table: rows gated by the OS version they need, each a
// replacement (the hooking platform keeps the previous implementation in the row's
// slot) or a method added with a type encoding. Within a gate a class is looked up
// once by name; class-side rows use its metaclass. A row whose class is not found
// is skipped.

#include "objc/objc.h"

namespace addon {

enum class Side { instance, class_side };

struct HookRow {
    const char* class_name;
    Side side;
    const char* selector;
    const char* added_types;  // nullptr for a replacement
    void (*install)(Class cls, SEL sel, const char* types);
};

struct VersionGate {
    long major, minor, patch;  // all zero: no gate
    const HookRow* rows;
    unsigned long row_count;
};

void install_rows(const HookRow* rows, unsigned long count);

}  // namespace addon
