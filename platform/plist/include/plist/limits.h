#pragma once

// Bounds on what a reader accepts. A list beyond any of them answers nothing, so a
// hostile or broken file costs at most a bounded amount of time and memory.
// Plain data; copy freely.

#include <cstddef>
#include <cstdint>

namespace plist {

// Nesting beyond this is refused whatever Limits say: libplist recurses per level
// when it parses, frees and writes, and its binary parser slows with the square of
// the depth.
inline constexpr int depth_ceiling = 1024;

struct Limits {
    // Largest input accepted, in bytes (never more than 4 GiB - 1, libplist's limit).
    // A binary list's text and data, counted once per reference to them, must not
    // come to more either, nor to more than 16 times the list's own size (or a
    // sixteenth of max_bytes, if more): a small file must not swell into a large one.
    std::size_t max_bytes = std::size_t(1) << 20;
    // Most containers nested one in another: a dictionary root holding scalars has
    // depth 1, a scalar root depth 0. Clamped to [0, depth_ceiling].
    int max_depth = 128;
    // Most objects a list may expand to: every value and every dictionary key,
    // counted once per place it appears (a binary list may share one object among
    // many references). Reading costs up to about 0.3 us per object here, so the
    // default keeps any list well under a millisecond; raise it for large lists.
    // libplist's binary parser also slows with each object's depth: in a binary
    // list the depths of all objects (a root's entries at depth 1) may add up to
    // 16 * max_objects.
    std::size_t max_objects = std::size_t(1) << 11;
};

}  // namespace plist
