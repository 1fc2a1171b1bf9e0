#pragma once

// NSData: an immutable run of bytes, as property lists carry them. It answers
// length, bytes (valid while the object lives), isEqual: (same bytes) and hash.
// Like the collections, it answers boolValue, doubleValue, floatValue, intValue and
// integerValue with NO / 0 (this stand-in's choice; see NSArray.h). Any thread.

#include <cstdint>
#include <span>

#include "Foundation/NSObjCRuntime.h"

struct NSData : NSObject {};

namespace ns {

PLATFORM_API Ref<NSData> data(std::span<const std::uint8_t> bytes);
// The object's bytes, valid while it lives; empty for nil or an object that isn't data.
PLATFORM_API std::span<const std::uint8_t> data_bytes(id data);

}  // namespace ns
