// NSString: immutable text. Conversions to numbers are in text_number.cpp.

#include "Foundation/NSString.h"
#include "Foundation/NSException.h"

#include "collection_checks.h"
#include "foundation_classes.h"
#include "string_state.h"
#include "text_encoding.h"
#include "text_number.h"

using namespace objc::literals;

namespace foundation {

// Holds text as UTF-8 in an instance variable block and implements the string methods over it.
// Entry points that take raw bytes validate them first, and the rest of the code relies on the
// stored text being valid. The mutable class inherits this storage and these methods, so the
// factories create instances of the receiving class and initialize them by message. Methods that
// take another string reach its text through other_text, which gives null for anything else.
objc::IvarBlock<StringState> string_storage;

namespace {

Class s_string = Nil;

// The view points into the object's storage, so it is good only while the object lives and its
// text is unchanged.
std::string_view text_of(id self) { return string_storage(self).text; }

// The argument's text when it is a string.
const std::string* other_text(id other) { return is_kind(other, s_string) ? &string_storage(other).text : nullptr; }

id init_with_utf8(id self, SEL sel, const char* utf8) {
    // A null pointer raises, while malformed UTF-8 below only yields nil.
    if (!utf8) ns::raise(ns::NSInvalidArgumentException, "*** " + ns::method_description(self, sel) + ": NULL cString");
    if (!platform::is_valid_utf8(utf8)) {
        objc_release(self);
        return nil;
    }
    string_storage(self).text = utf8;
    return self;
}

id init_with_string(id self, SEL sel, id other) {
    check_argument(self, sel, other);
    const std::string* text = other_text(other);
    if (!text) {
        // The initializer owns its receiver and must give it up when it fails.
        objc_release(self);
        return nil;
    }
    string_storage(self).text = *text;
    return self;
}

id string_with_utf8(id cls, SEL, const char* utf8) {
    return objc_autorelease(objc::send<id>(alloc_instance(cls), "initWithUTF8String:"_sel, utf8));
}
id string_with_string(id cls, SEL, id other) {
    return objc_autorelease(objc::send<id>(alloc_instance(cls), "initWithString:"_sel, other));
}
id empty_string(id cls, SEL) { return objc_autorelease(objc::send<id>(alloc_instance(cls), "init"_sel)); }

// The pointer belongs to the string's own buffer: it dies with the object, and a change to a
// mutable string may invalidate it.
const char* utf8_string(id self, SEL) { return string_storage(self).text.c_str(); }
// Counts UTF-16 units, not bytes: an accented letter stored in two bytes counts 1, and an emoji
// stored in four counts 2.
unsigned long length(id self, SEL) { return utf16_length(text_of(self)); }

// The platform answers NO for an empty needle; so do prefixes and suffixes.
BOOL contains_string(id self, SEL, id other) {
    const std::string* needle = other_text(other);
    // A byte search is enough, because in valid UTF-8 a whole character cannot match in the middle
    // of another.
    return needle && !needle->empty() && text_of(self).find(*needle) != std::string_view::npos;
}
BOOL has_prefix(id self, SEL, id other) {
    const std::string* prefix = other_text(other);
    return prefix && !prefix->empty() && text_of(self).starts_with(*prefix);
}
BOOL has_suffix(id self, SEL, id other) {
    const std::string* suffix = other_text(other);
    return suffix && !suffix->empty() && text_of(self).ends_with(*suffix);
}

BOOL is_equal_to_string(id self, SEL, id other) {
    const std::string* text = other_text(other);
    // Compares bytes without Unicode normalization, so a precomposed accented letter differs from
    // the same letter with a combining accent.
    return text && (other == self || *text == text_of(self));
}
// Uses the same bytes as equality, so equal strings hash alike. For a mutable string the hash
// changes with the text.
unsigned long hash(id self, SEL) { return text_hash(text_of(self)); }

// The result is a new immutable string even when the receiver is mutable, and the receiver stays
// as it was.
id appending(id self, SEL sel, id other) {
    check_argument(self, sel, other);
    std::string text(text_of(self));
    if (const std::string* tail = other_text(other)) text += *tail;
    return objc_autorelease(make_string(text));
}

// Immutable: the string itself serves as its copy.
id copy(id self, SEL) { return objc_retain(self); }
// Returns an owned object whose text is a separate copy, so later changes do not reach the
// original.
id mutable_copy(id self, SEL) {
    id copy = objc::send<id>(mutable_string_class(), "alloc"_sel);
    string_storage(copy).text = text_of(self);
    return copy;
}
id description(id self, SEL) { return self; }

double double_value(id self, SEL) { return text_to_double(text_of(self)); }
float float_value(id self, SEL) { return double_to_float(text_to_double(text_of(self))); }
int int_value(id self, SEL) { return text_to_int(text_of(self)); }
long integer_value(id self, SEL) { return text_to_long(text_of(self)); }
BOOL bool_value(id self, SEL) { return text_to_bool(text_of(self)); }

}  // namespace

Class string_class() { return s_string; }

// Does not validate: the caller must pass valid UTF-8. The bytes are copied, and the caller owns
// the returned reference.
id make_string(std::string_view valid_utf8) {
    id string = class_createInstance(s_string, 0);
    string_storage(string).text = valid_utf8;
    return string;
}

unsigned long text_hash(std::string_view text) {
    unsigned long hash = 14695981039346656037ul;
    // Reading bytes as unsigned char keeps those from 0x80 up from being sign-extended into the
    // high bits. The multiplication wraps by design of unsigned arithmetic, and empty text returns
    // the starting value.
    for (unsigned char c : text) {
        hash ^= c;
        hash *= 1099511628211ul;
    }
    return hash;
}

void register_string() {
    Class cls = objc_allocateClassPair(objc_getClass("NSObject"), "NSString", 0);
    // Instance variables must be added before the class is registered; the mutable subclass then
    // inherits this block.
    string_storage.add_to(cls);
    objc::add_class_method(cls, "string"_sel, &empty_string);
    objc::add_class_method(cls, "stringWithUTF8String:"_sel, &string_with_utf8);
    objc::add_class_method(cls, "stringWithString:"_sel, &string_with_string);
    objc::add_method(cls, "initWithUTF8String:"_sel, &init_with_utf8);
    objc::add_method(cls, "initWithString:"_sel, &init_with_string);
    objc::add_method(cls, "UTF8String"_sel, &utf8_string);
    objc::add_method(cls, "length"_sel, &length);
    objc::add_method(cls, "containsString:"_sel, &contains_string);
    objc::add_method(cls, "hasPrefix:"_sel, &has_prefix);
    objc::add_method(cls, "hasSuffix:"_sel, &has_suffix);
    objc::add_method(cls, "isEqualToString:"_sel, &is_equal_to_string);
    objc::add_method(cls, "isEqual:"_sel, &is_equal_to_string);
    objc::add_method(cls, "hash"_sel, &hash);
    objc::add_method(cls, "stringByAppendingString:"_sel, &appending);
    objc::add_method(cls, "copy"_sel, &copy);
    objc::add_method(cls, "mutableCopy"_sel, &mutable_copy);
    objc::add_method(cls, "description"_sel, &description);
    objc::add_method(cls, "doubleValue"_sel, &double_value);
    objc::add_method(cls, "floatValue"_sel, &float_value);
    objc::add_method(cls, "intValue"_sel, &int_value);
    objc::add_method(cls, "integerValue"_sel, &integer_value);
    objc::add_method(cls, "longLongValue"_sel, &integer_value);
    objc::add_method(cls, "boolValue"_sel, &bool_value);
    objc_registerClassPair(cls);
    // make_string and other_text use this handle, so neither works before registration has
    // finished.
    s_string = cls;
}

}  // namespace foundation

namespace ns {

// Malformed UTF-8 gives a null reference instead of an exception, so callers must check the
// result.
Ref<NSString> string(std::string_view utf8) {
    if (!platform::is_valid_utf8(utf8)) return nullptr;
    return adopt(static_cast<NSString*>(foundation::make_string(utf8)));
}

Ref<NSMutableString> mutable_string(std::string_view utf8) {
    if (!platform::is_valid_utf8(utf8)) return nullptr;
    id string = class_createInstance(foundation::mutable_string_class(), 0);
    foundation::string_storage(string).text = utf8;
    return adopt(static_cast<NSMutableString*>(string));
}

// Returns a copy that outlives the object. A non-string gives empty text, the same as an empty
// string; is_string tells them apart.
std::string to_string(id string) {
    if (!foundation::is_kind(string, foundation::string_class())) return {};
    return foundation::string_text(string);
}

bool is_string(id object) { return foundation::is_kind(object, foundation::string_class()); }

}  // namespace ns
