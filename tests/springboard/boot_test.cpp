// The boot: configuration checks, the order of its steps, the loader's libraries and
// the launch message on the main queue.

#include <fstream>

#include "UIKit/uikit_control.h"
#include "springboard_test_support.h"

using namespace springboard_test;

namespace {

// One record for each call of record_probe_load. The flags pass unchanged from the loaded library
// through that function into g_probe_loads, where the loader test reads them once the boot has
// returned.
struct ProbeLoad {
    bool springboard_registered;
    bool scene_manager_registered;
};
// Nothing clears this list, so the loader test's count of one holds only if no earlier test in the
// process loaded the probe. A process takes a single successful boot, so tests that boot need a
// process each anyway.
std::vector<ProbeLoad> g_probe_loads;

}  // namespace

// It stands between the two unnamed namespaces because inside one it would have internal linkage.
// C linkage keeps the symbol name unmangled, and default visibility lets it be exported even in a
// build that hides symbols.
extern "C" __attribute__((visibility("default"))) void record_probe_load(bool springboard, bool scene_manager) {
    g_probe_loads.push_back({springboard, scene_manager});
}

namespace {

// The same probe binary is installed twice and only the filters differ: Probe names the home
// screen's bundle, Other names another executable. Exactly one of them may load, so any difference
// in outcome comes from the filter.
TEST(Boot, TheLoaderLoadsTheDevicesLibrariesAfterTheClasses) {
    DeviceRoot root;
    fs::copy_file(SPRINGBOARD_PROBE, root.dynamic_libraries() / "Probe.dylib");
    // The unnamed stream is destroyed at the end of this statement, which flushes and closes the
    // plist. A named stream could still hold the text in its buffer when the boot reads the file.
    std::ofstream(root.dynamic_libraries() / "Probe.plist")
        << R"(<?xml version="1.0" encoding="UTF-8"?><plist version="1.0"><dict><key>Filter</key><dict>)"
           R"(<key>Bundles</key><array><string>com.apple.springboard</string></array></dict></dict></plist>)";
    fs::copy_file(SPRINGBOARD_PROBE, root.dynamic_libraries() / "Other.dylib");
    std::ofstream(root.dynamic_libraries() / "Other.plist")
        << R"(<?xml version="1.0" encoding="UTF-8"?><plist version="1.0"><dict><key>Filter</key><dict>)"
           R"(<key>Executables</key><array><string>MobileSafari</string></array></dict></dict></plist>)";

    springboard::BootReport report = boot_and_launch(device_config({15, 0, 0}, 0, root));
    // The report gives paths as the device sees them, starting at /Library, although the files lie
    // under the test's own root directory.
    EXPECT_EQ(report.loader.loaded, std::vector<std::string>{"/Library/MobileSubstrate/DynamicLibraries/Probe.dylib"});
    EXPECT_EQ(report.loader.filtered_out,
              std::vector<std::string>{"/Library/MobileSubstrate/DynamicLibraries/Other.dylib"});
    // An ASSERT, because the next two lines index the first record and must not run on an empty
    // list.
    ASSERT_EQ(g_probe_loads.size(), 1u);
    EXPECT_TRUE(g_probe_loads[0].springboard_registered);
    EXPECT_TRUE(g_probe_loads[0].scene_manager_registered);
}

// Calls boot itself instead of boot_and_launch, so the state between the boot's return and the
// first turn of the main queue can be checked.
TEST(Boot, RunningAppsHaveScenesBeforeTheLaunchMessage) {
    DeviceRoot root;
    std::vector<springboard::AppConfig> apps = three_apps();
    apps[2].running_at_boot = true;
    std::optional<springboard::BootReport> report = springboard::boot(device_config({13, 7, 0}, 0, root, apps));
    ASSERT_TRUE(report);
    EXPECT_TRUE(report->loader.loaded.empty());
    // Maps was set running above and mail runs already in the standard list. Notes does not run,
    // so it has no key here, though it still gets one of the three icons later.
    EXPECT_EQ(table_keys(), (std::vector<std::string>{default_id("com.example.mail"), default_id("com.example.maps")}));
    EXPECT_FALSE(springboard::home_screen_window()) << "the launch message waits on the main queue";
    EXPECT_TRUE(dispatch_control::has_pending_blocks());

    dispatch_control::run_due();
    UIWindow* home = springboard::home_screen_window();
    ASSERT_TRUE(home);
    const uikit_control::ViewInfo info = uikit_control::view_info(home);
    EXPECT_EQ(info.window_level, 0);
    EXPECT_FALSE(info.hidden);
    EXPECT_TRUE(info.background_color) << "the wallpaper";
    EXPECT_EQ(springboard::icons().size(), 3u);
    EXPECT_EQ(uikit_control::visible_windows(), std::vector<UIWindow*>{home});
}

TEST(Boot, TheLaunchMessageRunsTheReplacementOnce) {
    DeviceRoot root;
    ASSERT_TRUE(springboard::boot(device_config({14, 8, 0}, 1, root)));
    // A library loaded at boot would hook it now, before the main queue runs.
    static int launches = 0;
    // Static, like the counter, because a lambda that captures nothing is the only kind that
    // converts to a function pointer, and such a lambda can still reach statics.
    static void (*previous)(id, SEL, id) = nullptr;
    Method method = class_getInstanceMethod(cls("SpringBoard"), "applicationDidFinishLaunching:"_sel);
    // Read before the replacement goes in. Read afterwards, it would be the replacement itself,
    // which would then call itself without end.
    previous = reinterpret_cast<void (*)(id, SEL, id)>(method_getImplementation(method));
    method_setImplementation(method, reinterpret_cast<IMP>(+[](id self, SEL sel, id application) {
                                 ++launches;
                                 EXPECT_EQ(application, self);
                                 previous(self, sel, application);
                             }));
    // Running until idle, not just one turn, gives a second launch message the chance to arrive
    // and push the count past one.
    dispatch_control::run_until_idle(10 * 1000 * ms);
    EXPECT_EQ(launches, 1);
    EXPECT_TRUE(springboard::home_screen_window());
    const CGRect bounds = uikit_control::screen_bounds();
    EXPECT_EQ(bounds.size.width, 820);
    EXPECT_EQ(bounds.size.height, 1180);
}

// All cases share one process, which works only because a refused boot does not count as the
// process's one boot.
TEST(Boot, UnsoundConfigurationsAreRefusedAndChangeNothing) {
    DeviceRoot root;
    struct Case {
        const char* name;
        std::function<void(springboard::DeviceConfig&)> spoil;
    };
    // Each row breaks one rule of an otherwise sound configuration. For example, the byte \xff
    // never occurs in valid UTF-8, the second app takes the first one's identifier to make a
    // duplicate, and orientation 5 lies just past UIKit's 1 to 4.
    const std::vector<Case> cases = {
        {"idiom", [](auto& c) { c.idiom = 2; }},
        {"screen", [](auto& c) { c.screen_size = CGSizeMake(0, 844); }},
        {"root", [](auto& c) { c.root += "/missing"; }},
        {"absent class", [](auto& c) { c.absent_classes = {"SBNoSuchClass"}; }},
        {"empty bundle", [](auto& c) { c.apps[0].bundle_identifier = ""; }},
        {"repeated bundle", [](auto& c) { c.apps[1].bundle_identifier = c.apps[0].bundle_identifier; }},
        {"bad name", [](auto& c) { c.apps[0].display_name = "\xff"; }},
        {"frame", [](auto& c) { c.apps[0].scene_frame = CGRectMake(0, 0, 100, -1); }},
        {"orientation", [](auto& c) { c.apps[0].interface_orientation = 5; }},
    };
    for (const Case& c : cases) {
        // Built anew for each case, so that one case's damage can't be the reason the next is
        // refused.
        springboard::DeviceConfig config = device_config({15, 0, 0}, 0, root);
        c.spoil(config);
        std::string error;
        EXPECT_FALSE(springboard::boot(config, &error)) << c.name;
        EXPECT_FALSE(error.empty()) << c.name;
        EXPECT_FALSE(springboard::booted()) << c.name;
        EXPECT_FALSE(cls("SpringBoard")) << c.name << ": nothing registered";
    }
    // The same configuration, unspoiled, boots after nine refusals, which shows that each refusal
    // came from its spoiled value and left nothing behind.
    EXPECT_TRUE(springboard::boot(device_config({15, 0, 0}, 0, root)));
    EXPECT_TRUE(springboard::booted());
}

// EXPECT_DEATH runs its statement in a child process and matches the text against what that child
// writes to stderr, so the test's own process survives the second boot.
TEST(BootDeathTest, ASecondBootStops) {
    DeviceRoot root;
    ASSERT_TRUE(springboard::boot(device_config({15, 0, 0}, 0, root)));
    EXPECT_DEATH(springboard::boot(device_config({15, 0, 0}, 0, root)), "boots once per process");
}

// Must run in a process that has not booted. turn_device returns nothing to check, so for it the
// test only shows that the call comes back.
TEST(Boot, HostCallsBeforeTheBootDoNothing) {
    EXPECT_FALSE(springboard::launch_app("com.example.mail", true));
    EXPECT_FALSE(springboard::open_switcher());
    EXPECT_FALSE(springboard::add_scene("com.example.mail", "sceneID:x"));
    springboard::turn_device(3);
    EXPECT_TRUE(springboard::scenes().empty());
    EXPECT_TRUE(springboard::icons().empty());
}

TEST(Boot, TheStatusBarFollowsTheDevice) {
    DeviceRoot root;
    boot_and_launch(device_config({15, 0, 0}, 0, root));
    id application = send<id>(as_id(cls("UIApplication")), "sharedApplication"_sel);
    struct Turn {
        long device;
        long status_bar;
    };
    // Upside down, face up and face down leave a phone's status bar where it was.
    for (Turn turn : {Turn{3, 3}, Turn{5, 3}, Turn{2, 3}, Turn{4, 4}, Turn{1, 1}, Turn{6, 1}}) {
        // The turns build on each other: 3 sets the bar to 3, 5 and 2 leave it there, 4 moves it
        // to 4, 1 to 1, and 6 leaves it at 1. Reordering the rows would change the expected
        // values.
        springboard::turn_device(turn.device);
        EXPECT_EQ(uikit_control::device_orientation(), turn.device);
        EXPECT_EQ(send<long>(application, "statusBarOrientation"_sel), turn.status_bar) << "device " << turn.device;
    }
}

}  // namespace
