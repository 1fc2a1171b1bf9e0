#pragma once

// Read-out of the runtime for hosts and tests: live instances per class and the
// registered class names, for leak checks and state dumps. Product code never uses
// it; it is not on the product's include path.
//
// Thread rule: any thread. While other threads create or dispose instances, a count
// may be out of date by the time it is read.

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "objc/objc.h"

namespace objc {

// Live instances whose class is exactly `cls` (subclasses are counted on their own).
PLATFORM_API std::int64_t live_instance_count(Class cls);
PLATFORM_API std::int64_t live_instance_count(const char* class_name);
// Every class with live instances, by name, in name order.
PLATFORM_API std::vector<std::pair<std::string, std::int64_t>> live_instances();
// Every registered class name, in registration order.
PLATFORM_API std::vector<std::string> class_names();

}  // namespace objc
