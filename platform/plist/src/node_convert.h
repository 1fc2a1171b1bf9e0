#pragma once

// Turns a libplist tree into a Value without recursion, checking depth and object
// count again on the tree libplist actually built.

#include <optional>

#include "libplist_api.h"
#include "plist/value.h"
#include "structure_check.h"

namespace plist::detail {

// from_xml: the tree came from XML, where a one-entry "CF$UID" dictionary spells a Uid.
std::optional<Value> convert_tree(plist_t root, const Bounds& bounds, bool from_xml);

}  // namespace plist::detail
