/*
 * Each check tests its argument and returns when the rule holds; otherwise a shared helper builds
 * the reason text and passes it to ns::raise, which does not come back. Callers therefore check
 * before they touch storage and need no error path afterwards.
 */
#include "collection_checks.h"

#include <string>

#include "Foundation/NSException.h"

namespace foundation {

namespace {

[[noreturn]] void out_of_bounds(id self, SEL sel, unsigned long index, std::size_t count) {
    // The subtraction is made only for a non-empty collection, since 0 - 1 would wrap to the
    // largest size_t. A count of 3 gives "[0 .. 2]".
    std::string bounds = count == 0 ? "for empty array" : "[0 .. " + std::to_string(count - 1) + "]";
    ns::raise(ns::NSRangeException,
              "*** " + ns::method_description(self, sel) + ": index " + std::to_string(index) + " beyond bounds " + bounds);
}

[[noreturn]] void invalid(id self, SEL sel, const char* what) {
    ns::raise(ns::NSInvalidArgumentException, "*** " + ns::method_description(self, sel) + ": " + what);
}

}  // namespace

void check_index(id self, SEL sel, unsigned long index, std::size_t count) {
    if (index >= count) [[unlikely]]
        out_of_bounds(self, sel, index, count);
}

void check_insertion_index(id self, SEL sel, unsigned long index, std::size_t count) {
    // With three items, index 3 passes and means append, while 4 raises.
    if (index > count) [[unlikely]]
        out_of_bounds(self, sel, index, count);
}

void check_object(id self, SEL sel, id object) {
    if (!object) [[unlikely]]
        invalid(self, sel, "object cannot be nil");
}

void check_key(id self, SEL sel, id key) {
    if (!key) [[unlikely]]
        invalid(self, sel, "key cannot be nil");
}

void check_argument(id self, SEL sel, id argument) {
    if (!argument) [[unlikely]]
        invalid(self, sel, "nil argument");
}

}  // namespace foundation
