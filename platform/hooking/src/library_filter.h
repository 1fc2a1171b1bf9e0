#pragma once

// Whether a library's filter property list lets it into this process.

#include <string>

#include "platform/root_directory.h"
#include "substrate/loader.h"

namespace substrate::detail {

enum class FilterVerdict { Load, FilteredOut, Unreadable };

// `device_plist` is the filter's device path, read inside the root; a missing file
// loads the library, one that cannot be opened or read skips it.
FilterVerdict evaluate_filter(const device::RootDirectory& root, const std::string& device_plist,
                              const ProcessIdentity& process);

}  // namespace substrate::detail
