#pragma once

// The storage NSString and NSMutableString share.

#include <string>
#include <string_view>

#include "objc/class_builder.h"

namespace foundation {

struct StringState {
    std::string text;  // valid UTF-8
};

extern objc::IvarBlock<StringState> string_storage;

// The text of a string object. Assumes a non-nil string (see is_kind).
inline const std::string& string_text(id string) { return string_storage(string).text; }

// A new immutable string (owned) holding valid UTF-8 text.
id make_string(std::string_view valid_utf8);

// FNV-1a over the bytes: equal text hashes equal.
unsigned long text_hash(std::string_view text);

}  // namespace foundation
