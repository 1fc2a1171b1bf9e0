#pragma once

// Registering the home screen's classes at boot, for the booted OS version and minus
// the absent ones. Main thread only, once.

#include <set>
#include <string>
#include <vector>

#include "version_table.h"

namespace springboard_impl {

// Every class name the home screen registers on some OS version, in registration
// order (superclasses first).
const std::vector<std::string>& platform_classes();

struct Registration {
    std::vector<std::string> registered;
    std::vector<std::string> left_out;
};

// Registers the classes and the UIApplication category; FWKeepAliveManager too when
// asked for.
Registration register_classes(const VersionTraits& traits, const std::set<std::string>& absent,
                              bool keep_alive_manager);

}  // namespace springboard_impl
