// NSData: immutable bytes.

#include "Foundation/NSData.h"

#include "foundation_classes.h"
#include "opaque_state.h"
#include "string_state.h"

using namespace objc::literals;

namespace foundation {

objc::IvarBlock<DataState> data_storage;

namespace {

Class s_data = Nil;

unsigned long length(id self, SEL) { return data_storage(self).bytes.size(); }
// Empty data answers null explicitly, as a vector's data() may be non-null when empty. Otherwise
// the pointer leads into the object's own storage and is valid only while the object lives.
void* bytes(id self, SEL) {
    auto& stored = data_storage(self).bytes;
    return stored.empty() ? nullptr : stored.data();
}
BOOL is_equal(id self, SEL, id other) {
    return other == self || (is_kind(other, s_data) && data_storage(other).bytes == data_storage(self).bytes);
}
unsigned long hash(id self, SEL) {
    const auto& stored = data_storage(self).bytes;
    // Hashes the same bytes that is_equal compares, so equal data hash equal.
    return text_hash(std::string_view(reinterpret_cast<const char*>(stored.data()), stored.size()));
}
id copy(id self, SEL) { return objc_retain(self); }
id description(id self, SEL) {
    static const char digits[] = "0123456789abcdef";
    std::string text = "{length = " + std::to_string(data_storage(self).bytes.size()) + ", bytes = 0x";
    for (std::uint8_t byte : data_storage(self).bytes) {
        // The high four bits come first, so the bytes 0x01 and 0xff print as "{length = 2, bytes =
        // 0x01ff}".
        text += digits[byte >> 4];
        text += digits[byte & 15];
    }
    return objc_autorelease(make_string(text + "}"));
}

}  // namespace

Class data_class() { return s_data; }

// Uses s_data, so register_data must have run. The bytes are moved in and the caller owns the
// result.
id make_data(std::vector<std::uint8_t> bytes) {
    id data = class_createInstance(s_data, 0);
    data_storage(data).bytes = std::move(bytes);
    return data;
}

void register_data() {
    Class cls = objc_allocateClassPair(objc_getClass("NSObject"), "NSData", 0);
    data_storage.add_to(cls);
    objc::add_method(cls, "length"_sel, &length);
    objc::add_method(cls, "bytes"_sel, &bytes);
    objc::add_method(cls, "isEqual:"_sel, &is_equal);
    objc::add_method(cls, "hash"_sel, &hash);
    objc::add_method(cls, "copy"_sel, &copy);
    objc::add_method(cls, "description"_sel, &description);
    add_neutral_conversions(cls);
    objc_registerClassPair(cls);
    s_data = cls;
}

}  // namespace foundation

namespace ns {

Ref<NSData> data(std::span<const std::uint8_t> bytes) {
    // The braces build a vector from the span, so the caller's buffer need only last for this
    // call.
    return adopt(static_cast<NSData*>(foundation::make_data({bytes.begin(), bytes.end()})));
}

// The span views the object's storage without holding a reference, so the caller must keep the
// data alive while using it. An object of another class gives an empty span, the same answer as
// empty data.
std::span<const std::uint8_t> data_bytes(id data) {
    if (!foundation::is_kind(data, foundation::data_class())) return {};
    return foundation::data_storage(data).bytes;
}

}  // namespace ns
