#pragma once

// What strings need of UTF-8 beyond the platform's check (platform/utf8.h). Assumes
// nothing about the input but what each function's name says.

#include <cstddef>
#include <string>
#include <string_view>

#include "platform/utf8.h"

namespace foundation {

// The text with every byte that doesn't begin a well-formed sequence replaced by
// U+FFFD, so that text from elsewhere can become a string without losing its place.
std::string repaired_utf8(std::string_view text);
// UTF-16 code units of valid UTF-8 text (characters above U+FFFF count two).
std::size_t utf16_length(std::string_view valid_utf8);

}  // namespace foundation
