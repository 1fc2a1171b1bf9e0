/*
 * Checks the add-on's entry in the home screen icons' menus on iOS 15: which icons get it, and
 * what choosing it does. A choice launches the app suspended, then a repeating timer waits for the
 * app's scene, builds the floating window and stops; a newer choice replaces a wait still in
 * progress. Tests adjust the configuration before boot, choose through choose_entry, and let time
 * or due work run before they read the windows, because none is built within the choice itself.
 */
#include <gtest/gtest.h>

#include "Foundation/Foundation.h"
#include "booted_device.h"
#include "dispatch/dispatch_control.h"
#include "objc/message.h"
#include "objc/ref.h"
#include "springboard/device_control.h"
#include "springboard/device_readout.h"
#include "substrate/substrate.h"

using namespace objc;
using namespace objc::literals;
using namespace product_test;
using springboard::IconAnswer;

namespace {

// The two apps cover both paths of the wait: Notes runs from boot, so its scene is there at the
// first tick, while Maps has to be launched and its scene comes later. Callers change the returned
// setup before passing it to boot.
DeviceSetup quick_setup() {
    DeviceSetup setup = standard_setup({15, 0, 0});
    setup.libraries = Libraries::main_and_addon;
    setup.config.apps[0].running_at_boot = true;   // Notes
    setup.config.apps[1].running_at_boot = false;  // Maps
    return setup;
}

// Gives the first icon with this identifier, or null when there is none. Messages to a null icon
// answer nil, so a mistyped identifier shows up as an empty list of titles.
UIView* icon(const std::string& bundle) {
    for (const springboard::IconInfo& i : springboard::icons())
        if (i.bundle_identifier == bundle) return i.icon;
    return nullptr;
}

// A nil list counts as zero and gives an empty vector, the same as a list without items. Tests
// that care about the difference compare the list with nil themselves.
std::vector<std::string> titles(id items) {
    std::vector<std::string> out;
    unsigned long count = send<unsigned long>(items, "count"_sel);
    for (unsigned long i = 0; i < count; ++i)
        out.push_back(text_of(send<id>(send<id>(items, "objectAtIndex:"_sel, i), "localizedTitle"_sel)));
    return out;
}

// Chooses the add-on's entry from the icon's menu, as the home screen would.
void choose_entry(const std::string& bundle) {
    AutoreleasePool pool;
    id items = send<id>(icon(bundle), "applicationShortcutItems"_sel);
    // The add-on appends its entry at the end, so the last item is its own. The type check guards
    // against sending some other item; a failed ASSERT leaves only this helper, and the calling
    // test goes on.
    id item = send<id>(items, "lastObject"_sel);
    ASSERT_EQ(text_of(send<id>(item, "type"_sel)), "hesket.vantric2-ios14fix");
    // The message goes to the class and not to the icon, which travels along as the last argument.
    send(objc_getClass("SBIconView"), "activateShortcut:withBundleIdentifier:forIconView:"_sel, item,
         ns::string(bundle), icon(bundle));
}

std::vector<std::string> window_titles() {
    std::vector<std::string> out;
    for (id w : floating_windows()) out.push_back(text_of(send<id>(send<id>(w, "titleLabel"_sel), "text"_sel)));
    return out;
}

// As with any count from zero, the test that reads this needs it to be zero at its start.
int g_refreshes = 0;
// Receives the previous updateLayers from hook_message; the counting function forwards to it so
// that windows are still filled.
void (*g_update_layers)(id, SEL) = nullptr;
void counting_update_layers(id self, SEL sel) {
    ++g_refreshes;
    g_update_layers(self, sel);
}

}  // namespace

