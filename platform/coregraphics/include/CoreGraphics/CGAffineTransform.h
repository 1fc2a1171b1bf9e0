#pragma once

// Affine transforms of the plane, in the platform's spelling and conventions.
//
// A transform maps (x, y) to (a*x + c*y + tx, b*x + d*y + ty): the matrix
//   | a  b  0 |
//   | c  d  0 |
//   | tx ty 1 |
// applied to the row vector (x, y, 1). Angles are in radians and a positive angle
// turns the x axis towards the y axis; with UIKit's y axis pointing down that is
// clockwise on screen.
//
// Order: CGAffineTransformConcat(t1, t2) applies t1 first, then t2. The modifying
// forms (Scale, Rotate, Translate) apply their new step first, then the transform
// they are given: CGAffineTransformTranslate(t, 10, 0) moves by 10 in t's
// untransformed space.
//
// A transform that cannot be inverted (its determinant is 0 or not finite) comes
// back from CGAffineTransformInvert unchanged. Equality is exact; nothing is rounded,
// so a rotation by pi/2 has a cosine of about 6e-17, not 0.
//
// Standard-layout POD that can be sent in messages. Value type: safe on any thread.

#include <type_traits>

#include "CoreGraphics/CGBase.h"
#include "CoreGraphics/CGGeometry.h"
#include "objc/encoding.h"

struct CGAffineTransform {
    CGFloat a, b, c, d;
    CGFloat tx, ty;
};

static_assert(std::is_standard_layout_v<CGAffineTransform> && std::is_trivial_v<CGAffineTransform>);

PLATFORM_API extern const CGAffineTransform CGAffineTransformIdentity;

constexpr CGAffineTransform CGAffineTransformMake(CGFloat a, CGFloat b, CGFloat c, CGFloat d, CGFloat tx,
                                                  CGFloat ty) {
    return CGAffineTransform{a, b, c, d, tx, ty};
}
PLATFORM_API CGAffineTransform CGAffineTransformMakeScale(CGFloat sx, CGFloat sy);
// a = cos, b = sin, c = -sin, d = cos.
PLATFORM_API CGAffineTransform CGAffineTransformMakeRotation(CGFloat angle);
PLATFORM_API CGAffineTransform CGAffineTransformMakeTranslation(CGFloat tx, CGFloat ty);

PLATFORM_API bool CGAffineTransformIsIdentity(CGAffineTransform t);
PLATFORM_API bool CGAffineTransformEqualToTransform(CGAffineTransform t1, CGAffineTransform t2);

// t1 first, then t2.
PLATFORM_API CGAffineTransform CGAffineTransformConcat(CGAffineTransform t1, CGAffineTransform t2);
PLATFORM_API CGAffineTransform CGAffineTransformInvert(CGAffineTransform t);
// The new step first, then t.
PLATFORM_API CGAffineTransform CGAffineTransformScale(CGAffineTransform t, CGFloat sx, CGFloat sy);
PLATFORM_API CGAffineTransform CGAffineTransformRotate(CGAffineTransform t, CGFloat angle);
PLATFORM_API CGAffineTransform CGAffineTransformTranslate(CGAffineTransform t, CGFloat tx, CGFloat ty);

PLATFORM_API CGPoint CGPointApplyAffineTransform(CGPoint point, CGAffineTransform t);
// A size is a vector: the translation does not apply, and the result may be negative.
PLATFORM_API CGSize CGSizeApplyAffineTransform(CGSize size, CGAffineTransform t);
// The smallest rectangle around the transformed corners (the bounding box); null
// stays null.
PLATFORM_API CGRect CGRectApplyAffineTransform(CGRect rect, CGAffineTransform t);

inline bool operator==(const CGAffineTransform& t1, const CGAffineTransform& t2) {
    return CGAffineTransformEqualToTransform(t1, t2);
}

namespace objc {
OBJC_ENCODE_AS(CGAffineTransform, "{CGAffineTransform=dddddd}");
}  // namespace objc
