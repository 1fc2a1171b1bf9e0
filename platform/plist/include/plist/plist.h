#pragma once

// Bounded property-list reading and writing, XML and binary. The lists writers
// produce (plain XML; binary lists of the common object forms) are decoded here
// directly, to the same values libplist gives; any other goes through libplist.
// Readers answer nothing for anything but a sound list within Limits: missing,
// unreadable, empty, truncated or malformed input, input of another format, input
// too large, nested too deeply, or expanding to too many objects or too much text.
// They never crash, stall or leak on any input; the structure is checked before
// any decoder sees it.
// Strings and keys must be well-formed UTF-8 without NUL characters; a list holding
// any other is refused (libplist would cut it short).
// Every function is safe to call from any thread at the same time: nothing is kept
// between calls, here or in libplist.
//
// Binary lists may share an object between several references; each reference
// counts in full against Limits::max_objects, since the result holds a copy for
// each. A container that contains itself is refused.
// In XML, a dictionary whose only entry is an integer under "CF$UID" is a Uid: that
// is how the XML form spells one.

#include <cstdint>
#include <optional>
#include <span>
#include <string>

#include "platform/export.h"
#include "plist/limits.h"
#include "plist/value.h"

namespace plist {

// A list in XML or binary form (binary when it starts with "bplist00").
PLATFORM_API std::optional<Value> parse(std::span<const std::uint8_t> bytes, const Limits& limits = {});
// As parse(), and the root must be a Dictionary.
PLATFORM_API std::optional<Value> parse_dictionary(std::span<const std::uint8_t> bytes, const Limits& limits = {});

// The list in a regular file on the host (no device path mapping here). Files
// larger than limits.max_bytes are refused before they are read.
PLATFORM_API std::optional<Value> read_file(const std::string& host_path, const Limits& limits = {});
// As read_file(), and the root must be a Dictionary.
PLATFORM_API std::optional<Value> read_dictionary_file(const std::string& host_path, const Limits& limits = {});
// The same for a file the caller has opened for reading (a device file opened inside
// its root); the caller keeps the descriptor. Read from where it stands: the start
// for a file just opened.
PLATFORM_API std::optional<Value> read_open_file(int fd, const Limits& limits = {});
PLATFORM_API std::optional<Value> read_open_dictionary_file(int fd, const Limits& limits = {});

// A standard XML list that parse() reads back equal, except that XML carries dates
// in whole seconds (fractions are dropped, toward the past). Empty when the value
// cannot be written: a string or key that holds a NUL character (XML cannot carry
// one) or is not UTF-8, or nesting beyond depth_ceiling.
PLATFORM_API std::string to_xml(const Value& value);
// A binary list that parse() reads back equal. Empty on the same failures as to_xml().
PLATFORM_API std::string to_binary(const Value& value);

}  // namespace plist
