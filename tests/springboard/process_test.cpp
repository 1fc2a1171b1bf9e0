// Apps' processes: a launch's scene appears after the app's launch time on the main
// queue's clock, and an ending process takes its scenes with it.

#include "springboard_test_support.h"

using namespace springboard_test;

namespace {

// Launches and ends apps on a booted phone and watches the scene table, the process state and the
// logs. A launch marks the app as running at once, but its scene joins the table only when the
// launch time has passed on the main queue's clock, so tests step dispatch_control to either side
// of that moment. Ending a process removes its bundle's scenes and cancels one still due. The mail
// app already runs after boot, which is why its default scene is in the table from the start.
class Processes : public ::testing::Test {
protected:
    // The apps must be complete before this call, since changes to the caller's list afterwards do
    // not reach the device.
    void boot(std::vector<springboard::AppConfig> apps = three_apps()) {
        boot_and_launch(device_config({14, 8, 0}, 0, root, std::move(apps)));
    }
    id application(const char* bundle) {
        return send<id>(send<id>(as_id(cls("SBApplicationController")), "sharedInstance"_sel),
                        "applicationWithBundleIdentifier:"_sel, ns::string(bundle));
    }
    bool running(const char* bundle) { return send<BOOL>(send<id>(application(bundle), "processState"_sel), "isRunning"_sel); }

