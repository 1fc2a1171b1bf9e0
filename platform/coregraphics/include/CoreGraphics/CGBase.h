#pragma once

// The scalar of all geometry: a double, as on the platform's 64-bit devices.

#include "platform/export.h"

using CGFloat = double;
