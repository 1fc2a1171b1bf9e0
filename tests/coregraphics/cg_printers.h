/*
 * Gives GoogleTest readable text for points, sizes, rects and affine transforms, and compares
 * numbers, points, rects and transforms within one fixed tolerance. The near overloads build on
 * each other: a rect compares its origin as a point and its size as two numbers, and every path
 * ends in the scalar overload. A failed comparison prints both whole values, so the differing
 * component has to be read from the output.
 */
#pragma once

// Readable failures for the geometry types, and comparison with a tolerance for
// results that go through sine and cosine.

#include <gtest/gtest.h>

#include <cmath>
#include <ostream>

#include "CoreGraphics/CoreGraphics.h"

inline void PrintTo(const CGPoint& p, std::ostream* os) { *os << "(" << p.x << ", " << p.y << ")"; }
inline void PrintTo(const CGSize& s, std::ostream* os) { *os << "[" << s.width << " x " << s.height << "]"; }
inline void PrintTo(const CGRect& r, std::ostream* os) {
    *os << "{" << r.origin.x << ", " << r.origin.y << ", " << r.size.width << ", " << r.size.height << "}";
}
inline void PrintTo(const CGAffineTransform& t, std::ostream* os) {
    *os << "[" << t.a << " " << t.b << " " << t.c << " " << t.d << " " << t.tx << " " << t.ty << "]";
}

inline constexpr CGFloat cg_tolerance = 1e-9;

// The bound is absolute and inclusive. NaN fails, and so do two equal infinities because their
// difference is NaN, so a rect with an infinite origin does not even match itself.
inline ::testing::AssertionResult near(CGFloat a, CGFloat b) {
    if (std::fabs(a - b) <= cg_tolerance) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << a << " is not " << b;
}
inline ::testing::AssertionResult near(CGPoint a, CGPoint b) {
    if (near(a.x, b.x) && near(a.y, b.y)) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << ::testing::PrintToString(a) << " is not " << ::testing::PrintToString(b);
}
// Compares the fields as stored: {40, 60, -30, -40} does not match {10, 20, 30, 40} here, though
// CGRectEqualToRect treats them as equal.
inline ::testing::AssertionResult near(CGRect a, CGRect b) {
    if (near(a.origin, b.origin) && near(a.size.width, b.size.width) && near(a.size.height, b.size.height))
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << ::testing::PrintToString(a) << " is not " << ::testing::PrintToString(b);
}
inline ::testing::AssertionResult near(const CGAffineTransform& t1, const CGAffineTransform& t2) {
    if (near(t1.a, t2.a) && near(t1.b, t2.b) && near(t1.c, t2.c) && near(t1.d, t2.d) && near(t1.tx, t2.tx) &&
        near(t1.ty, t2.ty))
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << ::testing::PrintToString(t1) << " is not " << ::testing::PrintToString(t2);
}
