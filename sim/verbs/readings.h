#pragma once

// Reading the device, which takes no time and changes nothing: state, tree,
// screenshot, expect; and `step`, which marks the story.
//
// Thread rule: main thread only.

#include "verbs/verb_table.h"

namespace sim::verbs::readings {

extern const Handlers state, tree, screenshot, expect, step;

}  // namespace sim::verbs::readings
