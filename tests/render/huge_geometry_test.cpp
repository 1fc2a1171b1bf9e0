// Geometry far beyond the screen: views enormous, far off screen, scaled beyond any
// frame or rounded by radii far larger than the surface are drawn cut to what shows,
// as an ordinary view of the same visible part would be, and leave the rest of the
// frame intact. Time is the benchmark's (bench_render); these cases finish and
// check the pixels.

#include <vector>

#include "render_test_support.h"

using namespace render_test;

namespace {

constexpr double side = 200;

class HugeGeometry : public ::testing::Test {
protected:
    void SetUp() override {
        uikit_control::set_screen_size(CGSizeMake(side, side));
        window = make_window(CGRectMake(0, 0, side, side));
    }
    Ref<> filled(CGRect frame, id c, double radius = 0) {
        Ref<> view = make_view(frame);
        set_background(view, c);
        set_radius(view, radius);
        add(window, view);
        return view;
    }
    Ref<> window;
};

struct Probe {
    CGPoint point;
    Pixel expected;
};

TEST_F(HugeGeometry, EnormousAndFarViewsShowExactlyTheirVisiblePart) {
    struct Case {
        const char* name;
        CGRect frame;
        double radius;
        std::vector<Probe> probes;
    };
    // A circle of radius R whose leftmost point is at x = 100, at mid height: at the
    // top edge its boundary lies 100² / 2R right of that.
    const double R = 1e5;
    const Case cases[] = {
        {"a column 1e100 high keeps its rounded top corners",
         {{20, 0}, {100, 1e100}}, 10, {{{21, 1}, transparent}, {{30, 10}, red}, {{70, 199}, red}, {{121, 100}, transparent}}},
        {"a view far off screen draws nothing", {{1e9, 1e9}, {100, 100}}, 10, {{{100, 100}, transparent}}},
        {"a view 1e300 wide ending left of the screen draws nothing", {{-1e300, 0}, {1e300 - 10, 100}}, 0,
         {{{1, 50}, transparent}}},
        {"an enormous circle around the screen covers it",
         {{-1e100, -1e100}, {2e100, 2e100}}, 1e100, {{{0.5, 0.5}, red}, {{199.5, 199.5}, red}, {{100, 100}, red}}},
        {"a circle 1e12 across round the screen covers it",
         {{100 - 1e12, 100 - 1e12}, {2e12, 2e12}}, 1e12, {{{0.5, 0.5}, red}, {{199.5, 199.5}, red}}},
        {"a huge circle's edge crosses the screen where it should",
         {{100, 100 - R}, {2 * R, 2 * R}}, R,
         {{{101, 100}, red}, {{99, 100}, transparent}, {{102, 0.5}, red}, {{99, 0.5}, transparent},
          {{199, 199}, red}, {{50, 150}, transparent}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Ref<> view = filled(c.frame, color(1, 0, 0), c.radius);
        const Frame frame = draw();
        for (const Probe& p : c.probes)
            EXPECT_TRUE(near(at(frame, p.point.x, p.point.y), p.expected, 8)) << p.point.x << ", " << p.point.y;
        send(view, "removeFromSuperview"_sel);
    }
}

TEST_F(HugeGeometry, ExtremeTransformsAreDrawnOrLeftOutWithoutSpoilingTheFrame) {
    struct Case {
        const char* name;
        CGAffineTransform transform;
        Pixel at_centre, at_corner;
    };
    const Case cases[] = {
        {"a scale of 1e50 covers the screen, rounded corners far away", CGAffineTransformMakeScale(1e50, 1e50), red, red},
        {"a scale of 1e-200 leaves nothing to draw", CGAffineTransformMakeScale(1e-200, 1e-200), green, green},
        {"a scale of 1e200 overflows the matrix and is left out", CGAffineTransformMakeScale(1e200, 1e200), green, green},
        {"a rotated scale of 1e12 covers the screen",
         CGAffineTransformScale(CGAffineTransformMakeRotation(0.3), 1e12, 1e12), red, red},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Behind, a green backing; in front, after the transformed view, a blue
        // square that shows the context still draws.
        Ref<> backing = filled(CGRectMake(0, 0, side, side), color(0, 1, 0));
        Ref<> view = filled(CGRectMake(95, 95, 10, 10), color(1, 0, 0), 2);
        send(view, "setTransform:"_sel, c.transform);
        Ref<> label = make_view("UILabel", CGRectMake(90, 90, 20, 20));
        send(label, "setText:"_sel, ns::string("Big text").get());
        send(label, "setTransform:"_sel, c.transform);
        add(window, label);
        Ref<> marker = filled(CGRectMake(180, 180, 10, 10), color(0, 0, 1));
        const Frame frame = draw();
        EXPECT_TRUE(near(at(frame, 120, 120), c.at_centre, 8));
        EXPECT_TRUE(near(at(frame, 1, 1), c.at_corner, 8));
        EXPECT_TRUE(near(at(frame, 185, 185), blue)) << "drawing went on after it";
        for (id v : {backing.get(), view.get(), label.get(), marker.get()}) send(v, "removeFromSuperview"_sel);
    }
}

TEST_F(HugeGeometry, TextFarDownAnEnormousLabelIsNotLaidOnTheSurface) {
    Ref<> label = make_view("UILabel", CGRectMake(0, 0, side, 1e100));
    send(label, "setText:"_sel, ns::string("Centred 5e99 points down").get());
    add(window, label);
    EXPECT_EQ(inked_pixels(draw(), CGRectMake(0, 0, side, side), 0), 0) << "nothing wraps round to the top";
    Ref<> border = filled(CGRectMake(0, 0, side, side), color(0, 0, 0, 0));
    set_border(border, 1e100, color(0, 0, 1));
    const Frame frame = draw();
    EXPECT_TRUE(near(at(frame, 100, 100), blue)) << "a border 1e100 wide fills the view it lines";
}

}  // namespace
