#pragma once

// The readers' common step, for the library and for tests that compare its two
// ways of reading: after the structure checks, a list the direct decoders take
// (binary_decode.h, xml_decode.h) is read by them, any other by libplist.

#include <cstdint>
#include <span>

#include "plist/builder.h"
#include "structure_check.h"

namespace plist::detail {

enum class Route : std::uint8_t {
    direct_first,   // what the readers do
    libplist_only,  // every list through libplist, as a reference
};

Bounds bounds_of(const Limits& limits);

bool parse_within(std::span<const std::uint8_t> bytes, const Bounds& bounds, Builder& builder,
                  Route route = Route::direct_first);

}  // namespace plist::detail
