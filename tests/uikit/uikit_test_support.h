/*
 * Builds views, windows and throwaway classes through runtime messages, reads geometry back, and
 * compares it within a tolerance. Objects made here come back in a Ref<> that owns them, so they
 * live as long as the caller, or a parent view, holds them. A class from make_subclass is not
 * usable until the caller has added its methods and registered it. Time is in the nanoseconds of
 * the virtual clock.
 */
#pragma once

// Small helpers for the UIKit cases: making views, reading geometry and comparing
// rectangles within a tolerance, and fresh subclasses made per case.

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <string>

#include "UIKit/UIKit.h"
#include "UIKit/uikit_control.h"
#include "dispatch/dispatch_control.h"
#include "objc/class_builder.h"
#include "objc/message.h"
#include "objc/ref.h"
#include "objc/runtime.h"

namespace uikit_test {

using namespace objc;
using namespace objc::literals;

inline Class cls(const char* name) { return objc_getClass(name); }

inline Ref<> make_view(const char* class_name, CGRect frame) {
    return adopt(send<id>(send<id>(cls(class_name), "alloc"_sel), "initWithFrame:"_sel, frame));
}
inline Ref<> make_view(CGRect frame) { return make_view("UIView", frame); }

inline Ref<> make_object(const char* class_name) { return adopt(send<id>(send<id>(cls(class_name), "alloc"_sel), "init"_sel)); }

// A visible window covering `frame` of the screen.
inline Ref<> make_window(CGRect frame, double level = 0) {
    // A new window starts hidden, so it has to be shown before touches can find it. The level is
    // set first, so it is already in its place when it appears.
    Ref<> window = make_view("UIWindow", frame);
    send(window, "setWindowLevel:"_sel, level);
    send(window, "setHidden:"_sel, NO);
    return window;
}

inline CGRect frame_of(id view) { return send<CGRect>(view, "frame"_sel); }
inline CGRect bounds_of(id view) { return send<CGRect>(view, "bounds"_sel); }
inline CGPoint center_of(id view) { return send<CGPoint>(view, "center"_sel); }

inline void add(id parent, id child) { send(parent, "addSubview:"_sel, child); }

inline std::string text(CGRect r) {
    return "(" + std::to_string(r.origin.x) + ", " + std::to_string(r.origin.y) + ", " + std::to_string(r.size.width) +
           ", " + std::to_string(r.size.height) + ")";
}

inline ::testing::AssertionResult rect_near(CGRect actual, CGRect expected, double tolerance = 1e-9) {
    const double diffs[] = {actual.origin.x - expected.origin.x, actual.origin.y - expected.origin.y,
                            actual.size.width - expected.size.width, actual.size.height - expected.size.height};
    // Written as a negated <= so that a NaN difference, which fails every comparison, counts as a
    // mismatch.
    for (double d : diffs)
        if (!(std::fabs(d) <= tolerance))
            return ::testing::AssertionFailure() << text(actual) << " is not " << text(expected);
    return ::testing::AssertionSuccess();
}

// A NaN coordinate makes the first test false and so ends in the failure result, as in rect_near.
inline ::testing::AssertionResult point_near(CGPoint actual, CGPoint expected, double tolerance = 1e-9) {
    if (std::fabs(actual.x - expected.x) <= tolerance && std::fabs(actual.y - expected.y) <= tolerance)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "(" << actual.x << ", " << actual.y << ") is not (" << expected.x << ", "
                                         << expected.y << ")";
}

// A subclass of `superclass` with a name of its own per call.
inline Class make_subclass(const char* superclass, const char* stem) {
    // One counter serves all stems, so two classes made from the same stem still get different
    // names. The runtime refuses to allocate a class under a name already in use.
    static std::atomic<int> counter{0};
    const std::string name = std::string(stem) + std::to_string(counter++);
    return objc_allocateClassPair(cls(superclass), name.c_str(), 0);
}

// Runs one main-queue turn (with UIKit's end-of-turn work) around `work`.
inline void turn(Block<void()> work = [] {}) { dispatch_control::run_as_turn(std::move(work)); }

inline constexpr std::uint64_t ms = 1000000ull;

}  // namespace uikit_test
