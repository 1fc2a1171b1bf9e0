#pragma once

// Small classes made fresh for each case; names are unique per call.

#include <atomic>
#include <string>

#include "objc/class_builder.h"
#include "objc/message.h"
#include "objc/ref.h"
#include "objc/runtime.h"

inline std::string unique_class_name(const char* stem) {
    static std::atomic<int> counter{0};
    return std::string(stem) + std::to_string(counter++);
}

inline Class make_class(const char* stem, Class superclass = objc_getClass("NSObject")) {
    return objc_allocateClassPair(superclass, unique_class_name(stem).c_str(), 0);
}

// A structure as the platform would pass it by value.
struct TestRect {
    double x, y, w, h;
};
template <>
struct objc::Encode<TestRect> {
    static std::string get() { return "{TestRect=dddd}"; }
};
