#pragma once

// Checks run before any decoder sees an input: they bound nesting and object count with
// loops whose memory is bounded by the depth limit, so no input can exhaust the
// stack of the parser that follows. Each answers false when the input is out of
// bounds or when the check cannot make sense of it.

#include <cstddef>
#include <cstdint>
#include <span>

namespace plist::detail {

// Limits after clamping to what libplist can take.
struct Bounds {
    std::size_t max_bytes;
    int max_depth;
    std::size_t max_objects;
};

// XML: elements nest at most max_depth + 2 deep (the plist element and a scalar
// around max_depth containers) and number at most max_objects + 1. Comments, CDATA
// sections, processing instructions and a DOCTYPE are skipped where libplist skips
// them; anything libplist might read differently (a NUL byte, an internal DTD
// subset, a quote left open inside a tag, mismatched tags) is refused.
bool xml_structure_fits(std::span<const std::uint8_t> bytes, const Bounds& bounds);

// Binary: walks the object references from the top object with an explicit stack.
// References and offsets stay inside the file, strings lie inside it and hold no
// NUL, dictionary keys are strings, no container contains itself,
// containers nest at most max_depth deep, and the tree libplist would build, with a
// copy of a shared object for every reference to it, holds at most max_objects
// objects, whose depths add up to at most 16 times max_objects, and at most
// max_bytes of text and data, nor more than 16 times its own size (or a sixteenth
// of max_bytes, if more).
// decodable tells whether decode_binary() can read every object (binary_decode.h).
bool binary_structure_fits(std::span<const std::uint8_t> bytes, const Bounds& bounds, bool& decodable);

}  // namespace plist::detail
