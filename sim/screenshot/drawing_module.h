#pragma once

// The drawing module (module_abi.h), loaded on first use from the folder of the
// running executable, else from where the build made it, and kept for the process.
//
// Thread rule: main thread only.

#include <string>

#include "screenshot/module_abi.h"

namespace sim::screenshot {

// The module's table, or null with the reason in `error`.
const drawing::Module* drawing_module(std::string* error);

}  // namespace sim::screenshot
