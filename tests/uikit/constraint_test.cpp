// Layout constraints between a view and its direct subviews, solved at once.

#include "uikit_test_support.h"

using namespace uikit_test;

namespace {

// Builds first.attribute = second.attribute × multiplier + constant. A nil second item with
// attribute 0 leaves only the constant, which is how the tests below fix a width or height. The
// convenience constructor hands over no ownership, so its result is wrapped directly, while
// alloc/init results in these tests go through adopt.
Ref<> constraint(id first, long first_attribute, id second, long second_attribute, double constant,
                 double multiplier = 1, long relation = NSLayoutRelationEqual) {
    return send<id>(cls("NSLayoutConstraint"),
                    "constraintWithItem:attribute:relatedBy:toItem:attribute:multiplier:constant:"_sel, first,
                    first_attribute, relation, second, second_attribute, multiplier, constant);
}

// The floating window's content area: below a 24-point strip, edge to edge.
class ContentArea : public ::testing::Test {
protected:
    void SetUp() override {
        window = make_view(CGRectMake(0, 100, 300, 400));
        main_view = make_view(CGRectZero);
        // Takes the view out of the autoresizing masks, so that the constraints alone decide its
        // frame.
        send(main_view, "setTranslatesAutoresizingMaskIntoConstraints:"_sel, NO);
        add(window, main_view);
        // Each constraint ties an edge to the same edge of the window, so the constant is the
        // inset: top 24, the other three 0. The window holds all four constraints.
        for (const auto& [attribute, constant] : {std::pair{NSLayoutAttributeTop, 24.0}, {NSLayoutAttributeLeft, 0.0},
                                                  {NSLayoutAttributeRight, 0.0}, {NSLayoutAttributeBottom, 0.0}})
            send(window, "addConstraint:"_sel, constraint(main_view, attribute, window, attribute, constant).get());
    }
    Ref<> window, main_view;
};

TEST_F(ContentArea, EdgesAreSolvedWhenAddedAndAfterEveryResize) {
    EXPECT_TRUE(rect_near(frame_of(main_view), CGRectMake(0, 24, 300, 376)));
    // Exactly as high as the strip: the bottom edge 24 meets the top edge 24, so the height is 0.
    // No layout pass is requested before the frame is read.
    send(window, "setFrame:"_sel, CGRectMake(50, 60, 100, 24));
    EXPECT_TRUE(rect_near(frame_of(main_view), CGRectMake(0, 24, 100, 0))) << "read right after the change";
    send(window, "setFrame:"_sel, CGRectMake(0, 0, 390, 844));
    EXPECT_TRUE(rect_near(frame_of(main_view), CGRectMake(0, 24, 390, 820)));
    // A window shorter than the strip leaves the area empty rather than inverted.
    send(window, "setFrame:"_sel, CGRectMake(0, 0, 100, 10));
    // The edges alone would give a height of 10 - 24 = -14. The top edge wins: y stays 24 and the
    // height stops at 0.
    EXPECT_TRUE(rect_near(frame_of(main_view), CGRectMake(0, 24, 100, 0)));
}

// Edges are taken in the holder's own coordinates. With a bounds origin of -10 the top edge lies
// at -10 and the bottom at 390, so the view runs from -10 + 24 = 14 to 390, still 376 high. The
// size does not change here, so a new bounds origin alone must solve again.
TEST_F(ContentArea, HolderBoundsOriginCounts) {
    send(window, "setBounds:"_sel, CGRectMake(0, -10, 300, 400));
    EXPECT_TRUE(rect_near(frame_of(main_view), CGRectMake(0, 14, 300, 376)));
}

TEST_F(ContentArea, ADirectlyCalledLayoutOverrideSeesTheSolvedFrame) {
    // A window class whose layoutSubviews reads the content area and does not call super.
    static CGRect seen;
    // Methods are added before the class is registered, and the instance is made only after that.
    // The lambda becomes a plain function pointer and can capture nothing, which is why `seen` is
    // static.
    Class cls = make_subclass("UIView", "ReadingWindow");
    add_method(cls, "layoutSubviews"_sel, +[](id self, SEL) {
        seen = frame_of(send<id>(send<id>(self, "subviews"_sel), "objectAtIndex:"_sel, 0ul));
    });
    objc_registerClassPair(cls);
    Ref<> reading = adopt(send<id>(send<id>(cls, "alloc"_sel), "initWithFrame:"_sel, CGRectMake(0, 0, 200, 300)));
    Ref<> area = make_view(CGRectZero);
    send(area, "setTranslatesAutoresizingMaskIntoConstraints:"_sel, NO);
    add(reading, area);
    // Leading and trailing act as left and right here: the area spans x from 0 to 320 once the
    // view is widened.
    send(reading, "addConstraints:"_sel,
         ns::array({constraint(area, NSLayoutAttributeTop, reading, NSLayoutAttributeTop, 30),
                    constraint(area, NSLayoutAttributeLeading, reading, NSLayoutAttributeLeading, 0),
                    constraint(area, NSLayoutAttributeTrailing, reading, NSLayoutAttributeTrailing, 0),
                    constraint(area, NSLayoutAttributeBottom, reading, NSLayoutAttributeBottom, 0)})
             .get());
    send(reading, "setFrame:"_sel, CGRectMake(0, 0, 320, 500));
    // Calls the override directly, as a message. Nothing in the override solves constraints, so
    // the frame it reads must already be up to date: 500 - 30 = 470 high.
    send(reading, "layoutSubviews"_sel);
    EXPECT_TRUE(rect_near(seen, CGRectMake(0, 30, 320, 470)));
}

// Removal takes away the constraints that the former superview held for the subview, and adding
// the view again does not bring them back. Were they still in force, the 10 × 10 window would give
// the area a frame of (0, 24, 10, 0) instead of the old one.
TEST_F(ContentArea, RemovingTheSubviewDropsItsConstraints) {
    EXPECT_EQ(send<NSUInteger>(send<id>(window, "constraints"_sel), "count"_sel), 4u);
    send(main_view, "removeFromSuperview"_sel);
    EXPECT_EQ(send<NSUInteger>(send<id>(window, "constraints"_sel), "count"_sel), 0u);
    add(window, main_view);
    send(window, "setFrame:"_sel, CGRectMake(0, 0, 10, 10));
    EXPECT_TRUE(rect_near(frame_of(main_view), CGRectMake(0, 24, 300, 376))) << "no longer constrained";
}

// Covers the forms the solver accepts besides matching edges: the holder as first item, sizes
// against a constant, centres, and a lone edge. Constraints are added one at a time, so the solver
// also meets axes that are only partly fixed on the way to the final frame.
TEST(Constraints, ReversedItemsCentresAndConstantSizes) {
    Ref<> holder = make_view(CGRectMake(0, 0, 200, 100));
    Ref<> a = make_view(CGRectZero);
    Ref<> b = make_view(CGRectMake(5, 5, 10, 10));
    add(holder, a);
    add(holder, b);
    // holder.bottom = a.bottom + 10 puts a's bottom 10 above the holder's.
    send(holder, "addConstraint:"_sel, constraint(holder, NSLayoutAttributeBottom, a, NSLayoutAttributeBottom, 10).get());
    send(holder, "addConstraint:"_sel, constraint(a, NSLayoutAttributeHeight, nil, 0, 20).get());
    // The centre comes before the width, so x has to be worked out again when the width arrives:
    // 100 - 50 / 2 = 75. Vertically, the bottom at 100 - 10 = 90 less the height of 20 gives y =
    // 70.
    send(holder, "addConstraint:"_sel, constraint(a, NSLayoutAttributeCenterX, holder, NSLayoutAttributeCenterX, 0).get());
    send(holder, "addConstraint:"_sel, constraint(a, NSLayoutAttributeWidth, nil, 0, 50).get());
    EXPECT_TRUE(rect_near(frame_of(a), CGRectMake(75, 70, 50, 20)));
    // A lone edge keeps the size.
    send(holder, "addConstraint:"_sel, constraint(b, NSLayoutAttributeRight, holder, NSLayoutAttributeRight, -5).get());
    // The right edge is 200 - 5 = 195 and the width stays 10, so x = 185. Nothing constrains the
    // vertical axis, and y keeps its 5.
    EXPECT_TRUE(rect_near(frame_of(b), CGRectMake(185, 5, 10, 10)));
    // Changing a constant solves again.
    id bottom = send<id>(send<id>(holder, "constraints"_sel), "objectAtIndex:"_sel, 0ul);
    // Index 0 is the bottom constraint, the first one added. Without the 10-point gap a's bottom
    // sits at 100 and y becomes 80.
    send(bottom, "setConstant:"_sel, 0.0);
    EXPECT_TRUE(rect_near(frame_of(a), CGRectMake(75, 80, 50, 20)));
    // Activation installs on the superview of the pair.
    Ref<> c = make_view(CGRectZero);
    add(holder, c);
    Ref<> top = constraint(c, NSLayoutAttributeTop, holder, NSLayoutAttributeTop, 7);
    // No addConstraint: is sent for this one: activation finds the holder by itself and solves at
    // once.
    send(top, "setActive:"_sel, YES);
    EXPECT_TRUE(send<BOOL>(top, "isActive"_sel));
    EXPECT_DOUBLE_EQ(frame_of(c).origin.y, 7);
    send(top, "setActive:"_sel, NO);
    // Deactivation takes the constraint off the holder again, leaving four for a and one for b.
    EXPECT_EQ(send<NSUInteger>(send<id>(holder, "constraints"_sel), "count"_sel), 5u);
}

// One constraint the solver refuses. The constant is 0 in each case, and `message` is a regular
// expression matched against what the dying process writes to its error output.
struct Unsolved {
    const char* name;
    long first_attribute;
    bool second_is_holder;  // else a sibling
    long second_attribute;
    double multiplier;
    long relation;
    const char* message;
};

// GoogleTest finds this by argument-dependent lookup and prints the case's name instead of the raw
// bytes of the struct.
void PrintTo(const Unsolved& c, std::ostream* os) { *os << c.name; }

// GoogleTest runs suites whose names end in DeathTest before the others, since forking is less
// reliable once threads are running.
class UnsolvedConstraintDeathTest : public ::testing::TestWithParam<Unsolved> {};

TEST_P(UnsolvedConstraintDeathTest, StopsWhenAddedNamingIt) {
    const Unsolved& c = GetParam();
    Ref<> holder = make_view(CGRectMake(0, 0, 100, 100));
    Ref<> sub = make_view(CGRectZero);
    Ref<> sibling = make_view(CGRectZero);
    add(holder, sub);
    add(holder, sibling);
    Ref<> unsolved = constraint(sub, c.first_attribute, c.second_is_holder ? holder.get() : sibling.get(),
                                c.second_attribute, 0, c.multiplier, c.relation);
    // The statement runs in a child process, so the refusal ends the child and the test itself
    // carries on.
    EXPECT_DEATH(send(holder, "addConstraint:"_sel, unsolved.get()), c.message);
}

// Each case breaks a single rule and keeps the rest, so the expected message can only come from
// that rule. A relation of 0 is equality.
INSTANTIATE_TEST_SUITE_P(
    Cases, UnsolvedConstraintDeathTest,
    ::testing::Values(
        Unsolved{"Relation", NSLayoutAttributeTop, true, NSLayoutAttributeTop, 1, NSLayoutRelationLessThanOrEqual,
                 "cannot solve the constraint UIView.top <= UIView.top .*relation"},
        Unsolved{"Multiplier", NSLayoutAttributeLeft, true, NSLayoutAttributeLeft, 2, 0, "UIView.left == UIView.left × 2 .*multiplier"},
        Unsolved{"Siblings", NSLayoutAttributeTop, false, NSLayoutAttributeBottom, 1, 0, "direct subview"},
        Unsolved{"MixedAxes", NSLayoutAttributeTop, true, NSLayoutAttributeLeft, 1, 0, "different axes"},
        Unsolved{"RelativeWidth", NSLayoutAttributeWidth, true, NSLayoutAttributeWidth, 1, 0, "against a constant"}),
    [](const ::testing::TestParamInfo<Unsolved>& info) { return info.param.name; });

// An axis takes at most two different quantities, and each of them once. The statements that die
// run in child processes, so `holder` keeps only the constraints added outside EXPECT_DEATH.
TEST(ConstraintDeathTest, OverconstrainedAxesStop) {
    Ref<> holder = make_view(CGRectMake(0, 0, 100, 100));
    Ref<> sub = make_view(CGRectZero);
    add(holder, sub);
    send(holder, "addConstraint:"_sel, constraint(sub, NSLayoutAttributeLeft, holder, NSLayoutAttributeLeft, 0).get());
    // Leading names the same edge as left, so this is a second value for one quantity, 5 against
    // 0.
    EXPECT_DEATH(send(holder, "addConstraint:"_sel,
                      constraint(sub, NSLayoutAttributeLeading, holder, NSLayoutAttributeLeft, 5).get()),
                 "already constrained");
    send(holder, "addConstraint:"_sel, constraint(sub, NSLayoutAttributeRight, holder, NSLayoutAttributeRight, 0).get());
    // Left and right already fix both position and width; a separate width would be a third
    // quantity.
    EXPECT_DEATH(send(holder, "addConstraint:"_sel, constraint(sub, NSLayoutAttributeWidth, nil, 0, 5).get()),
                 "two quantities of that axis");
    // Added to a view that is not the pair's superview.
    Ref<> other = make_view(CGRectZero);
    EXPECT_DEATH(send(other, "addConstraint:"_sel,
                      constraint(sub, NSLayoutAttributeTop, holder, NSLayoutAttributeTop, 0).get()),
                 "addConstraint:\\] cannot solve");
}

}  // namespace
