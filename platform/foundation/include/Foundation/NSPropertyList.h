#pragma once

// Conversions between Foundation objects and property-list values.
//
// to_plist_value: NSString -> String, NSNumber -> Boolean (made from a Boolean),
// Integer or Real, NSData -> Data, NSDate -> Date, NSArray -> Array, NSDictionary ->
// Dictionary in the dictionary's order. Nothing when the object, or anything inside,
// is nil or of another class, a dictionary key is not a string, or the nesting is
// deeper than plist::depth_ceiling (which also ends a collection that contains
// itself).
// from_plist_value: the reverse, with immutable collections; a Uid becomes the
// dictionary {"CF$UID": number}, the form in which XML spells one, so it writes
// back as a Uid. Text (values or keys) that isn't UTF-8 has each stray byte
// replaced by U+FFFD, so that no element moves and no entry goes missing.
// Neither recurses: both walk with an explicit stack. Thread rule: the objects
// converted are read by one thread at a time.

#include <optional>

#include "Foundation/NSObjCRuntime.h"
#include "plist/value.h"

namespace ns {

PLATFORM_API std::optional<plist::Value> to_plist_value(id object);
PLATFORM_API Ref<> from_plist_value(const plist::Value& value);

}  // namespace ns
