// Autoresizing masks: the change of a superview's size is shared among each
// subview's flexible parts in proportion to their sizes.

#include "uikit_test_support.h"

using namespace uikit_test;

namespace {

struct MaskCase {
    const char* name;
    unsigned long mask;
    CGRect start;
    CGSize parent_from;
    CGSize parent_to;
    CGRect expected;
};

void PrintTo(const MaskCase& c, std::ostream* os) { *os << c.name; }

class Autoresizing : public ::testing::TestWithParam<MaskCase> {};

TEST_P(Autoresizing, SubviewFollowsItsMask) {
    const MaskCase& c = GetParam();
    Ref<> parent = make_view(CGRectMake(0, 0, c.parent_from.width, c.parent_from.height));
    Ref<> child = make_view(c.start);
    send(child, "setAutoresizingMask:"_sel, c.mask);
    add(parent, child);
    send(parent, "setFrame:"_sel, CGRectMake(0, 0, c.parent_to.width, c.parent_to.height));
    EXPECT_TRUE(rect_near(frame_of(child), c.expected, 1e-9));
}

INSTANTIATE_TEST_SUITE_P(
    Masks, Autoresizing,
    ::testing::Values(
        // The stretch handle at (80, 0) in a 100-point bar, right anchored (9) or left (12).
        MaskCase{"RightAnchor", 9, CGRectMake(80, 0, 20, 20), {100, 24}, {300, 24}, CGRectMake(280, 0, 20, 20)},
        MaskCase{"LeftAnchor", 12, CGRectMake(80, 0, 20, 20), {100, 24}, {300, 24}, CGRectMake(80, 0, 20, 20)},
        // The top margin is the only flexible vertical part of 9 and 12: it takes the height change.
        MaskCase{"RightAnchorTaller", 9, CGRectMake(80, 0, 20, 20), {100, 24}, {300, 44}, CGRectMake(280, 20, 20, 20)},
        // The title bar (34): the width follows, the height stays, the bottom margin grows.
        MaskCase{"TitleBar", 34, CGRectMake(0, 0, 100, 24), {100, 100}, {250, 400}, CGRectMake(0, 0, 250, 24)},
        // The title label (39): left margin, width and right margin share 10:80:10.
        MaskCase{"TitleLabel", 39, CGRectMake(10, 2, 80, 20), {100, 24}, {300, 48}, CGRectMake(30, 2, 240, 20)},
        MaskCase{"TitleLabelShrinks", 39, CGRectMake(10, 2, 80, 20), {100, 24}, {50, 24}, CGRectMake(5, 2, 40, 20)},
        // Both axes proportional: left 10 : width 30, top 20 : height 40.
        MaskCase{"BothAxes", 1 | 2 | 8 | 16, CGRectMake(10, 20, 30, 40), {100, 100}, {200, 300},
                 CGRectMake(35, 20 + 200.0 / 3, 105, 40 + 400.0 / 3)},
        // Flexible parts of zero size share equally.
        MaskCase{"ZeroSumSharesEqually", 1 | 2, CGRectMake(0, 0, 0, 10), {100, 100}, {200, 100},
                 CGRectMake(50, 0, 50, 10)},
        // A negative margin counts as zero: the width takes the whole change.
        MaskCase{"NegativeMarginCountsZero", 1 | 2, CGRectMake(-10, 0, 40, 10), {100, 100}, {150, 100},
                 CGRectMake(-10, 0, 90, 10)},
        MaskCase{"NoMask", 0, CGRectMake(10, 10, 10, 10), {100, 100}, {200, 200}, CGRectMake(10, 10, 10, 10)}),
    [](const ::testing::TestParamInfo<MaskCase>& info) { return info.param.name; });

TEST(AutoresizingRules, ViewsOutsideTheMaskSystemAreLeftAlone) {
    Ref<> parent = make_view(CGRectMake(0, 0, 100, 100));
    Ref<> constrained = make_view(CGRectMake(0, 0, 50, 50));
    send(constrained, "setAutoresizingMask:"_sel, 18ul);
    send(constrained, "setTranslatesAutoresizingMaskIntoConstraints:"_sel, NO);
    add(parent, constrained);
    send(parent, "setFrame:"_sel, CGRectMake(0, 0, 200, 200));
    EXPECT_TRUE(rect_near(frame_of(constrained), CGRectMake(0, 0, 50, 50)));

    Ref<> still = make_view(CGRectMake(0, 0, 100, 100));
    Ref<> child = make_view(CGRectMake(0, 0, 50, 50));
    send(child, "setAutoresizingMask:"_sel, 18ul);
    add(still, child);
    send(still, "setAutoresizesSubviews:"_sel, NO);
    send(still, "setFrame:"_sel, CGRectMake(0, 0, 200, 200));
    EXPECT_TRUE(rect_near(frame_of(child), CGRectMake(0, 0, 50, 50)));
}

TEST(AutoresizingRules, ResizingCascadesAndOnlySizeChangesCount) {
    // Window → title bar (34) → handle (9): widening the window moves the handle.
    Ref<> window = make_view("UIWindow", CGRectMake(0, 100, 100, 100));
    Ref<> bar = make_view(CGRectMake(0, 0, 100, 24));
    send(bar, "setAutoresizingMask:"_sel, 34ul);
    Ref<> handle = make_view(CGRectMake(80, 0, 20, 20));
    send(handle, "setAutoresizingMask:"_sel, 9ul);
    add(window, bar);
    add(bar, handle);
    send(window, "setFrame:"_sel, CGRectMake(0, 100, 300, 500));
    EXPECT_TRUE(rect_near(frame_of(bar), CGRectMake(0, 0, 300, 24)));
    EXPECT_TRUE(rect_near(frame_of(handle), CGRectMake(280, 0, 20, 20)));
    // Moving the window changes no size: nothing follows.
    send(window, "setCenter:"_sel, CGPointMake(0, 0));
    send(window, "setFrame:"_sel, CGRectMake(40, 40, 300, 500));
    EXPECT_TRUE(rect_near(frame_of(handle), CGRectMake(280, 0, 20, 20)));
    // A transformed superview resizes through its bounds, not its frame.
    send(window, "setTransform:"_sel, CGAffineTransformMakeScale(0.5, 0.5));
    send(window, "setFrame:"_sel, CGRectMake(0, 0, 300, 500));
    EXPECT_TRUE(rect_near(bounds_of(window), CGRectMake(0, 0, 600, 1000)));
    EXPECT_TRUE(rect_near(frame_of(handle), CGRectMake(580, 0, 20, 20)));
}

}  // namespace
