#pragma once

// Reads a binary list straight from its bytes into a builder, without libplist:
// the common objects (Booleans, integers of up to 8 bytes, 4- and 8-byte reals,
// 8-byte dates, data, ASCII and UTF-16 text, Uids of 1, 2 or 4 bytes, arrays,
// sets and dictionaries). The structure check says whether a list holds only
// those (binary_structure_fits' `decodable`); any other goes through libplist.
// Objects are handed over as libplist's tree would give them: a shared object once
// per reference, a dictionary's entries in the order of its key references.

#include "binary_layout.h"
#include "plist/builder.h"
#include "structure_check.h"

namespace plist::detail {

// The layout of a list the structure check passed as decodable. True when the
// builder took the whole list.
bool decode_binary(const BinaryLayout& layout, const Bounds& bounds, Builder& builder);

// The bytes after the marker of a fixed-size scalar that decode_binary() reads
// (integer, real, date, Uid); 0 for any other marker.
std::size_t fixed_payload_size(std::uint8_t marker);

// The UTF-8 form of `units` big-endian UTF-16 code units at `text`, appended to
// out; false for an unpaired surrogate.
bool utf16be_to_utf8(const std::uint8_t* text, std::uint64_t units, std::string& out);

}  // namespace plist::detail