    DeviceRoot root;
};

TEST_F(Processes, TheSceneAppearsAfterTheLaunchTimeAndNotBefore) {
    boot();
    ASSERT_TRUE(springboard::launch_app("com.example.notes", true));
    EXPECT_TRUE(running("com.example.notes"));
    // 499 ms and then 1 ms more pin the default launch time to exactly 500 ms.
    dispatch_control::advance(499 * ms);
    EXPECT_FALSE(scene_for(default_id("com.example.notes")));
    dispatch_control::advance(1 * ms);
    id scene = scene_for(default_id("com.example.notes"));
    ASSERT_TRUE(scene);
    EXPECT_FALSE(springboard::scene(default_id("com.example.notes"))->foreground) << "launched suspended";
    EXPECT_EQ(table_keys(), (std::vector<std::string>{default_id("com.example.mail"), default_id("com.example.notes")}));
}

TEST_F(Processes, LaunchTimesAndForegroundFollowTheApp) {
    std::vector<springboard::AppConfig> apps = three_apps();
    // Set before boot, and unlike the default of 500 ms, so that a launch ignoring the app's own
    // time would show its scene too early.
    apps[2].launch_delay_ns = 1200 * ms;
    boot(apps);
    ASSERT_TRUE(springboard::launch_app("com.example.maps", false));
    dispatch_control::advance(1199 * ms);
    EXPECT_FALSE(scene_for(default_id("com.example.maps")));
    dispatch_control::advance(1 * ms);
    ASSERT_TRUE(scene_for(default_id("com.example.maps")));
    EXPECT_TRUE(springboard::scene(default_id("com.example.maps"))->foreground) << "a launch that is not suspended";
    EXPECT_TRUE(springboard::foreground_transitions().empty()) << "a scene's first state is no transition";
}

TEST_F(Processes, LaunchingARunningAppStartsNothingNew) {
    boot();
    ASSERT_TRUE(springboard::launch_app("com.example.mail", true));
    // Four times the default launch time, enough for a wrongly started second scene to appear.
    dispatch_control::advance(2000 * ms);
    EXPECT_EQ(table_keys(), std::vector<std::string>{default_id("com.example.mail")});
    ASSERT_EQ(springboard::launch_log().size(), 1u);
    // The request is logged even though no process was started for it.
    EXPECT_FALSE(springboard::launch_log()[0].started_process);
    EXPECT_FALSE(springboard::launch_app("com.example.none", true));
}

TEST_F(Processes, AnEndingProcessTakesItsScenesAndItsLayers) {
    boot();
    id old_state = send<id>(application("com.example.mail"), "processState"_sel);
    // Holds the state past the end of the process, when the application no longer hands it out.
    // The scene below is held for the same reason.
    Ref<> kept_state = old_state;
    Ref<> scene = scene_for(default_id("com.example.mail"));
    ASSERT_TRUE(springboard::add_scene("com.example.mail", "sceneID:com.example.mail-second"));
    // This app is not running, yet it can own a scene. It must survive the end of mail, which
    // shows that removal goes by bundle.
    ASSERT_TRUE(springboard::add_scene("com.example.notes", "sceneID:com.example.notes-extra"));

    ASSERT_TRUE(springboard::terminate_app("com.example.mail"));
    EXPECT_FALSE(send<id>(application("com.example.mail"), "processState"_sel));
    EXPECT_FALSE(send<BOOL>(kept_state, "isRunning"_sel)) << "the old process state tells the truth";
    EXPECT_EQ(table_keys(), std::vector<std::string>{"sceneID:com.example.notes-extra"});
    // The scene object outlives its place in the table through the held reference, but its layers
    // are gone.
    EXPECT_EQ(send<unsigned long>(send<id>(send<id>(scene, "layerManager"_sel), "layers"_sel), "count"_sel), 0ul);
    EXPECT_FALSE(springboard::terminate_app("com.example.mail")) << "not running any more";

    ASSERT_TRUE(springboard::launch_app("com.example.mail", true));
    dispatch_control::advance(500 * ms);
    EXPECT_EQ(table_keys(), (std::vector<std::string>{"sceneID:com.example.notes-extra", default_id("com.example.mail")}))
        << "a new scene comes last";
}

TEST_F(Processes, AProcessThatEndsBeforeItsSceneGetsNone) {
    boot();
    ASSERT_TRUE(springboard::launch_app("com.example.notes", true));
    // The first run's scene is due at 500 ms. It ends at 200 ms and the second run starts at once,
    // due at 700 ms. The check at 500 ms would catch a leftover timer from the first run serving
    // the second.
    dispatch_control::advance(200 * ms);
    ASSERT_TRUE(springboard::terminate_app("com.example.notes"));
    ASSERT_TRUE(springboard::launch_app("com.example.notes", true));  // a new run, due at 700 ms
    dispatch_control::advance(300 * ms);
    EXPECT_FALSE(scene_for(default_id("com.example.notes"))) << "the first run's scene is abandoned";
    dispatch_control::advance(200 * ms);
    EXPECT_TRUE(scene_for(default_id("com.example.notes")));
}

TEST(KeepAlive, TheRecorderListsCallsInOrder) {
    DeviceRoot root;
    springboard::DeviceConfig config = device_config({15, 0, 0}, 0, root);
    // Must be set before boot, as the class is registered there and listed in the boot report.
    config.keep_alive_manager = true;
    springboard::BootReport report = boot_and_launch(config);
    EXPECT_NE(std::find(report.registered_classes.begin(), report.registered_classes.end(), "FWKeepAliveManager"),
              report.registered_classes.end());
    Class recorder = cls("FWKeepAliveManager");
    ASSERT_TRUE(recorder);
    // The messages go to the class itself; no instance is made.
    send(as_id(recorder), "setForegroundSceneID:WithBool:"_sel, ns::string("sceneID:a-default"), YES);
    send(as_id(recorder), "setForegroundSceneID:WithBool:"_sel, ns::string("sceneID:b-default"), NO);
    // A nil identifier is still recorded, as an empty string, so the log has one entry for each
    // call.
    send(as_id(recorder), "setForegroundSceneID:WithBool:"_sel, nil, YES);
    const std::vector<springboard::KeepAliveCall> log = springboard::keep_alive_log();
    ASSERT_EQ(log.size(), 3u);
    EXPECT_EQ(log[0].scene_identifier, "sceneID:a-default");
    EXPECT_TRUE(log[0].foreground);
    EXPECT_EQ(log[1].scene_identifier, "sceneID:b-default");
    EXPECT_FALSE(log[1].foreground);
    EXPECT_EQ(log[2].scene_identifier, "");
}

TEST(KeepAlive, AbsentUnlessConfigured) {
    DeviceRoot root;
    boot_and_launch(device_config({15, 0, 0}, 0, root));
    // Looking up a class that was not registered gives null, which lets a caller test for it.
    EXPECT_FALSE(cls("FWKeepAliveManager"));
}

}  // namespace