TEST(QuickAction, TheEntryIsAppendedToEachIconsItems) {
    DeviceSetup setup = quick_setup();
    // Three kinds of list are set up: an empty one, which ends with the entry alone, one with two
    // items, which gets it third, and no list at all, which has to stay nil.
    setup.config.apps[0].shortcut_titles = std::vector<std::string>{};
    setup.config.apps[1].shortcut_titles = std::vector<std::string>{"Search", "Directions"};
    setup.config.apps.push_back(app("com.example.none", "None"));
    setup.config.apps.back().shortcut_titles = std::nullopt;
    boot(setup);
    AutoreleasePool pool;
    EXPECT_EQ(titles(send<id>(icon("com.example.notes"), "applicationShortcutItems"_sel)),
              (std::vector<std::string>{"Vantric2"}));
    id items = send<id>(icon("com.example.maps"), "applicationShortcutItems"_sel);
    EXPECT_EQ(titles(items), (std::vector<std::string>{"Search", "Directions", "Vantric2"}));
    // Beyond its title, the entry must carry the identifier of the icon it was made for, since
    // that says which app to launch.
    id ours = send<id>(items, "lastObject"_sel);
    EXPECT_EQ(text_of(send<id>(ours, "bundleIdentifierToLaunch"_sel)), "com.example.maps");
    EXPECT_EQ(send<id>(icon("com.example.none"), "applicationShortcutItems"_sel), nil) << "no list stays no list";
}

// A device without the item class: nothing to add, and the icon's own list comes
// back as it was (an array refuses nil, so adding it would end the home screen),
// empty here, since the home screen can make none of its own either.
TEST(QuickAction, WithoutTheItemClassTheIconsItemsStayAsTheyAre) {
    DeviceSetup setup = quick_setup();
    setup.config.absent_classes.insert("SBSApplicationShortcutItem");
    setup.config.apps[1].shortcut_titles = std::vector<std::string>{"Search"};
    boot(setup);
    AutoreleasePool pool;
    id items = send<id>(icon("com.example.maps"), "applicationShortcutItems"_sel);
    // Checked apart from the titles, because titles() would give an empty vector for nil too.
    ASSERT_NE(items, nil);
    EXPECT_EQ(titles(items), std::vector<std::string>{});
}

// Asks for the bundle identifier through one getter and turns to the second only when the icon
// does not implement the first. An implemented getter that answers nil settles the matter without
// an entry, and with neither getter the list is left alone. "New Item" is in all three lists, so
// the system's item survives each case.
TEST(QuickAction, TheBundleGetterIsChosenByWhatTheIconAnswers) {
    DeviceSetup setup = quick_setup();
    setup.config.apps[0].application_bundle_identifier = IconAnswer::nil;  // answers nil: no entry, no retry
    setup.config.apps[1].application_bundle_identifier = IconAnswer::absent;  // the other getter is used
    setup.config.apps.push_back(app("com.example.bare", "Bare"));
    setup.config.apps.back().application_bundle_identifier = IconAnswer::absent;
    setup.config.apps.back().bundle_identifier_for_shortcuts = IconAnswer::absent;
    boot(setup);
    AutoreleasePool pool;
    EXPECT_EQ(titles(send<id>(icon("com.example.notes"), "applicationShortcutItems"_sel)),
              (std::vector<std::string>{"New Item"}));
    EXPECT_EQ(titles(send<id>(icon("com.example.maps"), "applicationShortcutItems"_sel)),
              (std::vector<std::string>{"New Item", "Vantric2"}));
    EXPECT_EQ(titles(send<id>(icon("com.example.bare"), "applicationShortcutItems"_sel)),
              (std::vector<std::string>{"New Item"}));
}

TEST(QuickAction, OtherItemsGoToTheSystemUnchanged) {
    boot(quick_setup());
    AutoreleasePool pool;
    // The first item is the system's, as the add-on's comes last. Choosing it must reach the
    // system's handler once and open no window.
    id item = send<id>(send<id>(icon("com.example.notes"), "applicationShortcutItems"_sel), "firstObject"_sel);
    send(objc_getClass("SBIconView"), "activateShortcut:withBundleIdentifier:forIconView:"_sel, item,
         ns::string("com.example.notes"), icon("com.example.notes"));
    ASSERT_EQ(springboard::performed_shortcuts().size(), 1u);
    EXPECT_EQ(springboard::performed_shortcuts()[0].title, "New Item");
    EXPECT_EQ(springboard::performed_shortcuts()[0].bundle_identifier, "com.example.notes");
    EXPECT_TRUE(floating_windows().empty());
}

