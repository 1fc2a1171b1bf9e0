#pragma once

// The view tree as JSON for the live page's tree panel: every visible window back
// to front, each view with its class, frame, the four corners of its bounds on the
// screen (so the page can outline it, turned or not), whether it is hidden, its
// text or title, and its subviews in drawing order. Floating windows carry their
// number as scenario commands count them. Reading only; nothing changes.
//
//   {"windows": [{"class", "level", "frame", "corners", "hidden", "children": [...]}]}
//
// Thread rule: main thread only.

#include "json/json_value.h"

namespace sim::serve {

json::Value view_tree();

}  // namespace sim::serve
