#pragma once

// Strict UTF-8 checking: strings in a Value are UTF-8, and libplist's binary writer
// cuts a string short at the first byte it cannot convert.

#include <string_view>

namespace plist::detail {

// Well-formed UTF-8: no overlong forms, no surrogates, nothing above U+10FFFF.
bool valid_utf8(std::string_view text);

}  // namespace plist::detail
