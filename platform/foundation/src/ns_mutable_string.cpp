// NSMutableString: text that changes in place. Its copy is a new immutable string.

#include "Foundation/NSString.h"

#include "collection_checks.h"
#include "foundation_classes.h"
#include "string_state.h"

using namespace objc::literals;

namespace foundation {

namespace {

Class s_mutable_string = Nil;

void append_string(id self, SEL sel, id other) {
    check_argument(self, sel, other);
    if (!is_kind(other, string_class())) return;
    // Copied first: appending a string to itself must read the old text.
    std::string tail = string_text(other);
    string_storage(self).text += tail;
}

void set_string(id self, SEL, id other) {
    if (!is_kind(other, string_class())) return;
    std::string text = string_text(other);
    string_storage(self).text = std::move(text);
}

id copy(id self, SEL) { return make_string(string_text(self)); }

}  // namespace

Class mutable_string_class() { return s_mutable_string; }

void register_mutable_string() {
    Class cls = objc_allocateClassPair(string_class(), "NSMutableString", 0);
    objc::add_method(cls, "appendString:"_sel, &append_string);
    objc::add_method(cls, "setString:"_sel, &set_string);
    objc::add_method(cls, "copy"_sel, &copy);
    objc_registerClassPair(cls);
    s_mutable_string = cls;
}

}  // namespace foundation
