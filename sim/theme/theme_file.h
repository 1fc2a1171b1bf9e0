#pragma once

// A theme file read the way the main library reads its theme: a copy of it placed
// at the theme file's device path in a device root of the tool's own, read there
// with NSDictionary's dictionaryWithContentsOfFile: (the platform's bounded
// property-list reader). When that answers nothing, the reason is found out for
// the message: missing, not a regular file, too large, not a property list, or a
// root of another kind.
//
// Thread rule: main thread only. The tool's device root is made on first use and
// removed at exit; nothing else in the process may set a device root.

#include <filesystem>
#include <optional>
#include <string>

#include "objc/ref.h"
#include "plist/value.h"

namespace sim::theme {

struct ReadTheme {
    Ref<> root;                         // the NSDictionary, or null
    std::optional<plist::Value> value;  // the same as a property-list value
    std::string problem;                // why there is none
};

ReadTheme read_theme_file(const std::filesystem::path& file);

// A value's kind as a theme author reads it ("a number", "a dictionary"...).
const char* kind_words(plist::Kind kind);

}  // namespace sim::theme
