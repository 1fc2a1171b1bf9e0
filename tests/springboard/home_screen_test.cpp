// The home screen's own views: the status bar with the clock's time, the dock's four
// icons, the apps' colours on icons and cards, the picture a card stands for, and
// the orientation and frame an app's scene starts with.

#include "UIKit/uikit_control.h"
#include "springboard_test_support.h"

using namespace springboard_test;

namespace {

// Boots a home screen for each test under its own DeviceRoot and compares what the springboard
// queries report with the views and touch targets that uikit_control finds. The tests move time
// themselves through dispatch_control, which makes clock readings and long presses exact to the
// millisecond. Expected colours pass from app_color through rgba, so icons, dock and cards are
// held to one source. The second argument of device_config, 0 for a phone and 1 for a pad, decides
// which screen the expected frames belong to.
constexpr std::uint64_t minute = 60'000 * ms;

// Alpha is fixed at 1, so a match also demands an opaque view, not just the right three channels.
uikit_control::Rgba rgba(const springboard::AppColor& c) { return {c.red, c.green, c.blue, 1}; }

bool inside(CGRect outer, CGRect inner) { return CGRectContainsRect(outer, inner); }

TEST(StatusBar, ShowsTheClocksTimeOfDayAndMovesOnEachMinute) {
    DeviceRoot root;
    boot_and_launch(device_config({15, 0, 0}, 0, root));
    std::optional<springboard::StatusBarInfo> bar = springboard::status_bar();
    ASSERT_TRUE(bar);
    EXPECT_EQ(bar->time, "9:41") << "the clock starts at one second";
    EXPECT_EQ(bar->screen_rect, CGRectMake(0, 0, 390, 44));
    // Each advance counts from the step before it. The clock goes from 1 s to 59 s, still 9:41,
    // then to 60 s and 9:42; 18 minutes more give 10:00, and 14 hours more wrap past midnight to
    // 0:00, with no leading zero.
    struct Step {
        std::uint64_t advance;
        const char* time;
    };
    // The clock stands at 1 s after the boot.
    for (Step step : {Step{58'000 * ms, "9:41"}, Step{1'000 * ms, "9:42"}, Step{minute * 18, "10:00"},
                      Step{minute * 60 * 14, "0:00"}}) {
        dispatch_control::advance(step.advance);
        // The bar is asked again after each advance, since the answer held in bar dates from
        // before the first step.
        EXPECT_EQ(springboard::status_bar()->time, step.time) << "at " << dispatch_control::now() / ms << " ms";
    }
    EXPECT_TRUE(dispatch_control::run_until_idle(10 * minute)) << "the clock's timer keeps nothing waiting";
}

TEST(StatusBar, TakesTouchesAndDoesNothingWithThem) {
    DeviceRoot root;
    boot_and_launch(device_config({15, 0, 0}, 1, root));
    const CGRect bar = springboard::status_bar()->screen_rect;
    EXPECT_EQ(bar, CGRectMake(0, 0, 820, 24)) << "a pad's bar is thinner";
    UIView* hit = uikit_control::touch_target(CGPointMake(400, 12));
    ASSERT_NE(hit, nullptr);
    // A touch that fell through the bar would land on the window itself. The two checks together
    // place the hit on a view within that window.
    EXPECT_EQ(send<id>(hit, "window"_sel), static_cast<id>(springboard::home_screen_window()));
    EXPECT_NE(static_cast<id>(hit), static_cast<id>(springboard::home_screen_window())) << "a view of the bar";
}

// The parameter is the idiom handed to device_config.
class Dock : public ::testing::TestWithParam<long> {};

TEST_P(Dock, HoldsFourIconsAlongTheBottomApartFromTheGrid) {
    DeviceRoot root;
    std::vector<springboard::AppConfig> apps;
    for (int i = 0; i < 12; ++i) apps.push_back(app("com.example.app" + std::to_string(i), "App " + std::to_string(i)));
    boot_and_launch(device_config({15, 0, 0}, GetParam(), root, apps));
    const CGRect screen = uikit_control::screen_bounds();
    const std::vector<springboard::DockIconInfo> dock = springboard::dock_icons();
    ASSERT_EQ(dock.size(), 4u);
    for (std::size_t i = 0; i < dock.size(); ++i) {
        SCOPED_TRACE(dock[i].name);
        EXPECT_TRUE(inside(screen, dock[i].screen_rect));
        // On a phone 844 points high an icon's top must lie below 734, on a pad 1180 high below
        // 1070.
        EXPECT_GT(dock[i].screen_rect.origin.y, screen.size.height - 110) << "along the bottom";
        // The first icon has no left neighbour. For the rest the comparison is strict, so
        // neighbours that merely touch fail too.
        if (i > 0) {
            EXPECT_GT(dock[i].screen_rect.origin.x, CGRectGetMaxX(dock[i - 1].screen_rect)) << "left to right";
        }
        for (const springboard::IconInfo& icon : springboard::icons())
            EXPECT_FALSE(CGRectIntersectsRect(icon.screen_rect, dock[i].screen_rect)) << icon.bundle_identifier;
        UIView* hit = uikit_control::touch_target(center_of(dock[i].screen_rect));
        EXPECT_EQ(uikit_control::view_info(hit).background_color, rgba(springboard::app_color(dock[i].identifier)))
            << "the icon takes the touch, in its app's colour";
        // Press and release are separate turns with 800 ms between them, and the finger is up
        // again before the loop reaches the next icon.
        dispatch_control::run_as_turn([&] { uikit_control::touch_down(center_of(dock[i].screen_rect)); });
        dispatch_control::advance(800 * ms);  // held long enough for any long press
        dispatch_control::run_as_turn([] { uikit_control::touch_up(); });
    }
    // Work the presses left queued gets up to a second to run, so that the empty launch log and
    // the missing menu are not just read too early.
    dispatch_control::run_until_idle(1000 * ms);
    EXPECT_TRUE(springboard::launch_log().empty()) << "the device's own apps launch nothing";
    EXPECT_FALSE(springboard::quick_action_menu_visible());
}

INSTANTIATE_TEST_SUITE_P(Idioms, Dock, ::testing::Values(0L, 1L),
                         [](const ::testing::TestParamInfo<long>& info) { return info.param ? "Pad" : "Phone"; });

TEST(AppColours, IconsAndCardsTakeTheirAppsColourAndCardsNameTheirPicture) {
    DeviceRoot root;
    std::vector<springboard::AppConfig> apps = three_apps();
    // A second running app gives the switcher a second card to compare.
    apps[1].running_at_boot = true;
    // 4 differs from the phone's default of 1, so a picture that ignored its scene's orientation
    // would fail on this card.
    apps[1].interface_orientation = 4;
    boot_and_launch(device_config({15, 0, 0}, 0, root, apps));
    for (const springboard::IconInfo& icon : springboard::icons()) {
        const uikit_control::ViewInfo view = uikit_control::view_info(icon.icon);
        ASSERT_FALSE(view.subviews.empty());
        // An icon carries its colour on its first subview, whereas a card further down carries it
        // on the card view itself.
        EXPECT_EQ(uikit_control::view_info(view.subviews[0]).background_color,
                  rgba(springboard::app_color(icon.bundle_identifier)))
            << icon.bundle_identifier;
    }
    // One constant colour for all apps would pass the comparisons in the loop; this line rules
    // that out.
    EXPECT_NE(springboard::app_color("com.example.maps"), springboard::app_color("com.example.music"));

    ASSERT_TRUE(springboard::open_switcher());
    ASSERT_EQ(springboard::switcher_cards().size(), 2u);
    for (const springboard::CardInfo& card : springboard::switcher_cards()) {
        SCOPED_TRACE(card.bundle_identifier);
        EXPECT_EQ(uikit_control::view_info(card.card).background_color, rgba(springboard::app_color(card.bundle_identifier)));
        std::optional<springboard::CardPicture> picture = springboard::card_picture(card.card);
        ASSERT_TRUE(picture);
        EXPECT_EQ(picture->bundle_identifier, card.bundle_identifier);
        const springboard::SceneInfo scene = *springboard::scene(default_id(card.bundle_identifier));
        EXPECT_EQ(picture->scene_frame, scene.frame);
        EXPECT_EQ(picture->interface_orientation, scene.interface_orientation);
    }
    // The frame changes while the switcher is open, so a picture fixed at opening would still give
    // the old one.
    ASSERT_TRUE(springboard::set_scene_frame(default_id("com.example.notes"), CGRectMake(0, 0, 300, 500)));
    for (const springboard::CardInfo& card : springboard::switcher_cards())
        if (card.bundle_identifier == "com.example.notes") {
            EXPECT_EQ(springboard::card_picture(card.card)->scene_frame, CGRectMake(0, 0, 300, 500))
                << "the picture follows the scene";
        }
    // A view that is no card and a null view both give an empty optional rather than an error.
    EXPECT_EQ(springboard::card_picture(springboard::icons()[0].icon), std::nullopt) << "no card";
    EXPECT_EQ(springboard::card_picture(nullptr), std::nullopt);
}

struct StartCase {
    const char* name;
    long idiom;
    // Empty keeps the device's own screen size; a value may be wider than tall.
    std::optional<CGSize> screen;
    // Empty means the app asks for no orientation, and the device's default applies.
    std::optional<long> configured;
    long orientation;        // the app's scene
    long other_orientation;  // a scene added for a bundle that is not installed
    // Stays upright even on a landscape screen: 1180 by 820 still gives a frame of 820 by 1180.
    CGRect frame;
};

class SceneStart : public ::testing::TestWithParam<StartCase> {};

TEST_P(SceneStart, AnAppsDefaultOrientationFollowsThePadsScreen) {
    const StartCase& c = GetParam();
    DeviceRoot root;
    std::vector<springboard::AppConfig> apps = three_apps();
    apps[0].interface_orientation = c.configured;
    springboard::DeviceConfig config = device_config({15, 0, 0}, c.idiom, root, apps);
    config.screen_size = c.screen;
    boot_and_launch(config);
    const springboard::SceneInfo scene = *springboard::scene(default_id("com.example.mail"));
    EXPECT_EQ(scene.interface_orientation, c.orientation);
    EXPECT_EQ(scene.frame, c.frame) << "the screen's portrait space";
    // This bundle has no configuration to ask for an orientation, so its scene shows the device's
    // default even where the app's scene departs from it.
    ASSERT_TRUE(springboard::add_scene("com.example.other", "other"));
    EXPECT_EQ(springboard::scene("other")->interface_orientation, c.other_orientation);
    EXPECT_EQ(springboard::scene("other")->frame, c.frame);
}

// A pad wider than tall defaults to 3, and a configured 1 overrides that for the app's scene while
// the other scene keeps 3. A phone stays at 1 even when its screen is 844 by 390.
INSTANTIATE_TEST_SUITE_P(
    Screens, SceneStart,
    ::testing::Values(StartCase{"PhonePortrait", 0, std::nullopt, std::nullopt, 1, 1, {{0, 0}, {390, 844}}},
                      StartCase{"PadPortrait", 1, std::nullopt, std::nullopt, 1, 1, {{0, 0}, {820, 1180}}},
                      StartCase{"PadLandscape", 1, CGSize{1180, 820}, std::nullopt, 3, 3, {{0, 0}, {820, 1180}}},
                      StartCase{"PadLandscapeAskedPortrait", 1, CGSize{1180, 820}, 1, 1, 3, {{0, 0}, {820, 1180}}},
                      StartCase{"PhoneLandscapeStaysPortrait", 0, CGSize{844, 390}, std::nullopt, 1, 1, {{0, 0}, {390, 844}}}),
    [](const ::testing::TestParamInfo<StartCase>& info) { return info.param.name; });

}  // namespace
