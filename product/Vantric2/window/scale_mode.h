#pragma once

// The scale-mode file: a dictionary from bundle identifier to Boolean that marks
// the apps laid out at the window's size. It is read anew at every query, so a
// change applies to the next one. The window's layout reads it, and so does the
// split-screen override in integration/, which stands above the window. Main
// thread only.

#include "objc/objc.h"

namespace window {

inline constexpr const char* scale_mode_file_path = "/var/mobile/Library/Preferences/lodrel.vantric2.scalemode.plist";

// The file as a dictionary (autoreleased), or nil when it cannot be read as one.
id read_scale_mode_file();

// The Boolean reading of the entry for `bundle_identifier` in `dictionary`; false
// and *found = false when there is no dictionary or no such entry.
bool scale_mode_entry(id dictionary, id bundle_identifier, bool* found = nullptr);

}  // namespace window
