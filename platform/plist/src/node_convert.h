#pragma once

// Hands a libplist tree to a builder without recursion, checking depth and object
// count again on the tree libplist actually built.
//
// For a binary list the walk goes in step with the input: every node libplist made
// is matched with the object it came from, which must be of the same type. That
// gives what libplist's API cannot: a date's exact double and an integer's width.

#include "binary_layout.h"
#include "libplist_api.h"
#include "plist/builder.h"
#include "structure_check.h"

namespace plist::detail {

// binary: the layout of the input when it was a binary list, nullptr for XML
// (where a one-entry "CF$UID" dictionary spells a Uid).
// True when the whole tree was sound and the builder took all of it.
bool convert_tree(plist_t root, const Bounds& bounds, const BinaryLayout* binary, Builder& builder);

}  // namespace plist::detail
