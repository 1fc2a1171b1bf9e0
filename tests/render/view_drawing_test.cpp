// The drawing model of plain views: fills, corner radii, transforms, clipping,
// borders, hidden and alpha, and the order of windows.

#include <functional>
#include <vector>

#include "render_test_support.h"

using namespace render_test;

namespace {

class ViewDrawing : public ::testing::Test {
protected:
    void SetUp() override {
        uikit_control::set_screen_size(CGSizeMake(200, 200));
        window = make_window(CGRectMake(0, 0, 200, 200));
    }
    // The frame is in the parent's coordinates, and without a parent the view goes into the
    // fixture's window. Views added later lie above their earlier siblings, so the order of calls
    // decides what a probe sees where they overlap.
    Ref<> filled(CGRect frame, id c, id parent = nullptr) {
        Ref<> view = make_view(frame);
        set_background(view, c);
        add(parent ? parent : window.get(), view);
        return view;
    }
    Ref<> window;
};

// Probes are in points while the frame's width and height are in pixels, two to the point. The
// button covers x 20 to 60 and y 30 to 50, so the outer probes lie two points beyond its left and
// bottom edges. Its colour follows from the components: 0.96 * 255 = 244.8, which rounds to 245.
TEST_F(ViewDrawing, AButtonShowsItsColourAtItsCentreAndNothingAroundIt) {
    Ref<> button(send<id>(cls("UIButton"), "buttonWithType:"_sel, 0L));
    send(button, "setFrame:"_sel, CGRectMake(20, 30, 40, 20));
    set_background(button, color(0.96, 0.36, 0.33));
    add(window, button);
    const Frame frame = draw();
    EXPECT_EQ(frame.width(), 400);
    EXPECT_EQ(frame.height(), 400);
    EXPECT_TRUE(near(at(frame, 40, 40), Pixel{245, 92, 84, 255}));
    EXPECT_TRUE(near(at(frame, 18, 40), transparent));
    EXPECT_TRUE(near(at(frame, 40, 52), transparent));
}

TEST_F(ViewDrawing, ACornerRadiusLeavesTheCornersTransparent) {
    Ref<> view = filled(CGRectMake(20, 20, 100, 100), color(0, 0, 1));
    set_radius(view, 30);
    const Frame frame = draw();
    EXPECT_TRUE(near(at(frame, 23, 23), transparent)) << "outside the arc";
    EXPECT_TRUE(near(at(frame, 117, 117), transparent));
    EXPECT_TRUE(near(at(frame, 21, 70), blue)) << "the straight edge is full";
    EXPECT_TRUE(near(at(frame, 35, 35), blue)) << "inside the arc";
}

TEST_F(ViewDrawing, TransformsActAboutTheCentre) {
    struct Case {
        const char* name;
        CGSize size;  // centred on (50, 50)
        CGAffineTransform transform;
        // Points on the screen that must show the view or stay blank, chosen close to the edges
        // expected after the transform. For example, half scale leaves 25 to 75, so 27 is inside
        // and 23 outside. A vertical scale of 0.25 leaves 37.5 to 62.5, between the probes at 35
        // and 40.
        std::vector<CGPoint> inside, outside;
    };
    const Case cases[] = {
        {"half scale: 100 points cover 50",
         {100, 100},
         CGAffineTransformMakeScale(0.5, 0.5),
         {{27, 27}, {73, 73}},
         {{23, 23}, {77, 50}, {50, 77}}},
        {"uneven scale", {100, 100}, CGAffineTransformMakeScale(1, 0.25), {{2, 40}, {98, 60}}, {{50, 35}, {50, 65}}},
        {"translation",
         {100, 100},
         CGAffineTransformMakeTranslation(50, 0),
         {{52, 2}, {148, 98}},
         {{48, 50}, {152, 50}}},
        {"a quarter turn of a wide view",
         {100, 20},
         CGAffineTransformMakeRotation(M_PI / 2),
         {{50, 2}, {50, 98}},
         {{2, 50}, {98, 50}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Ref<> view = filled(CGRectMake(50 - c.size.width / 2, 50 - c.size.height / 2, c.size.width, c.size.height),
                            color(1, 0, 0));
        // Set after the frame, since UIKit's frame is not meaningful once a view has a transform
        // other than the identity.
        send(view, "setTransform:"_sel, c.transform);
        const Frame frame = draw();
        for (CGPoint p : c.inside) EXPECT_TRUE(near(at(frame, p.x, p.y), red)) << p.x << ", " << p.y;
        for (CGPoint p : c.outside) EXPECT_TRUE(near(at(frame, p.x, p.y), transparent)) << p.x << ", " << p.y;
        send(view, "removeFromSuperview"_sel);
    }
}

TEST_F(ViewDrawing, AWindowIsDrawnThroughItsOwnTransform) {
    // A device turned a quarter: what lay along the window's top edge lies along
    // the screen's right edge.
    send(window, "setTransform:"_sel, CGAffineTransformMakeRotation(M_PI / 2));
    // The turn is about the window's centre, (100, 100). The strip's middle, (100, 10), is 90
    // above it and lands 90 to its right, at (190, 100), which leaves its old place blank.
    filled(CGRectMake(0, 0, 200, 20), color(0, 1, 0));
    const Frame frame = draw();
    EXPECT_TRUE(near(at(frame, 190, 100), green));
    EXPECT_TRUE(near(at(frame, 100, 10), transparent));
}

// The parent covers 20 to 80 and its child runs far past the right and bottom edges. The probe at
// x = 90 is beyond the parent's edge. The one at (22, 22) is within its square but 25.5 from the
// arc's centre at (40, 40), so a radius of 20 cuts it off only when the parent also clips.
TEST_F(ViewDrawing, AClippingParentCutsItsSubviews) {
    struct Case {
        const char* name;
        bool clips;
        double radius;
        Pixel beyond_edge, in_corner;
    };
    const Case cases[] = {
        {"clipping", true, 0, transparent, green},
        {"not clipping", false, 0, green, green},
        {"clipping round corners", true, 20, transparent, transparent},
        {"a radius alone rounds only the background", false, 20, green, green},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Ref<> parent = make_view(CGRectMake(20, 20, 60, 60));
        send(parent, "setClipsToBounds:"_sel, c.clips);
        set_radius(parent, c.radius);
        add(window, parent);
        filled(CGRectMake(0, 0, 200, 200), color(0, 1, 0), parent);
        const Frame frame = draw();
        EXPECT_TRUE(near(at(frame, 50, 50), green));
        EXPECT_TRUE(near(at(frame, 90, 50), c.beyond_edge));
        EXPECT_TRUE(near(at(frame, 22, 22), c.in_corner));
        send(parent, "removeFromSuperview"_sel);
    }
}

// The border takes up 20 to 24 on the left and 76 to 80 on the right. At first the child starts at
// x = 30, so x = 27 falls in the empty gap between the two.
TEST_F(ViewDrawing, TheBorderLiesInsideTheBoundsAboveTheSubviews) {
    Ref<> view = make_view(CGRectMake(20, 20, 60, 60));
    add(window, view);
    set_border(view, 4, color(1, 0, 0));
    Ref<> child = filled(CGRectMake(10, 10, 40, 40), color(0, 0, 1), view);
    Frame frame = draw();
    EXPECT_TRUE(near(at(frame, 21, 50), red));
    EXPECT_TRUE(near(at(frame, 78.5, 50), red));
    EXPECT_TRUE(near(at(frame, 19, 50), transparent)) << "nothing outside the bounds";
    EXPECT_TRUE(near(at(frame, 27, 50), transparent)) << "nothing inside the border";
    // The child now spans 10 to 90 on the screen and covers the whole border area. Red at x = 21
    // is therefore possible only if the border is drawn after the subviews.
    send(child, "setFrame:"_sel, CGRectMake(-10, -10, 80, 80));
    frame = draw();
    EXPECT_TRUE(near(at(frame, 21, 50), red)) << "over the subview";
    EXPECT_TRUE(near(at(frame, 27, 50), blue));
}

TEST_F(ViewDrawing, HiddenViewsAndTheirSubviewsAreNotDrawn) {
    Ref<> parent = filled(CGRectMake(0, 0, 100, 100), color(1, 0, 0));
    // Placed outside the parent's own area, so the probe at (120, 120) sees the child alone and
    // shows whether hiding reaches the subtree.
    filled(CGRectMake(100, 100, 50, 50), color(0, 1, 0), parent);
    send(parent, "setHidden:"_sel, YES);
    Frame frame = draw();
    EXPECT_TRUE(near(at(frame, 50, 50), transparent));
    EXPECT_TRUE(near(at(frame, 120, 120), transparent));
    // Must be undone before alpha is tested, or the views would be missing because they are still
    // hidden.
    send(parent, "setHidden:"_sel, NO);
    send(parent, "setAlpha:"_sel, 0.0);
    frame = draw();
    EXPECT_TRUE(near(at(frame, 120, 120), transparent)) << "alpha 0 hides the subtree too";
}

// The three probes fall on the parent alone, on the overlap from x = 50 to 100 and on the child
// alone. All must have the same alpha: 0.5 * 255 rounds to 128. Red stays 255 because pixels are
// compared with straight alpha.
TEST_F(ViewDrawing, AlphaAppliesToTheViewAndItsSubviewsAsOneGroup) {
    Ref<> parent = filled(CGRectMake(0, 0, 100, 100), color(1, 0, 0));
    filled(CGRectMake(50, 0, 100, 100), color(1, 0, 0), parent);
    send(parent, "setAlpha:"_sel, 0.5);
    const Frame frame = draw();
    // Composited one by one, the overlap would be three quarters opaque.
    EXPECT_TRUE(near(at(frame, 25, 50), Pixel{255, 0, 0, 128}));
    EXPECT_TRUE(near(at(frame, 75, 50), Pixel{255, 0, 0, 128}));
    EXPECT_TRUE(near(at(frame, 125, 50), Pixel{255, 0, 0, 128}));
}

// The windows overlap in pairs: high and low between 50 and 100, low and later_low between 100 and
// 150. The one with the highest level is made first, so order of creation alone would put blue at
// (75, 75).
TEST_F(ViewDrawing, WindowsAreDrawnByLevelThenByWhenTheyWereShown) {
    Ref<> high = make_window(CGRectMake(0, 0, 100, 100), 10);
    set_background(high, color(1, 0, 0));
    Ref<> low = make_window(CGRectMake(50, 50, 100, 100), 0);
    set_background(low, color(0, 0, 1));
    Ref<> later_low = make_window(CGRectMake(100, 100, 100, 100), 0);
    set_background(later_low, color(0, 1, 0));
    const Frame frame = draw();
    EXPECT_TRUE(near(at(frame, 75, 75), red)) << "the higher level is above, though shown first";
    EXPECT_TRUE(near(at(frame, 125, 125), green)) << "within a level the later window is above";
    send(high, "setHidden:"_sel, YES);
    EXPECT_TRUE(near(at(draw(), 75, 75), blue)) << "a hidden window is not drawn";
}

// The upper window has the size of the screen, and each case after the first changes one thing
// that lets the red one show. Half transparent blue over red gives about 128 red and 127 blue. The
// corner probe at (2, 2) is 53.7 from the centre of the 40 point arc, and a turn of 0.3 radians
// also swings the window's corner clear of it.
TEST_F(ViewDrawing, AWindowBelowShowsWhereverTheOneAboveLetsItThrough) {
    set_background(window, color(1, 0, 0));
    struct Case {
        const char* name;
        std::function<void(id)> change;
        CGPoint probe;
        Pixel expected;
    };
    const Case cases[] = {
        {"opaque over the whole screen", [](id) {}, {100, 100}, blue},
        {"translucent", [](id w) { set_background(w, color(0, 0, 1, 0.5)); }, {100, 100}, Pixel{128, 0, 127, 255}},
        {"faded", [](id w) { send(w, "setAlpha:"_sel, 0.5); }, {100, 100}, Pixel{128, 0, 127, 255}},
        {"rounded", [](id w) { set_radius(w, 40); }, {2, 2}, red},
        {"turned", [](id w) { send(w, "setTransform:"_sel, CGAffineTransformMakeRotation(0.3)); }, {2, 2}, red},
        {"moved", [](id w) { send(w, "setFrame:"_sel, CGRectMake(10, 0, 200, 200)); }, {5, 100}, red},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Ref<> above = make_window(CGRectMake(0, 0, 200, 200), 1);
        set_background(above, color(0, 0, 1));
        c.change(above);
        EXPECT_TRUE(near(at(draw(), c.probe.x, c.probe.y), c.expected));
        // Takes the window off the screen before the next case. Left visible, its blue could show
        // where red is expected.
        send(above, "setHidden:"_sel, YES);
    }
}

// Each component is limited to the range 0 to 1 on its own: 255 becomes 1, -3 becomes 0 and an
// alpha of 4 becomes 1, while 0.5 passes through as 128.
TEST_F(ViewDrawing, ColourComponentsOutOfRangeAreClampedForDrawing) {
    Ref<> view = filled(CGRectMake(0, 0, 100, 100), color(255, -3, 0.5, 4));
    const Frame frame = draw();
    EXPECT_TRUE(near(at(frame, 50, 50), Pixel{255, 0, 128, 255}));
}

TEST_F(ViewDrawing, ADegenerateTransformOrAZeroSizedClipShowsNothing) {
    Ref<> flat = filled(CGRectMake(0, 0, 100, 100), color(1, 0, 0));
    // A horizontal scale of 0 flattens the view to a line at x = 50 and gives a matrix without an
    // inverse. Cairo puts a context that is given such a matrix into an error state, in which
    // later drawing does nothing.
    send(flat, "setTransform:"_sel, CGAffineTransformMakeScale(0, 1));
    Ref<> empty = make_view(CGRectMake(100, 100, 0, 0));
    send(empty, "setClipsToBounds:"_sel, YES);
    add(window, empty);
    // Without the clip this child would cover 100 to 150 on the screen, including the probe at
    // (120, 120).
    filled(CGRectMake(0, 0, 50, 50), color(0, 1, 0), empty);
    // Added last, so it would be missing if either view before it stopped the drawing.
    Ref<> sibling = filled(CGRectMake(150, 150, 20, 20), color(0, 0, 1));
    const Frame frame = draw();
    EXPECT_TRUE(near(at(frame, 50, 50), transparent));
    EXPECT_TRUE(near(at(frame, 120, 120), transparent));
    EXPECT_TRUE(near(at(frame, 160, 160), blue)) << "drawing goes on after them";
}

}  // namespace
