/*
 * Pins down the rect arithmetic: point and rect containment, edges, emptiness and nullness,
 * equality, intersection, union, offset, inset and rounding to integers, plus the Objective-C type
 * encodings of the structs. Most tests walk a table of cases and name the current one with
 * SCOPED_TRACE, so a failure points to its row. Two constants, box and box_flipped, describe one
 * area with opposite signs and are used throughout to show that the sign of a size does not change
 * the result. The tests share no mutable state and can run in any order.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "CoreGraphics/CoreGraphics.h"
#include "cg_printers.h"

namespace {

constexpr CGFloat nan_value = std::numeric_limits<CGFloat>::quiet_NaN();
constexpr CGFloat infinity = std::numeric_limits<CGFloat>::infinity();

// The same area of the plane, written with a positive and a negative size.
constexpr CGRect box = CGRectMake(10, 20, 30, 40);
// The origin is the far corner: 40 - 30 = 10 and 60 - 40 = 20, so it spans x 10 to 40 and y 20 to
// 60, just as box does.
constexpr CGRect box_flipped = CGRectMake(40, 60, -30, -40);

// Containment is half-open on both axes, so two rects that share an edge never both claim a point
// on it. NaN fails because it compares false with everything.
TEST(Geometry, ContainsPointTakesMinEdgesAndLeavesMaxEdges) {
    struct Case {
        CGPoint point;
        bool inside;
    };
    const Case cases[] = {
        {{10, 20}, true},       // top-left corner
        {{39.999, 59.999}, true},
        {{25, 40}, true},
        {{40, 30}, false},      // right edge
        {{20, 60}, false},      // bottom edge
        {{40, 60}, false},      // bottom-right corner
        {{9.999, 30}, false},
        {{20, 19.999}, false},
        {{nan_value, 30}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::PrintToString(c.point));
        EXPECT_EQ(CGRectContainsPoint(box, c.point), c.inside);
        EXPECT_EQ(CGRectContainsPoint(box_flipped, c.point), c.inside);
    }
    // With zero width the half-open range from 10 to 10 holds no x, so even a point on the min
    // edge is outside.
    EXPECT_FALSE(CGRectContainsPoint(CGRectMake(10, 20, 0, 40), CGPointMake(10, 30)));
    EXPECT_FALSE(CGRectContainsPoint(CGRectNull, CGPointMake(0, 0)));
    // A null rect has its origin at infinity, so this point coincides with it; the answer must
    // still be no.
    EXPECT_FALSE(CGRectContainsPoint(CGRectNull, CGPointMake(infinity, infinity)));
}

// For the origin x of 10 and width of -30, the edges are -20 and 10, the middle is -5 and the
// width is reported as 30. EXPECT_EQ can be exact because these inputs have exact binary results.
TEST(Geometry, EdgesAreReadFromTheStandardisedRect) {
    struct Case {
        CGRect rect;
        CGFloat min_x, mid_x, max_x, min_y, mid_y, max_y, width, height;
    };
    const Case cases[] = {
        {box, 10, 25, 40, 20, 40, 60, 30, 40},
        {box_flipped, 10, 25, 40, 20, 40, 60, 30, 40},
        {CGRectMake(10, 20, -30, 40), -20, -5, 10, 20, 40, 60, 30, 40},
        {CGRectZero, 0, 0, 0, 0, 0, 0, 0, 0},
        {CGRectNull, infinity, infinity, infinity, infinity, infinity, infinity, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::PrintToString(c.rect));
        EXPECT_EQ(CGRectGetMinX(c.rect), c.min_x);
        EXPECT_EQ(CGRectGetMidX(c.rect), c.mid_x);
        EXPECT_EQ(CGRectGetMaxX(c.rect), c.max_x);
        EXPECT_EQ(CGRectGetMinY(c.rect), c.min_y);
        EXPECT_EQ(CGRectGetMidY(c.rect), c.mid_y);
        EXPECT_EQ(CGRectGetMaxY(c.rect), c.max_y);
        EXPECT_EQ(CGRectGetWidth(c.rect), c.width);
        EXPECT_EQ(CGRectGetHeight(c.rect), c.height);
    }
}

// Null implies empty, but not the reverse. A zero size on either axis, negative zero or a NaN size
// makes a rect empty, while an infinite origin makes it null whatever its size says.
TEST(Geometry, EmptinessNullnessAndEquality) {
    struct Case {
        CGRect rect;
        bool empty, null;
    };
    const Case cases[] = {
        {box, false, false},         {box_flipped, false, false},
        {CGRectZero, true, false},   {CGRectMake(5, 5, 0, 10), true, false},
        {CGRectMake(5, 5, 10, -0.0), true, false},
        {CGRectMake(5, 5, nan_value, 10), true, false},
        {CGRectNull, true, true},    {CGRectMake(infinity, 0, 10, 10), true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::PrintToString(c.rect));
        EXPECT_EQ(CGRectIsEmpty(c.rect), c.empty);
        EXPECT_EQ(CGRectIsNull(c.rect), c.null);
    }
    EXPECT_TRUE(CGRectEqualToRect(box, box_flipped));
    EXPECT_TRUE(box == box_flipped);
    // Null rects are equal to each other even when their other fields differ, so equality cannot
    // be a plain comparison of fields.
    EXPECT_TRUE(CGRectEqualToRect(CGRectNull, CGRectMake(infinity, 3, 4, 5)));
    // Both are empty, yet one is nowhere and the other is at the origin, so they must stay
    // distinct.
    EXPECT_FALSE(CGRectEqualToRect(CGRectNull, CGRectZero));
    EXPECT_FALSE(CGRectEqualToRect(box, CGRectMake(10, 20, 30, 41)));
    // Floating-point comparison applies as usual: NaN is unequal to itself, so such a point does
    // not equal its own copy.
    EXPECT_FALSE(CGPointEqualToPoint(CGPointMake(nan_value, 0), CGPointMake(nan_value, 0)));
    EXPECT_TRUE(CGSizeEqualToSize(CGSizeMake(1, 2), CGSizeMake(1, 2)));
    EXPECT_FALSE(CGSizeMake(1, 2) == CGSizeMake(2, 1));
}

// One row for an operation on two rects. A single expected value serves both argument orders.
struct PairCase {
    const char* name;
    CGRect a, b, expected;
};

// Runs the operation both ways round and holds both results to the same expectation. Nullness is
// checked on its own first, so that a wrong null shows up as such and not only as an inequality.
void expect_symmetric(CGRect (*operation)(CGRect, CGRect), const PairCase& c) {
    SCOPED_TRACE(c.name);
    CGRect ab = operation(c.a, c.b);
    CGRect ba = operation(c.b, c.a);
    EXPECT_EQ(CGRectIsNull(ab), CGRectIsNull(c.expected));
    EXPECT_TRUE(CGRectEqualToRect(ab, c.expected)) << ::testing::PrintToString(ab);
    EXPECT_TRUE(CGRectEqualToRect(ba, c.expected)) << ::testing::PrintToString(ba);
    // Results come back standardised.
    if (!CGRectIsNull(ab)) {
        // Equality cannot catch a negative size, since box equals box_flipped, so the signs are
        // checked directly. A null result is exempt because its size carries no meaning.
        EXPECT_GE(ab.size.width, 0);
        EXPECT_GE(ab.size.height, 0);
    }
}

// In the negative sizes row, a spans 0 to 20 on both axes and b spans x 10 to 30 and y 15 to 45.
// They share x 10 to 20 and y 15 to 20, which gives {10, 15, 10, 5}.
TEST(Geometry, IntersectionInBothOrders) {
    const PairCase cases[] = {
        {"overlap", CGRectMake(0, 0, 20, 20), CGRectMake(10, 5, 20, 30), CGRectMake(10, 5, 10, 15)},
        {"contained", CGRectMake(0, 0, 100, 100), box, box},
        {"negative sizes", CGRectMake(20, 20, -20, -20), CGRectMake(30, 15, -20, 30), CGRectMake(10, 15, 10, 5)},
        {"touching edges give an empty rect", CGRectMake(0, 0, 10, 10), CGRectMake(10, 0, 10, 10),
         CGRectMake(10, 0, 0, 10)},
        {"apart", CGRectMake(0, 0, 10, 10), CGRectMake(10.5, 0, 10, 10), CGRectNull},
        {"apart on y only", CGRectMake(0, 0, 10, 10), CGRectMake(0, 11, 10, 10), CGRectNull},
        {"empty inside", CGRectMake(0, 0, 10, 10), CGRectMake(5, 5, 0, 0), CGRectMake(5, 5, 0, 0)},
        {"with null", box, CGRectNull, CGRectNull},
        {"null with null", CGRectNull, CGRectNull, CGRectNull},
    };
    for (const PairCase& c : cases) expect_symmetric(CGRectIntersection, c);
    EXPECT_TRUE(CGRectIntersectsRect(CGRectMake(0, 0, 20, 20), CGRectMake(10, 5, 20, 30)));
    // CGRectIntersection gives these two a zero-width rect that is not null, but the yes-or-no
    // question needs a shared area, so touching edges do not count.
    EXPECT_FALSE(CGRectIntersectsRect(CGRectMake(0, 0, 10, 10), CGRectMake(10, 0, 10, 10)));
    EXPECT_FALSE(CGRectIntersectsRect(box, CGRectNull));
}

// In the negative sizes row the inputs span x 10 to 40 and -5 to 0, and y 20 to 60 and -5 to 0.
// The union runs from -5 to 40 and from -5 to 60, hence 45 by 65.
TEST(Geometry, UnionInBothOrders) {
    const PairCase cases[] = {
        {"apart", CGRectMake(0, 0, 10, 10), CGRectMake(20, 30, 5, 5), CGRectMake(0, 0, 25, 35)},
        {"contained", CGRectMake(0, 0, 100, 100), box, CGRectMake(0, 0, 100, 100)},
        {"negative sizes", box_flipped, CGRectMake(0, 0, -5, -5), CGRectMake(-5, -5, 45, 65)},
        {"null is ignored", box, CGRectNull, box},
        {"null with null", CGRectNull, CGRectNull, CGRectNull},
        // An empty rect still has a place: a union started from CGRectZero reaches the origin.
        {"empty counts", CGRectZero, box, CGRectMake(0, 0, 40, 60)},
    };
    for (const PairCase& c : cases) expect_symmetric(CGRectUnion, c);
}

// Unlike point containment, this includes the max edges: an empty rect at (40, 60) lies within box
// although the point (40, 60) does not. A null rect neither contains nor is contained.
TEST(Geometry, ContainsRect) {
    EXPECT_TRUE(CGRectContainsRect(box, box_flipped));
    EXPECT_TRUE(CGRectContainsRect(box, CGRectMake(10, 20, 0, 0)));
    EXPECT_TRUE(CGRectContainsRect(box, CGRectMake(40, 60, 0, 0)));
    EXPECT_FALSE(CGRectContainsRect(box, CGRectMake(10, 20, 30.5, 40)));
    EXPECT_FALSE(CGRectContainsRect(box, CGRectNull));
    EXPECT_FALSE(CGRectContainsRect(CGRectNull, box));
}

// An inset takes its amount off both sides. Insetting box by 15 leaves a width of 30 - 30 = 0,
// which is empty but still placed at x 25; 15.5 would leave -1, which gives null instead of a
// flipped rect. Integral rounds min edges down and max edges up: y from 1.2 to 3.7 becomes 1 to 4,
// a height of 3.
TEST(Geometry, OffsetInsetIntegral) {
    struct Case {
        const char* name;
        CGRect result, expected;
    };
    const Case cases[] = {
        {"offset", CGRectOffset(box, 5, -5), CGRectMake(15, 15, 30, 40)},
        {"offset standardises", CGRectOffset(box_flipped, 1, 1), CGRectMake(11, 21, 30, 40)},
        {"offset of null", CGRectOffset(CGRectNull, 5, 5), CGRectNull},
        {"inset", CGRectInset(box, 5, 10), CGRectMake(15, 30, 20, 20)},
        {"inset of flipped", CGRectInset(box_flipped, 5, 10), CGRectMake(15, 30, 20, 20)},
        {"negative inset grows", CGRectInset(box, -5, -5), CGRectMake(5, 15, 40, 50)},
        {"inset to nothing", CGRectInset(box, 15, 20), CGRectMake(25, 40, 0, 0)},
        {"inset past nothing", CGRectInset(box, 15.5, 0), CGRectNull},
        {"inset of null", CGRectInset(CGRectNull, 1, 1), CGRectNull},
        {"integral", CGRectIntegral(CGRectMake(0.5, 1.2, 1, 2.5)), CGRectMake(0, 1, 2, 3)},
        {"integral of negative", CGRectIntegral(CGRectMake(-0.5, -1.5, -1, 1)), CGRectMake(-2, -2, 2, 2)},
        {"integral of integral", CGRectIntegral(box), box},
        {"integral of null", CGRectIntegral(CGRectNull), CGRectNull},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(CGRectIsNull(c.result), CGRectIsNull(c.expected));
        EXPECT_TRUE(CGRectEqualToRect(c.result, c.expected)) << ::testing::PrintToString(c.result);
    }
}

// A method encoding lists the return type, then @ for the receiver and : for the selector, then
// the arguments. The d entries require CGFloat to be a double, and the size check rules out
// padding between the four fields.
TEST(Geometry, TypeEncodingsFollowThePlatform) {
    EXPECT_EQ(objc::Encode<CGPoint>::get(), "{CGPoint=dd}");
    EXPECT_EQ(objc::Encode<CGSize>::get(), "{CGSize=dd}");
    EXPECT_EQ(objc::Encode<CGRect>::get(), "{CGRect={CGPoint=dd}{CGSize=dd}}");
    EXPECT_EQ((objc::method_encoding<CGRect, CGPoint, CGFloat>()), "{CGRect={CGPoint=dd}{CGSize=dd}}@:{CGPoint=dd}d");
    EXPECT_EQ(sizeof(CGRect), 4 * sizeof(double));
}

}  // namespace
