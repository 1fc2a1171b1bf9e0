// A library for the loader case: at load it reports to the test executable whether
// the home screen's classes were already registered, as a library loaded into the
// process relies on.

#include "objc/runtime.h"

extern "C" void record_probe_load(bool springboard_class_registered, bool scene_manager_registered);

namespace {
__attribute__((constructor)) void announce() {
    record_probe_load(objc_getClass("SpringBoard") != nullptr, objc_getClass("FBSceneManager") != nullptr);
}
}  // namespace
