#pragma once

// The hooking platform's library loader and the device's dlopen.
//
// At process start the loader takes every ".dylib" in the device folder
// "/Library/MobileSubstrate/DynamicLibraries" in byte order of their names (capitals
// first) and loads each whose filter property list (the ".plist" of the same name)
// lets it into this process, running its load-time initialisers once, on the
// loading thread. The libraries are ELF shared objects under device names.
//
// A filter is a dictionary under "Filter" with any of "Bundles" (bundle identifiers
// loaded in the process), "Executables" (the process's executable name) and
// "Classes" (class names that must exist), each a list; "Mode" "Any" lets one match
// suffice, otherwise every listed kind must match one of its entries. No plist, or
// a plist without "Filter", loads the library; a plist that cannot be read skips it.
//
// In safe mode (the platform's start after a crash of the process) the loader loads
// nothing from the folder: every library there is reported as skipped.

#include <functional>
#include <string>
#include <vector>

#include "platform/export.h"

namespace substrate {

struct ProcessIdentity {
    std::vector<std::string> bundle_identifiers;  // the host's own first
    std::string executable_name;
};

struct LoadReport {
    std::vector<std::string> loaded;       // device paths, in load order
    std::vector<std::string> filtered_out;  // the filter did not match
    std::vector<std::string> skipped;      // the filter could not be read
    std::vector<std::string> failed;       // the library would not load; with the reason
    bool safe_mode = false;
};

enum class LoadMode { normal, safe };

inline constexpr const char* dynamic_libraries_folder = "/Library/MobileSubstrate/DynamicLibraries";

// Runs the loader once for this process. Messages go to the log sink.
PLATFORM_API LoadReport load_dynamic_libraries(const ProcessIdentity& process, LoadMode mode = LoadMode::normal);

// Where the loader's messages go (default: standard error, prefixed "substrate: ").
PLATFORM_API void set_log_sink(std::function<void(const std::string&)> sink);

}  // namespace substrate

namespace device {

// The platform's dlopen for device paths: the path is mapped under the device root,
// the library loaded and its initialisers run before this returns. A library that
// is already loaded is returned and not initialised again. A missing file, a path
// outside the root or a library that fails to load answers nullptr (see dlerror).
PLATFORM_API void* dlopen(const char* device_path, int mode);
PLATFORM_API const char* dlerror();

}  // namespace device
