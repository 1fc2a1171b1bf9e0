/*
 * Checks the affine transform functions of CoreGraphics against results worked out by hand and
 * against each other. The tests rest on the row-vector convention, x' = a*x + c*y + tx and y' =
 * b*x + d*y + ty, which settles both the signs of a rotation and the order in which combined
 * transforms act. Results that pass through trigonometry or division are compared with near, while
 * exact comparison is kept for values that doubles hold exactly or that must come through
 * unchanged.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "CoreGraphics/CoreGraphics.h"
#include "cg_printers.h"

namespace {

constexpr CGFloat quarter_turn = std::numbers::pi / 2;

TEST(AffineTransform, RotationByAQuarterTurnTakesXOntoY) {
    const CGAffineTransform r = CGAffineTransformMakeRotation(quarter_turn);
    // near is needed because pi / 2 is rounded as a double, so its cosine is a tiny number and not
    // zero.
    EXPECT_TRUE(near(r, CGAffineTransformMake(0, 1, -1, 0, 0, 0)));
    // Exact on purpose: the matrix must carry the cosine as computed, without snapping it to zero.
    EXPECT_EQ(r.a, std::cos(quarter_turn));
    EXPECT_EQ(r.c, -r.b);

    struct Case {
        CGPoint in, out;
    };
    // With a = d = 0, b = 1 and c = -1, a point (x, y) goes to (-y, x), so (3, 4) lands on (-4,
    // 3).
    const Case cases[] = {
        {{1, 0}, {0, 1}},
        {{0, 1}, {-1, 0}},
        {{3, 4}, {-4, 3}},
        {{0, 0}, {0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::PrintToString(c.in));
        EXPECT_TRUE(near(CGPointApplyAffineTransform(c.in, r), c.out));
    }
}

TEST(AffineTransform, RectsMapToTheBoundingBoxOfTheirCorners) {
    // About 7.07. Turned by 45 degrees, the square of side 10 has its corners at (0, 0), (7.07,
    // 7.07), (0, 14.14) and (-7.07, 7.07), hence a box twice this wide and high.
    const CGFloat half_diagonal = 10 / std::numbers::sqrt2;
    struct Case {
        const char* name;
        CGRect in;
        CGAffineTransform t;
        CGRect out;
    };
    // The offset rect spans x 5 to 15 and y 5 to 25; (x, y) to (-y, x) makes that x -25 to -5 and
    // y 5 to 15. The negative size covers 0 to 10 by 0 to 20, and its result must come back with a
    // positive size.
    const Case cases[] = {
        {"quarter turn", CGRectMake(0, 0, 10, 20), CGAffineTransformMakeRotation(quarter_turn),
         CGRectMake(-20, 0, 20, 10)},
        {"quarter turn, offset rect", CGRectMake(5, 5, 10, 20), CGAffineTransformMakeRotation(quarter_turn),
         CGRectMake(-25, 5, 20, 10)},
        {"eighth turn of a square", CGRectMake(0, 0, 10, 10), CGAffineTransformMakeRotation(quarter_turn / 2),
         CGRectMake(-half_diagonal, 0, 2 * half_diagonal, 2 * half_diagonal)},
        {"mirror", CGRectMake(1, 2, 3, 4), CGAffineTransformMakeScale(-1, 1), CGRectMake(-4, 2, 3, 4)},
        {"negative size in", CGRectMake(10, 20, -10, -20), CGAffineTransformMakeTranslation(5, 5),
         CGRectMake(5, 5, 10, 20)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_TRUE(near(CGRectApplyAffineTransform(c.in, c.t), c.out));
    }
    // The null rect has to stay null and not be treated as four corners to map.
    EXPECT_TRUE(CGRectIsNull(CGRectApplyAffineTransform(CGRectNull, CGAffineTransformMakeScale(2, 2))));
}

TEST(AffineTransform, ConcatAppliesTheFirstThenTheSecond) {
    // Pairing each with each, itself included, gives 16 ordered pairs. The last matrix mixes
    // shear, scale and translation, so a mix-up of b and c would show.
    const CGAffineTransform transforms[] = {
        CGAffineTransformMakeScale(2, 3),
        CGAffineTransformMakeTranslation(10, -4),
        CGAffineTransformMakeRotation(0.7),
        CGAffineTransformMake(1, 0.5, -0.25, 2, 3, 7),
    };
    const CGPoint p = CGPointMake(1.5, -2);
    for (const CGAffineTransform& t1 : transforms) {
        for (const CGAffineTransform& t2 : transforms) {
            SCOPED_TRACE(::testing::PrintToString(t1) + " then " + ::testing::PrintToString(t2));
            const CGPoint stepwise = CGPointApplyAffineTransform(CGPointApplyAffineTransform(p, t1), t2);
            EXPECT_TRUE(near(CGPointApplyAffineTransform(p, CGAffineTransformConcat(t1, t2)), stepwise));
        }
    }
    // The two orders differ, and each is the one it claims to be.
    const CGAffineTransform scale = CGAffineTransformMakeScale(2, 2);
    const CGAffineTransform move = CGAffineTransformMakeTranslation(10, 0);
    // Scaling first takes (1, 1) to (2, 2) and then to (12, 2); moving first gives (11, 1) and
    // then (22, 2).
    EXPECT_EQ(CGPointApplyAffineTransform(CGPointMake(1, 1), CGAffineTransformConcat(scale, move)), CGPointMake(12, 2));
    EXPECT_EQ(CGPointApplyAffineTransform(CGPointMake(1, 1), CGAffineTransformConcat(move, scale)), CGPointMake(22, 2));
}

TEST(AffineTransform, ModifyingFormsApplyTheirStepFirst) {
    struct Case {
        const char* name;
        CGAffineTransform t;
        CGPoint in, out;
    };
    // The new step acts on the point before what t already holds. In the rotation case (1, 0)
    // turns to (0, 1) and then moves to (10, 1); the other order would give (0, 11).
    const Case cases[] = {
        // Scale, then the translation already in t.
        {"scale a translation", CGAffineTransformScale(CGAffineTransformMakeTranslation(10, 0), 2, 2), {1, 1}, {12, 2}},
        // Translate, then the scale already in t.
        {"translate a scale", CGAffineTransformTranslate(CGAffineTransformMakeScale(2, 2), 10, 0), {1, 1}, {22, 2}},
        {"rotate a translation", CGAffineTransformRotate(CGAffineTransformMakeTranslation(10, 0), quarter_turn),
         {1, 0}, {10, 1}},
        {"on identity", CGAffineTransformTranslate(CGAffineTransformIdentity, 3, 4), {0, 0}, {3, 4}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_TRUE(near(CGPointApplyAffineTransform(c.in, c.t), c.out));
    }
}

TEST(AffineTransform, InversionRoundTrips) {
    const CGAffineTransform cases[] = {
        CGAffineTransformIdentity,
        CGAffineTransformMakeScale(4, 0.5),
        CGAffineTransformMakeTranslation(-7, 12),
        CGAffineTransformMakeRotation(1.1),
        CGAffineTransformMake(1, 0.5, -0.25, 2, 3, 7),
    };
    const CGPoint p = CGPointMake(3, -8);
    for (const CGAffineTransform& t : cases) {
        SCOPED_TRACE(::testing::PrintToString(t));
        const CGAffineTransform inverse = CGAffineTransformInvert(t);
        // Both orders are checked because concatenation does not commute in general.
        EXPECT_TRUE(near(CGAffineTransformConcat(t, inverse), CGAffineTransformIdentity));
        EXPECT_TRUE(near(CGAffineTransformConcat(inverse, t), CGAffineTransformIdentity));
        EXPECT_TRUE(near(CGPointApplyAffineTransform(CGPointApplyAffineTransform(p, t), inverse), p));
    }
    // No near here: inverting the identity must give exactly the identity.
    EXPECT_TRUE(CGAffineTransformIsIdentity(CGAffineTransformInvert(CGAffineTransformIdentity)));
}

TEST(AffineTransform, SingularTransformsComeBackUnchanged) {
    // The first three have a determinant of zero, as in 1*4 - 2*2 for the second; the last has an
    // infinite one. None can be inverted, and the input is expected back, translation included.
    const CGAffineTransform cases[] = {
        CGAffineTransformMakeScale(0, 2),
        CGAffineTransformMake(1, 2, 2, 4, 5, 6),
        CGAffineTransformMake(0, 0, 0, 0, 1, 1),
        CGAffineTransformMake(INFINITY, 0, 0, 1, 0, 0),
    };
    for (const CGAffineTransform& t : cases) {
        SCOPED_TRACE(::testing::PrintToString(t));
        EXPECT_TRUE(CGAffineTransformEqualToTransform(CGAffineTransformInvert(t), t));
    }
}

TEST(AffineTransform, SizesAreVectorsAndEqualityIsExact) {
    // The translation acts before the scale, so t holds an offset of (200, -100). A size ignores
    // it and keeps its sign: (3, 4) becomes (6, -4).
    const CGAffineTransform t = CGAffineTransformTranslate(CGAffineTransformMakeScale(2, -1), 100, 100);
    EXPECT_EQ(CGSizeApplyAffineTransform(CGSizeMake(3, 4), t), CGSizeMake(6, -4));
    EXPECT_TRUE(CGAffineTransformIsIdentity(CGAffineTransformMake(1, 0, 0, 1, 0, 0)));
    // The sine of the rounded 2 * pi is not quite zero, so a full turn is close to the identity
    // but not equal to it.
    EXPECT_FALSE(CGAffineTransformIsIdentity(CGAffineTransformMakeRotation(2 * std::numbers::pi)));
    EXPECT_TRUE(CGAffineTransformMakeScale(2, 2) == CGAffineTransformScale(CGAffineTransformIdentity, 2, 2));
    // The encoding names the struct and its six doubles; the size check below rules out padding or
    // further fields.
    EXPECT_EQ(objc::Encode<CGAffineTransform>::get(), "{CGAffineTransform=dddddd}");
    EXPECT_EQ(sizeof(CGAffineTransform), 6 * sizeof(double));
}

}  // namespace
