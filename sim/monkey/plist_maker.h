#pragma once

// The property-list files a monkey device gets: theme and scale-mode files that are
// valid, of another kind (an array root, strings where numbers belong, huge or
// negative numbers) or garbage (cut-off XML, random bytes, nothing at all), each
// drawn from the run's random source.
//
// Thread rule: pure functions of the random source.

#include <span>
#include <string>

#include "monkey/random_source.h"

namespace sim::monkey {

// A theme file's text (the theme's key table of the main library, with values
// drawn in and out of their ranges, or something that is no theme).
std::string random_theme(RandomSource& random);
// A scale-mode file's text for these apps (per-app Booleans or numbers), or
// something that is no scale-mode file.
std::string random_scale_mode(RandomSource& random, std::span<const std::string> apps);

}  // namespace sim::monkey
