#pragma once

// UTF-8 checks for strings. Assumes nothing about the input.

#include <cstddef>
#include <string>
#include <string_view>

namespace foundation {

// Well-formed UTF-8: shortest forms only, no surrogates, nothing above U+10FFFF.
bool is_valid_utf8(std::string_view text);
// The text with every byte that doesn't begin a well-formed sequence replaced by
// U+FFFD, so that text from elsewhere can become a string without losing its place.
std::string repaired_utf8(std::string_view text);
// UTF-16 code units of valid UTF-8 text (characters above U+FFFF count two).
std::size_t utf16_length(std::string_view valid_utf8);

}  // namespace foundation
