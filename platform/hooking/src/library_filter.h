#pragma once

// Whether a library's filter property list lets it into this process.

#include <string>

#include "substrate/loader.h"

namespace substrate::detail {

enum class FilterVerdict { Load, FilteredOut, Unreadable };

// `host_plist` is the filter's host path; a missing file loads the library.
FilterVerdict evaluate_filter(const std::string& host_plist, const ProcessIdentity& process);

}  // namespace substrate::detail
