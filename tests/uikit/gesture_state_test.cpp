// Each recogniser's state sequence from scripted touch sequences, one recogniser on
// one view; time moves only on the virtual clock.

#include "touch_test_support.h"

using namespace uikit_test;

namespace {

// One scripted gesture: the name appears in the trace when a check fails, and expected is the
// complete log, so an extra action fails the case just as a missing one does.
struct Case {
    const char* name;
    std::vector<Step> steps;
    Log expected;
};

// Runs tables of cases on one recogniser and checks after each that it has come to rest.
class OneRecognizer : public ::testing::Test {
protected:
    // The view lies at (0, 0, 200, 200) of a window covering (0, 0, 300, 300).
    id attach(const char* class_name, const char* tag) {
        // Each call replaces the window and the view, so a case cannot inherit touches, timers or
        // settings from the one before it.
        window = make_window(CGRectMake(0, 0, 300, 300));
        view = make_view(CGRectMake(0, 0, 200, 200));
        add(window, view);
        return add_recognizer(view, class_name, tag);
    }
    // For each case it attaches a fresh recogniser, applies the settings, plays the steps and
    // compares the log. configure is a plain function pointer, so the lambdas passed to it cannot
    // capture.
    void run_cases(const char* class_name, const char* tag, const std::vector<Case>& cases,
                   void (*configure)(id) = nullptr) {
        for (const Case& c : cases) {
            SCOPED_TRACE(c.name);
            id recognizer = attach(class_name, tag);
            if (configure) configure(recognizer);
            // Drops anything logged during the set-up, so the comparison covers the steps alone.
            take_log();
            // The recogniser is passed along so that expect_state steps can read its state in the
            // middle of the script.
            play(c.steps, recognizer);
            EXPECT_EQ(take_log(), c.expected);
            // One second outlasts the 300 ms tap gap and the 500 ms press, so a timer left running
            // after the lift would fire here and be caught.
            wait_ms(1000);
            EXPECT_EQ(take_log(), Log{}) << "nothing more once the finger is up";
            EXPECT_EQ(state_of(recognizer), UIGestureRecognizerStatePossible) << "reset after the gesture";
            EXPECT_FALSE(uikit_control::touch_is_down());
        }
    }
    Ref<> window, view;
};

TEST_F(OneRecognizer, LongPress) {
    // The limits are 500 ms and 10 points. A move to (56, 58) is exactly 10 points (6 and 8) and
    // is allowed; (58, 58) is about 11.3 and fails. The movement limit applies only before the
    // press begins: afterwards (150, 150) is just another change. A cancelled touch gives state 4
    // to a begun press and nothing to one still waiting.
    run_cases("UILongPressGestureRecognizer", "press",
              {
                  {"held, moved and released",
                   {down(50, 50), wait(499), expect_state(0), wait(1), expect_state(1), move(55, 50), move(150, 150),
                    expect_state(2), up()},
                   {"press:1", "press:2", "press:2", "press:3"}},
                  {"begins on the timer alone, ends on the lift",
                   {down(50, 50), wait(2000), up()},
                   {"press:1", "press:3"}},
                  {"released early fails", {down(50, 50), wait(499), up()}, {}},
                  {"moving 10 points is allowed",
                   {down(50, 50), move(56, 58), wait(500), up()},
                   {"press:1", "press:3"}},
                  {"moving too far fails",
                   {down(50, 50), move(58, 58), expect_state(5), wait(600), up()},
                   {}},
                  {"moving back does not undo the failure",
                   {down(50, 50), move(61, 50), move(50, 50), wait(600), up()},
                   {}},
                  {"a cancelled touch cancels a begun press",
                   {down(50, 50), wait(500), cancel()},
                   {"press:1", "press:4"}},
                  {"a cancelled touch fails a waiting press", {down(50, 50), wait(100), cancel(), wait(600)}, {}},
              });
}

TEST_F(OneRecognizer, LongPressSettings) {
    // The move of 20 points would fail the default limit of 10 but is within 25, and 999 ms
    // followed by 1 ms hits the new duration exactly.
    run_cases("UILongPressGestureRecognizer", "press",
              {
                  {"a longer duration and movement",
                   {down(50, 50), move(70, 50), wait(999), expect_state(0), wait(1), up()},
                   {"press:1", "press:3"}},
              },
              [](id r) {
                  send(r, "setMinimumPressDuration:"_sel, 1.0);
                  send(r, "setAllowableMovement:"_sel, 25.0);
              });
    // With no duration to wait for, the press begins on the touch itself, so a down and an up with
    // no time between them already give both actions.
    run_cases("UILongPressGestureRecognizer", "press", {{"zero duration begins at once", {down(50, 50), up()}, {"press:1", "press:3"}}},
              [](id r) { send(r, "setMinimumPressDuration:"_sel, 0.0); });
    // The script has one finger, so a press that needs two must stay silent even after 600 ms.
    run_cases("UILongPressGestureRecognizer", "press", {{"two fingers never come", {down(50, 50), wait(600), up()}, {}}},
              [](id r) { send(r, "setNumberOfTouchesRequired:"_sel, 2ul); });
}

TEST_F(OneRecognizer, Pan) {
    // A pan begins at 10 points measured in a straight line from where the finger went down: 8
    // across and 7 down make about 10.6. Steps of 4 points reach 8 and then 12, so it begins on
    // the third move and logs no change. Once begun, each move counts as a change, even the second
    // one to (62, 50), which goes nowhere.
    run_cases("UIPanGestureRecognizer", "pan",
              {
                  {"9 points: nothing", {down(50, 50), move(59, 50), expect_state(0), up()}, {}},
                  {"11 points: began, then changed per move",
                   {down(50, 50), move(61, 50), expect_state(1), move(62, 50), move(62, 50), up()},
                   {"pan:1", "pan:2", "pan:2", "pan:3"}},
                  {"the distance is straight-line", {down(50, 50), move(58, 57), up()}, {"pan:1", "pan:3"}},
                  {"exactly 10 points begins", {down(50, 50), move(50, 40), up()}, {"pan:1", "pan:3"}},
                  {"small steps add up from where the finger went down",
                   {down(50, 50), move(54, 50), move(58, 50), move(62, 50), up()},
                   {"pan:1", "pan:3"}},
                  {"outside the view it goes on", {down(50, 50), move(280, 280), up()}, {"pan:1", "pan:3"}},
                  {"a cancelled touch cancels", {down(50, 50), move(80, 50), cancel()}, {"pan:1", "pan:4"}},
                  {"time alone does nothing", {down(50, 50), wait(3000), up()}, {}},
              });
    // 40 points is far enough, so only the missing second finger keeps the pan from beginning.
    run_cases("UIPanGestureRecognizer", "pan", {{"two fingers at least: never", {down(50, 50), move(90, 50), up()}, {}}},
              [](id r) { send(r, "setMinimumNumberOfTouches:"_sel, 2ul); });
}

TEST_F(OneRecognizer, Tap) {
    // A move to (57, 57) is about 9.9 points and passes, while 11 points fails and moving back
    // does not help. The hold limit is reached at exactly 500 ms, where the state is already
    // failed before the lift.
    run_cases("UITapGestureRecognizer", "tap",
              {
                  {"a tap", {down(50, 50), expect_state(0), up()}, {"tap:3"}},
                  {"a tap that wanders less than 10 points", {down(50, 50), move(57, 57), up()}, {"tap:3"}},
                  {"moved too far", {down(50, 50), move(61, 50), expect_state(5), move(50, 50), up()}, {}},
                  {"held 0.49 s", {down(50, 50), wait(490), up()}, {"tap:3"}},
                  {"held 0.5 s", {down(50, 50), wait(500), expect_state(5), up()}, {}},
                  {"cancelled", {down(50, 50), cancel()}, {}},
              });
}

TEST_F(OneRecognizer, DoubleTap) {
    auto two_taps = [](id r) { send(r, "setNumberOfTapsRequired:"_sel, 2ul); };
    // The second touch must come less than 300 ms after the first lift: 290 succeeds and 300
    // fails. After a gap of 400 ms the first tap is forgotten and the late one counts as the first
    // of a new pair, which the third tap completes 100 ms later. A second tap 46 points away does
    // not count, and it has to meet the same movement and hold limits as a single tap.
    run_cases("UITapGestureRecognizer", "double",
              {
                  {"second tap in time",
                   {down(50, 50), up(), expect_state(0), wait(290), down(52, 50), up()},
                   {"double:3"}},
                  {"second tap too late",
                   {down(50, 50), up(), wait(299), expect_state(0), wait(1), down(50, 50), up()},
                   {}},
                  {"a late tap starts a new double tap",
                   {down(50, 50), up(), wait(400), down(50, 50), up(), wait(100), down(50, 50), up()},
                   {"double:3"}},
                  {"second tap too far from the first", {down(50, 50), up(), wait(100), down(96, 50), up()}, {}},
                  {"second tap moved too far",
                   {down(50, 50), up(), wait(100), down(50, 50), move(50, 61), up()},
                   {}},
                  {"second tap held too long", {down(50, 50), up(), wait(100), down(50, 50), wait(500), up()}, {}},
                  {"one tap only", {down(50, 50), up()}, {}},
              },
              two_taps);
    // The two gaps add up to 500 ms, so the 300 ms limit applies to each gap and not to the whole
    // gesture.
    run_cases("UITapGestureRecognizer", "triple",
              {{"three taps", {down(50, 50), up(), wait(250), down(50, 50), up(), wait(250), down(50, 50), up()}, {"triple:3"}}},
              [](id r) { send(r, "setNumberOfTapsRequired:"_sel, 3ul); });
    run_cases("UITapGestureRecognizer", "tap", {{"two fingers never come", {down(50, 50), up()}, {}}},
              [](id r) { send(r, "setNumberOfTouchesRequired:"_sel, 2ul); });
}

TEST_F(OneRecognizer, DefaultsAsThePlatformHasThem) {
    // Attaches the recogniser without playing any touch, so the values read are those it has
    // straight after creation.
    id tap = attach("UITapGestureRecognizer", "tap");
    EXPECT_EQ(send<unsigned long>(tap, "numberOfTapsRequired"_sel), 1ul);
    EXPECT_EQ(send<unsigned long>(tap, "numberOfTouchesRequired"_sel), 1ul);
    EXPECT_TRUE(send<BOOL>(tap, "isEnabled"_sel));
    // The arbitration tests rest on this flag and on delaysTouchesEnded: one turns a view's touch
    // into a cancellation, the other holds back its end.
    EXPECT_TRUE(send<BOOL>(tap, "cancelsTouchesInView"_sel));
    EXPECT_FALSE(send<BOOL>(tap, "delaysTouchesBegan"_sel));
    EXPECT_TRUE(send<BOOL>(tap, "delaysTouchesEnded"_sel));
    EXPECT_EQ(send<id>(tap, "view"_sel), view.get());
    id press = add_recognizer(view, "UILongPressGestureRecognizer", "press");
    // In seconds, while the scripts count in milliseconds: 0.5 is the wait(500) of the cases
    // above.
    EXPECT_EQ(send<double>(press, "minimumPressDuration"_sel), 0.5);
    EXPECT_EQ(send<double>(press, "allowableMovement"_sel), 10.0);
    EXPECT_EQ(send<unsigned long>(press, "numberOfTouchesRequired"_sel), 1ul);
    id pan = add_recognizer(view, "UIPanGestureRecognizer", "pan");
    EXPECT_EQ(send<unsigned long>(pan, "minimumNumberOfTouches"_sel), 1ul);
    // The largest unsigned long, which means no upper limit on the number of fingers.
    EXPECT_EQ(send<unsigned long>(pan, "maximumNumberOfTouches"_sel), ULONG_MAX);
}

}  // namespace