TEST(QuickAction, ARunningAppsWindowIsBuiltOnTheFirstTick) {
    boot(quick_setup());
    const std::size_t home_screen_timers = dispatch_control::active_timer_count();  // the status bar's clock
    choose_entry("com.example.notes");
    ASSERT_EQ(springboard::launch_log().size(), 1u);
    EXPECT_TRUE(springboard::launch_log()[0].suspended);
    EXPECT_TRUE(floating_windows().empty()) << "not within the choice itself";
    // Runs the tick that is already due, without a wait. Notes has its scene, so this one tick
    // builds the window and ends the timer, and the timer count falls back to what it was before
    // the choice.
    dispatch_control::run_due();
    EXPECT_EQ(window_titles(), (std::vector<std::string>{"Notes"}));
    EXPECT_EQ(dispatch_control::active_timer_count(), home_screen_timers) << "the wait ended";
    // Scene changes take effect only after the scenes have had their turn, so the foreground state
    // is read after this.
    let_scenes_act();
    EXPECT_TRUE(springboard::scene("sceneID:com.example.notes-default")->foreground);
    EXPECT_FALSE(send<id>(floating_windows()[0], "contentView"_sel) == nil);
}

TEST(QuickAction, OnlyTheLatestRequestIsServed) {
    DeviceSetup setup = quick_setup();
    setup.config.apps.push_back(app("com.example.mail", "Mail", false));
    boot(setup);
    choose_entry("com.example.maps");
    advance(0.1);
    choose_entry("com.example.mail");  // before Maps' scene exists (0.5 s)
    // Two seconds is enough for the scenes of both apps to appear. Maps would have had its window
    // by then if its request were still waiting, so a single window shows that the second choice
    // replaced the first.
    advance(2);
    EXPECT_EQ(window_titles(), (std::vector<std::string>{"Mail"}));
    EXPECT_TRUE(springboard::scene("sceneID:com.example.maps-default")) << "Maps stays launched in the background";
}

TEST(QuickAction, TheSameAppTwiceGivesTwoWindowsAndEveryWindowIsRefreshed) {
    boot(quick_setup());
    substrate::hook_message(objc_getClass("FWWindowView"), "updateLayers"_sel, &counting_update_layers, &g_update_layers);
    choose_entry("com.example.notes");
    advance(0.01);
    // One window exists, so its broadcast reaches one. The second choice adds a window and
    // refreshes both, which makes 1 + 2 = 3.
    EXPECT_EQ(g_refreshes, 1);
    choose_entry("com.example.notes");
    advance(0.01);
    EXPECT_EQ(window_titles(), (std::vector<std::string>{"Notes", "Notes"}));
    EXPECT_EQ(g_refreshes, 3) << "the second window's broadcast refreshed the first as well";
}

TEST(QuickAction, AnAppWithoutASceneKeepsTheWaitTicking) {
    DeviceSetup setup = quick_setup();
    setup.config.apps[1].launch_delay_ns = 3'600'000'000'000;  // an hour
    boot(setup);
    const std::size_t home_screen_timers = dispatch_control::active_timer_count();  // the status bar's clock
    choose_entry("com.example.maps");
    // After 30 s of an hour's delay the wait still holds its one timer above the home screen's
    // own: it has not given up, and has not piled up more.
    advance(30);
    EXPECT_EQ(dispatch_control::active_timer_count(), home_screen_timers + 1);
    EXPECT_TRUE(floating_windows().empty());
}

// A launched app's scene gets its layers on its own schedule, a moment after it
// appears. When the wait's tick falls in that moment, the window is built without a
// layer, and the layers' arrival (a layer change like any other) fills it.
TEST(QuickAction, ASuspendedAppsWindowShowsItsLayerWhenTheSceneAppearsJustBeforeATick) {
    DeviceSetup setup = quick_setup();
    // The first tick comes at once and the third at 600 ms, so ticks are 300 ms apart. Those at 0
    // and 300 ms find no scene, and the one at 600 ms finds a scene only 5 ms old.
    setup.config.apps[1].launch_delay_ns = 595'000'000;  // the scene appears 5 ms before the third tick
    boot(setup);
    choose_entry("com.example.maps");
    // Leaves time for the third tick and for the layers that arrive after it.
    advance(2);
    ASSERT_EQ(window_titles(), (std::vector<std::string>{"Maps"}));
    id container = send<id>(floating_windows()[0], "contentView"_sel);
    EXPECT_EQ(send<unsigned long>(send<id>(container, "subviews"_sel), "count"_sel), 1ul) << "one host view per layer";
}
