/*
 * Builds, combines and applies 2D affine transforms held as six numbers, where a point maps to x'
 * = a*x + c*y + tx and y' = b*x + d*y + ty. The scaling, rotating and translating variants that
 * take a transform build an elementary one and put it in front through CGAffineTransformConcat, so
 * the order of its arguments decides which step a point meets first. Rectangles go through the
 * point mapping corner by corner and come back as a bounding box. Everything works on values and
 * shares no mutable state.
 */
#include <algorithm>
#include <cmath>

#include "CoreGraphics/CGAffineTransform.h"

const CGAffineTransform CGAffineTransformIdentity{1, 0, 0, 1, 0, 0};

CGAffineTransform CGAffineTransformMakeScale(CGFloat sx, CGFloat sy) { return CGAffineTransformMake(sx, 0, 0, sy, 0, 0); }

// The angle is in radians, as std::cos and std::sin take it. A quarter turn sends (1, 0) to (0,
// 1), up to rounding: x' = cosine and y' = sine.
CGAffineTransform CGAffineTransformMakeRotation(CGFloat angle) {
    const CGFloat cosine = std::cos(angle);
    const CGFloat sine = std::sin(angle);
    return CGAffineTransformMake(cosine, sine, -sine, cosine, 0, 0);
}

CGAffineTransform CGAffineTransformMakeTranslation(CGFloat tx, CGFloat ty) {
    return CGAffineTransformMake(1, 0, 0, 1, tx, ty);
}

// Exact comparison without a tolerance, so a rotation by a full turn is generally not the
// identity: its sine comes out tiny rather than zero.
bool CGAffineTransformEqualToTransform(CGAffineTransform t1, CGAffineTransform t2) {
    return t1.a == t2.a && t1.b == t2.b && t1.c == t2.c && t1.d == t2.d && t1.tx == t2.tx && t1.ty == t2.ty;
}

bool CGAffineTransformIsIdentity(CGAffineTransform t) {
    return CGAffineTransformEqualToTransform(t, CGAffineTransformIdentity);
}

CGAffineTransform CGAffineTransformConcat(CGAffineTransform t1, CGAffineTransform t2) {
    // The row-vector product t1 * t2: a point goes through t1, then t2.
    return CGAffineTransformMake(t1.a * t2.a + t1.b * t2.c, t1.a * t2.b + t1.b * t2.d,  //
                                 t1.c * t2.a + t1.d * t2.c, t1.c * t2.b + t1.d * t2.d,  //
                                 t1.tx * t2.a + t1.ty * t2.c + t2.tx, t1.tx * t2.b + t1.ty * t2.d + t2.ty);
}

CGAffineTransform CGAffineTransformInvert(CGAffineTransform t) {
    const CGFloat determinant = t.a * t.d - t.b * t.c;
    // A singular or non-finite matrix comes back unchanged, so the result alone does not tell a
    // caller that no inverse exists.
    if (determinant == 0 || !std::isfinite(determinant)) return t;
    // The translation is undone through the inverted matrix: scaling by 2 with tx = 10 inverts to
    // scale 0.5 and tx = -2 * 10 / 4 = -5, so 2 maps to 14 and back to 2.
    return CGAffineTransformMake(t.d / determinant, -t.b / determinant, -t.c / determinant, t.a / determinant,
                                 (t.c * t.ty - t.d * t.tx) / determinant, (t.b * t.tx - t.a * t.ty) / determinant);
}

CGAffineTransform CGAffineTransformScale(CGAffineTransform t, CGFloat sx, CGFloat sy) {
    // The new step is the first factor, so it acts before t. The same holds for rotating and
    // translating: moving by 5 in front of a scale by 2 sends x = 1 to 6, then 12.
    return CGAffineTransformConcat(CGAffineTransformMakeScale(sx, sy), t);
}

CGAffineTransform CGAffineTransformRotate(CGAffineTransform t, CGFloat angle) {
    return CGAffineTransformConcat(CGAffineTransformMakeRotation(angle), t);
}

CGAffineTransform CGAffineTransformTranslate(CGAffineTransform t, CGFloat tx, CGFloat ty) {
    return CGAffineTransformConcat(CGAffineTransformMakeTranslation(tx, ty), t);
}

CGPoint CGPointApplyAffineTransform(CGPoint point, CGAffineTransform t) {
    return CGPointMake(t.a * point.x + t.c * point.y + t.tx, t.b * point.x + t.d * point.y + t.ty);
}

CGSize CGSizeApplyAffineTransform(CGSize size, CGAffineTransform t) {
    // A size has no position, so tx and ty are left out. The result can be negative: a quarter
    // turn makes 10 by 20 into about -20 by 10.
    return CGSizeMake(t.a * size.width + t.c * size.height, t.b * size.width + t.d * size.height);
}

CGRect CGRectApplyAffineTransform(CGRect rect, CGAffineTransform t) {
    // Taken out first because an infinite origin times a zero coefficient would give corners that
    // are not numbers.
    if (CGRectIsNull(rect)) return CGRectNull;
    const CGRect r = CGRectStandardize(rect);
    const CGFloat max_x = r.origin.x + r.size.width;
    const CGFloat max_y = r.origin.y + r.size.height;
    const CGPoint corners[] = {
        CGPointApplyAffineTransform(r.origin, t),
        CGPointApplyAffineTransform(CGPointMake(max_x, r.origin.y), t),
        CGPointApplyAffineTransform(CGPointMake(r.origin.x, max_y), t),
        CGPointApplyAffineTransform(CGPointMake(max_x, max_y), t),
    };
    // Seeded from a corner and not from zero, since the box need not include the origin. A 10 by
    // 20 rectangle at the origin, turned a quarter, gets the box (-20, 0, 20, 10), up to rounding.
    CGFloat min_x = corners[0].x, min_y = corners[0].y, far_x = corners[0].x, far_y = corners[0].y;
    for (const CGPoint& p : corners) {
        min_x = std::min(min_x, p.x);
        min_y = std::min(min_y, p.y);
        far_x = std::max(far_x, p.x);
        far_y = std::max(far_y, p.y);
    }
    return CGRectMake(min_x, min_y, far_x - min_x, far_y - min_y);
}
