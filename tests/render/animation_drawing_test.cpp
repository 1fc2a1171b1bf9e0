// Frames taken while animations run show the in-between values at the clock's time.

#include "render_test_support.h"

using namespace render_test;

namespace {

class AnimationDrawing : public ::testing::Test {
protected:
    // The screen and window are both 200 points square and the view covers the upper half in blue,
    // so a sample outside the view's current frame finds nothing drawn.
    void SetUp() override {
        uikit_control::set_screen_size(CGSizeMake(200, 200));
        window = make_window(CGRectMake(0, 0, 200, 200));
        view = make_view(CGRectMake(0, 0, 200, 100));
        set_background(view, color(0, 0, 1));
        add(window, view);
    }
    Ref<> window, view;
};

// As a minimise does: a border while the window shrinks, taken away at the end.
TEST_F(AnimationDrawing, AShrinkingViewIsHalfWayAtHalfTimeWithItsBorderOnlyWhileItRuns) {
    // The colour is set while the width is 0, so any red seen later comes from the animated width
    // alone.
    set_border(view, 0, color(1, 0, 0));
    EXPECT_TRUE(near(at(draw(), 1, 50), blue)) << "no border before";
    id v = view.get();
    animate(
        0.2,
        [v] {
            send(layer_of(v), "setBorderWidth:"_sel, 4.0);
            send(v, "setFrame:"_sel, CGRectMake(0, 0, 100, 24));
        },
        [v](BOOL) { send(layer_of(v), "setBorderWidth:"_sel, 0.0); });

    // Half of 0.2 s: the width is (200 + 100) / 2 = 150, the height (100 + 24) / 2 = 62 and the
    // border 4 / 2 = 2. The samples lie just inside and just outside these edges.
    dispatch_control::advance(100 * ms);
    Frame frame = draw();
    EXPECT_TRUE(near(at(frame, 145, 30), blue)) << "150 x 62 half-way";
    EXPECT_TRUE(near(at(frame, 155, 30), transparent));
    EXPECT_TRUE(near(at(frame, 50, 65), transparent));
    EXPECT_TRUE(near(at(frame, 0.5, 30), red)) << "the border is 2 points wide half-way";
    EXPECT_TRUE(near(at(frame, 3, 30), blue));

    // This reaches the end of the animation, and the completion block runs within the same
    // advance, before the next frame is drawn.
    dispatch_control::advance(100 * ms);
    frame = draw();
    EXPECT_EQ(uikit_control::running_animation_count(), 0u);
    EXPECT_TRUE(near(at(frame, 95, 20), blue));
    EXPECT_TRUE(near(at(frame, 105, 20), transparent));
    EXPECT_TRUE(near(at(frame, 0.5, 12), blue)) << "the completion took the border away";
}

TEST_F(AnimationDrawing, AnExplicitTimeIsDrawnInsteadOfTheClock) {
    const dispatch_time_t start = dispatch_control::now();
    id v = view.get();
    animate(0.2, [v] {
        send(v, "setAlpha:"_sel, 0.0);
        set_background(v, color(1, 0, 0));
    });
    render::ScreenRenderer renderer;
    render::RenderOptions options;
    // Without a backdrop the frame keeps its own alpha, so a half-faded view can be told from one
    // blended onto black.
    options.backdrop = std::nullopt;
    options.time = start + 50 * ms;
    const std::optional<Frame> quarter = renderer.render(options);
    ASSERT_TRUE(quarter);
    // 50 of 200 ms is a quarter: red 0.25 * 255 = 64, blue and alpha 0.75 * 255 = 191. The colour
    // is not multiplied by the alpha here.
    EXPECT_TRUE(near(at(*quarter, 50, 50), Pixel{64, 0, 191, 191}, 3));
    // Past the end the final alpha of 0 holds, although the clock itself has not moved in this
    // test.
    options.time = start + 300 * ms;
    const std::optional<Frame> after = renderer.render(options);
    ASSERT_TRUE(after);
    EXPECT_TRUE(near(at(*after, 50, 50), transparent));
}

}  // namespace
