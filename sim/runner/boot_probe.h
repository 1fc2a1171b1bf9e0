#pragma once

// The boot that the boot benchmark measures: a fresh device root copied from the
// template, a default phone on OS 15.0 with one running app, booted until the
// overlay window is shown. Once per process, like every boot.
//
// Thread rule: main thread only.

#include <filesystem>
#include <optional>
#include <string>

namespace sim::runner {

// Nothing when the overlay window is shown with both product libraries loaded;
// otherwise what went wrong.
std::optional<std::string> boot_until_overlay(const std::filesystem::path& template_dir);

}  // namespace sim::runner
