#pragma once

// The text of `vantric-sim info`: what the simulated home screen models, read from
// the home screen's own tables (springboard/models.h) and the installed device
// template, so it says what a run would do: the OS versions and how the home
// screen's classes differ between them, what differs between a phone and a pad,
// the frame and orientation an app gets when its line names none, and the default
// theme's values as the main library reads them (product/common's key table).
//
// Thread rule: pure functions over the template's files.

#include <filesystem>
#include <string>

namespace sim::cli {

// `--version`: "vantric-sim 0.1.0".
std::string version_text();

// The template's default theme that is read; a theme that cannot be read is said
// so in the text, not refused.
std::string info_text(const std::filesystem::path& template_dir);

}  // namespace sim::cli
