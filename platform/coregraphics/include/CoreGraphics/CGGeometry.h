#pragma once

// Points, sizes and rectangles, in the platform's spelling.
//
// Coordinates are in points, with the y axis pointing down in UIKit's use (the
// origin is the top-left corner); nothing here depends on the direction. A rectangle
// is an origin and a size; its size may be negative. Every function reads the
// standardised rectangle (non-negative size, origin at the minimum corner), and the
// rectangles they return are standardised.
//
// Edges: a rectangle contains its minimum edges and not its maximum edges, so
// rectangles that tile the plane never share a point and an empty rectangle
// contains nothing.
//
// Empty and null: a rectangle is empty when its width or height is zero (or not a
// number); the null rectangle (CGRectNull, infinite origin) is "no rectangle at all",
// the result of intersecting rectangles that do not meet. Null is also empty. Union
// ignores null rectangles but not empty ones: an empty rectangle still has a place.
// Intersection of rectangles that only touch is an empty rectangle, not null.
//
// The types are standard-layout PODs that can be sent in messages (their type
// encodings follow the platform's). Value types: safe on any thread.

#include <type_traits>

#include "CoreGraphics/CGBase.h"
#include "objc/encoding.h"

struct CGPoint {
    CGFloat x;
    CGFloat y;
};

struct CGSize {
    CGFloat width;
    CGFloat height;
};

struct CGRect {
    CGPoint origin;
    CGSize size;
};

static_assert(std::is_standard_layout_v<CGRect> && std::is_trivial_v<CGRect>);

constexpr CGPoint CGPointMake(CGFloat x, CGFloat y) { return CGPoint{x, y}; }
constexpr CGSize CGSizeMake(CGFloat width, CGFloat height) { return CGSize{width, height}; }
constexpr CGRect CGRectMake(CGFloat x, CGFloat y, CGFloat width, CGFloat height) {
    return CGRect{CGPoint{x, y}, CGSize{width, height}};
}

PLATFORM_API extern const CGPoint CGPointZero;
PLATFORM_API extern const CGSize CGSizeZero;
PLATFORM_API extern const CGRect CGRectZero;
PLATFORM_API extern const CGRect CGRectNull;

// Edges and centre of the standardised rectangle. The null rectangle answers
// infinity for positions and 0 for its width and height.
PLATFORM_API CGFloat CGRectGetMinX(CGRect rect);
PLATFORM_API CGFloat CGRectGetMidX(CGRect rect);
PLATFORM_API CGFloat CGRectGetMaxX(CGRect rect);
PLATFORM_API CGFloat CGRectGetMinY(CGRect rect);
PLATFORM_API CGFloat CGRectGetMidY(CGRect rect);
PLATFORM_API CGFloat CGRectGetMaxY(CGRect rect);
PLATFORM_API CGFloat CGRectGetWidth(CGRect rect);
PLATFORM_API CGFloat CGRectGetHeight(CGRect rect);

// The same rectangle with a non-negative size; the null rectangle stays null.
PLATFORM_API CGRect CGRectStandardize(CGRect rect);
PLATFORM_API bool CGRectIsEmpty(CGRect rect);
PLATFORM_API bool CGRectIsNull(CGRect rect);

PLATFORM_API bool CGPointEqualToPoint(CGPoint a, CGPoint b);
PLATFORM_API bool CGSizeEqualToSize(CGSize a, CGSize b);
// Equal as areas of the plane: the standardised rectangles match, or both are null.
PLATFORM_API bool CGRectEqualToRect(CGRect a, CGRect b);

// Minimum edges inside, maximum edges outside.
PLATFORM_API bool CGRectContainsPoint(CGRect rect, CGPoint point);
// True when `inner` lies within `outer` (edges may coincide); a null inner is in
// nothing, an empty one is in any rectangle around its place.
PLATFORM_API bool CGRectContainsRect(CGRect outer, CGRect inner);
// True when the rectangles share area: touching edges do not count.
PLATFORM_API bool CGRectIntersectsRect(CGRect a, CGRect b);

// The common part; null when the rectangles are apart or either is null.
PLATFORM_API CGRect CGRectIntersection(CGRect a, CGRect b);
// The smallest rectangle around both; a null argument is ignored.
PLATFORM_API CGRect CGRectUnion(CGRect a, CGRect b);
// Moved by (dx, dy); null stays null.
PLATFORM_API CGRect CGRectOffset(CGRect rect, CGFloat dx, CGFloat dy);
// Shrunk by dx on the left and right and dy on the top and bottom (negative values
// grow it); null when that leaves a negative size, and null stays null.
PLATFORM_API CGRect CGRectInset(CGRect rect, CGFloat dx, CGFloat dy);
// The smallest rectangle with integral edges that contains it; null stays null.
PLATFORM_API CGRect CGRectIntegral(CGRect rect);

inline bool operator==(CGPoint a, CGPoint b) { return CGPointEqualToPoint(a, b); }
inline bool operator==(CGSize a, CGSize b) { return CGSizeEqualToSize(a, b); }
// Geometric equality, as CGRectEqualToRect: {0,0,-10,-10} == {-10,-10,10,10}.
inline bool operator==(CGRect a, CGRect b) { return CGRectEqualToRect(a, b); }

namespace objc {
OBJC_ENCODE_AS(CGPoint, "{CGPoint=dd}");
OBJC_ENCODE_AS(CGSize, "{CGSize=dd}");
OBJC_ENCODE_AS(CGRect, "{CGRect={CGPoint=dd}{CGSize=dd}}");
}  // namespace objc
