// Block animations: model values change at once, presentation values follow the
// virtual clock, completions run on the main queue.

#include <vector>

#include "uikit_test_support.h"

using namespace uikit_test;

namespace {

// Sends the longest form of the message with no options set. The parameter types turn a literal
// such as 0 into a double before the message is sent.
void animate(double duration, double delay, Block<void()> animations, Block<void(BOOL)> completion) {
    send(cls("UIView"), "animateWithDuration:delay:options:animations:completion:"_sel, duration, delay, 0ul,
         animations, completion);
}

// An unchecked cast, so the object handed in has to be a view.
UIView* as_view(id view) { return static_cast<UIView*>(view); }

// The view is placed in a window because that matters to the outcome: a view that leaves its
// window has its animations stopped.
class Animation : public ::testing::Test {
protected:
    void SetUp() override {
        window = make_window(CGRectMake(0, 0, 390, 844));
        view = make_view(CGRectMake(0, 0, 100, 100));
        add(window, view);
    }
    Ref<> window, view;
    std::vector<int> completions;  // 1 finished, 0 not
    // The block refers to the fixture and not to a copy of the list, so completions that run later
    // in the case still land in the member the test reads.
    Block<void(BOOL)> record() {
        return [this](BOOL finished) { completions.push_back(finished ? 1 : 0); };
    }
};

TEST_F(Animation, ModelAtOncePresentationOnTheClockCompletionAfterTheDuration) {
    // Taken before the animation starts, so that presentation() can be asked about a given moment
    // without moving the clock.
    const dispatch_time_t start = dispatch_control::now();
    animate(0.2, 0, [this] { send(view, "setFrame:"_sel, CGRectMake(100, 200, 300, 400)); }, record());
    EXPECT_TRUE(rect_near(frame_of(view), CGRectMake(100, 200, 300, 400))) << "the model changes at once";
    EXPECT_TRUE(rect_near(uikit_control::presentation(as_view(view)).frame, CGRectMake(0, 0, 100, 100)));
    // Halfway through 200 ms each value is halfway too: x from 0 to 100 gives 50, y from 0 to 200
    // gives 100, the width from 100 to 300 gives 200 and the height from 100 to 400 gives 250.
    EXPECT_TRUE(rect_near(uikit_control::presentation(as_view(view), start + 100 * ms).frame,
                          CGRectMake(50, 100, 200, 250)));
    EXPECT_EQ(uikit_control::running_animation_count(), 2u) << "centre and bounds";
    // Stopping one millisecond short and then adding it pins the completion to exactly 200 ms.
    dispatch_control::advance(199 * ms);
    EXPECT_TRUE(completions.empty());
    dispatch_control::advance(1 * ms);
    EXPECT_EQ(completions, (std::vector<int>{1}));
    EXPECT_EQ(uikit_control::running_animation_count(), 0u);
    EXPECT_TRUE(rect_near(uikit_control::presentation(as_view(view)).frame, CGRectMake(100, 200, 300, 400)));
}

TEST_F(Animation, DelayIsHonoured) {
    const dispatch_time_t start = dispatch_control::now();
    animate(0.2, 0.1, [this] { send(view, "setAlpha:"_sel, 0.0); }, record());
    // At 50 ms the 100 ms delay is still running, so the old value shows although the model is
    // already 0.
    EXPECT_DOUBLE_EQ(uikit_control::presentation(as_view(view), start + 50 * ms).alpha, 1.0);
    // 200 ms less the 100 ms delay leaves 100 ms of a 200 ms animation, so alpha is halfway from 1
    // to 0.
    EXPECT_DOUBLE_EQ(uikit_control::presentation(as_view(view), start + 200 * ms).alpha, 0.5);
    // The completion is due after delay and duration together, 300 ms, and is tested on both sides
    // of that moment.
    dispatch_control::advance(299 * ms);
    EXPECT_TRUE(completions.empty());
    dispatch_control::advance(1 * ms);
    EXPECT_EQ(completions, (std::vector<int>{1}));
}

TEST_F(Animation, LeavingTheWindowCompletesAtTheNextTurnWithNo) {
    animate(0.2, 0, [this] { send(view, "setCenter:"_sel, CGPointMake(300, 300)); }, record());
    dispatch_control::advance(50 * ms);
    send(view, "removeFromSuperview"_sel);
    EXPECT_TRUE(completions.empty()) << "not within the call";
    // Runs what is already due without moving the clock, so the completion arrives at 50 ms and
    // does not wait for the planned end.
    dispatch_control::run_due();
    EXPECT_EQ(completions, (std::vector<int>{0}));
    // Goes well past the original end at 200 ms, where a completion still scheduled for that time
    // would show up as a second entry.
    dispatch_control::advance(500 * ms);
    EXPECT_EQ(completions, (std::vector<int>{0})) << "once only";
}

TEST_F(Animation, AGroupWithOneStoppedAnimationEndsOnTimeWithNo) {
    Ref<> other = make_view(CGRectMake(0, 0, 10, 10));
    add(window, other);
    // Both changes belong to one block and share one completion. Stopping one of them settles the
    // answer as not finished, but the completion still waits for the other to run its course.
    animate(0.2, 0, [&] {
        send(view, "setAlpha:"_sel, 0.5);
        send(other, "setAlpha:"_sel, 0.5);
    }, record());
    send(other, "removeFromSuperview"_sel);
    dispatch_control::run_due();
    EXPECT_TRUE(completions.empty());
    dispatch_control::advance(200 * ms);
    EXPECT_EQ(completions, (std::vector<int>{0})) << "one of its animations was stopped";
}

TEST_F(Animation, ZeroDurationAndEmptyBlocksCompleteAtTheNextTurn) {
    animate(0, 0, [this] { send(view, "setAlpha:"_sel, 0.3); }, record());
    EXPECT_DOUBLE_EQ(uikit_control::presentation(as_view(view)).alpha, 0.3) << "nothing to animate";
    // An empty block has nothing to wait for, so its five seconds do not delay the completion.
    animate(5, 0, [] {}, record());
    EXPECT_TRUE(completions.empty());
    dispatch_control::run_due();
    EXPECT_EQ(completions, (std::vector<int>{1, 1}));
}

TEST_F(Animation, NestedBlocksInheritTheOuterAnimation) {
    const dispatch_time_t start = dispatch_control::now();
    std::vector<std::string> order;
    animate(0.4, 0, [&] {
        send(view, "setAlpha:"_sel, 0.0);
        // The inner duration and delay are ignored in favour of the outer 0.4 s. With its own
        // timing the centre would still be waiting at x = 50 after 200 ms; inheriting, it is
        // halfway from 50 to 250, at 150.
        animate(5.0, 1.0, [&] { send(view, "setCenter:"_sel, CGPointMake(250, 50)); },
                [&](BOOL finished) { order.push_back(finished ? "inner yes" : "inner no"); });
    }, [&](BOOL finished) { order.push_back(finished ? "outer yes" : "outer no"); });
    EXPECT_TRUE(point_near(uikit_control::presentation(as_view(view), start + 200 * ms).center, CGPointMake(150, 50)));
    dispatch_control::advance(400 * ms);
    // Both end at the same moment, and the inner completion is delivered before the outer one.
    EXPECT_EQ(order, (std::vector<std::string>{"inner yes", "outer yes"}));
}

TEST_F(Animation, ARunningPropertyIsTakenOverFromItsPresentationValue) {
    const dispatch_time_t start = dispatch_control::now();
    animate(1.0, 0, [this] { send(view, "setAlpha:"_sel, 0.0); }, record());
    dispatch_control::advance(500 * ms);
    // The model is already 0 here, but the screen shows 0.5. The new animation starts from the
    // shown value, so there is no visible jump.
    animate(1.0, 0, [this] { send(view, "setAlpha:"_sel, 1.0); }, record());
    EXPECT_DOUBLE_EQ(uikit_control::presentation(as_view(view)).alpha, 0.5);
    // This moment is 500 ms into the second animation: halfway from 0.5 to 1 is 0.75. Starting
    // from the model value 0 would give 0.5.
    EXPECT_DOUBLE_EQ(uikit_control::presentation(as_view(view), start + 1000 * ms).alpha, 0.75);
    dispatch_control::advance(500 * ms);
    // Being taken over is not the same as being stopped, so the first completion reports finished.
    EXPECT_EQ(completions, (std::vector<int>{1})) << "the first block still ends on time";
    dispatch_control::advance(500 * ms);
    EXPECT_EQ(completions, (std::vector<int>{1, 1}));
}

TEST_F(Animation, TransformsTurnAndLayerPropertiesBlend) {
    const dispatch_time_t start = dispatch_control::now();
    id layer = send<id>(view, "layer"_sel);
    id grey = send<id>(send<id>(cls("UIColor"), "grayColor"_sel), "CGColor"_sel);
    animate(1.0, 0, [&] {
        send(view, "setTransform:"_sel, CGAffineTransformMakeRotation(M_PI / 2));
        send(layer, "setBorderWidth:"_sel, 2.0);
        send(layer, "setCornerRadius:"_sel, 10.0);
        send(layer, "setBorderColor:"_sel, grey);
        send(view, "setBackgroundColor:"_sel, send<id>(cls("UIColor"), "whiteColor"_sel));
    }, nullptr);
    const uikit_control::Presentation half = uikit_control::presentation(as_view(view), start + 500 * ms);
    // The halfway transform is a true turn by 45 degrees, with a of about 0.707. Blending the
    // matrix entries of the start and the end would give 0.5 and shrink the view on the way.
    const CGAffineTransform quarter = CGAffineTransformMakeRotation(M_PI / 4);
    EXPECT_NEAR(half.transform.a, quarter.a, 1e-12);
    EXPECT_NEAR(half.transform.b, quarter.b, 1e-12);
    EXPECT_NEAR(half.transform.c, quarter.c, 1e-12);
    EXPECT_NEAR(half.transform.d, quarter.d, 1e-12);
    EXPECT_DOUBLE_EQ(half.border_width, 1.0);
    EXPECT_DOUBLE_EQ(half.corner_radius, 5.0);
    // Starting from no colour fades the alpha in while the colour components keep their final
    // values: grey stays 0.5 and white stays 1, both at half alpha.
    EXPECT_EQ(half.border_color, (uikit_control::Rgba{0.5, 0.5, 0.5, 0.5})) << "from no colour";
    EXPECT_EQ(half.background_color, (uikit_control::Rgba{1, 1, 1, 0.5}));
    // A view that is not animated shows its model.
    Ref<> still = make_view(CGRectMake(1, 2, 3, 4));
    EXPECT_TRUE(rect_near(uikit_control::presentation(as_view(still)).frame, CGRectMake(1, 2, 3, 4)));
}

TEST_F(Animation, ChangesOutsideTheBlockAreNotAnimated) {
    // The empty block is over when the call returns, even though its duration is one second, so
    // the change on the next line is outside it.
    animate(1.0, 0, [] {}, nullptr);
    send(view, "setAlpha:"_sel, 0.2);
    send(cls("UIView"), "animateWithDuration:animations:"_sel, 1.0, Block<void()>([this] {
        // Switches animation off inside a running block. The change applies at once, which the
        // zero running animations and the presented 0.4 confirm.
        send(cls("UIView"), "performWithoutAnimation:"_sel, Block<void()>([this] { send(view, "setAlpha:"_sel, 0.4); }));
    }));
    EXPECT_EQ(uikit_control::running_animation_count(), 0u);
    EXPECT_DOUBLE_EQ(uikit_control::presentation(as_view(view)).alpha, 0.4);
}

TEST_F(Animation, ResizingInsideABlockAnimatesTheAutoresizedSubviewsToo) {
    Ref<> bar = make_view(CGRectMake(0, 0, 100, 24));
    // With this mask the bar follows its parent's width and keeps its height of 24.
    send(bar, "setAutoresizingMask:"_sel, 34ul);
    add(view, bar);
    const dispatch_time_t start = dispatch_control::now();
    animate(0.2, 0, [this] { send(view, "setFrame:"_sel, CGRectMake(0, 0, 300, 100)); }, nullptr);
    EXPECT_TRUE(rect_near(frame_of(bar), CGRectMake(0, 0, 300, 24)));
    // The parent grows from 100 to 300, so halfway the bar is 200 wide. Its resize happens inside
    // the block and therefore follows the same timing as the parent's.
    EXPECT_TRUE(rect_near(uikit_control::presentation(as_view(bar), start + 100 * ms).frame, CGRectMake(0, 0, 200, 24)));
}

// The process is expected to end with a message matching the given text. The death test runs the
// statement in a child process, so the other cases go on, and it needs no window because the
// options alone trigger the stop.
TEST(AnimationDeathTest, RepeatingAnimationsAreNotModelled) {
    EXPECT_DEATH(send(cls("UIView"), "animateWithDuration:delay:options:animations:completion:"_sel, 1.0, 0.0,
                      UIViewAnimationOptionRepeat, Block<void()>([] {}), Block<void(BOOL)>()),
                 "repeat or autoreverse");
}

}  // namespace
