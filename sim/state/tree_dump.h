#pragma once

// The view-tree dump: every visible window, back to front (by level, then by when it
// was shown), as a header line "window N: CLASS level=L frame=(x, y, w, h)" followed
// by UIKit's description of its tree (uikit_control::describe_tree). Floating windows
// are marked "# floating window N" after their line, numbered as scenario commands
// number them. Reading only; nothing changes.
//
// Thread rule: main thread only.

#include <string>

namespace sim::state {

std::string tree_dump();

}  // namespace sim::state
