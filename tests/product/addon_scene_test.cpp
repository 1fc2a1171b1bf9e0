/*
 * Exercises what the add-on's replacements do, where the gate tests only look at where they live.
 * The tests boot a device with both libraries, call the methods by message, and compare the result
 * with the simulated system's own record of scenes, layers and windows. The scene tests cover
 * lookup, sleep and wake; the window tests cover the layout map, the sorting of layers into
 * windows, and the order of steps on close. Scene changes take effect after a delay, so the sleep
 * and wake test advances the clock before it reads the state.
 */
#include <gtest/gtest.h>

#include "Foundation/Foundation.h"
#include "UIKit/uikit_control.h"
#include "booted_device.h"
#include "objc/message.h"
#include "objc/ref.h"
#include "springboard/device_control.h"
#include "springboard/device_readout.h"
#include "substrate/substrate.h"

using namespace objc;
using namespace objc::literals;
using namespace product_test;
using springboard::LayerKind;

namespace {

// The default is 15.0, where the add-on's scene methods are in place. The tests for the layout map
// and the layers ask for 14.8 instead.
DeviceSetup addon_setup(device::OSVersion os = {15, 0, 0}) {
    DeviceSetup setup = standard_setup(os);
    setup.libraries = Libraries::main_and_addon;
    return setup;
}

std::string found(const char* identifier) {
    AutoreleasePool pool;
    id scene = send<id>(objc_getClass("FWFlexHelper"), "getFBScene:"_sel, ns::string(identifier));
    // When no scene is found the identifier is asked of nil, which answers nil, and the text comes
    // out empty. The result is a std::string, so it outlives the pool.
    return text_of(send<id>(scene, "identifier"_sel));
}

std::vector<UIView*> subviews_of(id view) { return uikit_control::view_info(static_cast<UIView*>(view)).subviews; }

// Level alone could also match windows of the system, so the class name is checked too.
std::vector<UIWindow*> windows_at(double level) {
    std::vector<UIWindow*> found_windows;
    for (UIWindow* w : uikit_control::visible_windows())
        if (uikit_control::view_info(w).window_level == level && uikit_control::view_info(w).class_name == "FWPassthroughWindow")
            found_windows.push_back(w);
    return found_windows;
}

}  // namespace

// On 15 the table is reached through the workspace and matched by containment only:
// the first key in table order wins, even when a later key equals the identifier.
TEST(AddOnScenes, TheFirstContainingKeyWinsInTableOrder) {
    DeviceSetup setup = addon_setup();
    // With no app running at boot, the scenes added below are the ones under test and their order
    // in the table is known.
    for (auto& a : setup.config.apps) a.running_at_boot = false;
    setup.config.apps.push_back(app("com.example.notes.pro", "Notes Pro", false));
    boot(setup);
    ASSERT_TRUE(springboard::add_scene("com.example.notes.pro", "sceneID:com.example.notes.pro-default"));
    ASSERT_TRUE(springboard::add_scene("com.example.notes", "com.example.notes"));
    // The longer key was added first and contains "com.example.notes", so it wins although the
    // second key is an exact match. Swapping the two add_scene calls would change the answer.
    EXPECT_EQ(found("com.example.notes"), "sceneID:com.example.notes.pro-default") << "a prefix finds the other app";
    EXPECT_EQ(found("com.example.maps"), "") << "no scene yet";
    AutoreleasePool pool;
    // The count is taken just before the call, so transitions made earlier do not matter.
    std::size_t transitions = springboard::foreground_transitions().size();
    send(objc_getClass("FWFlexHelper"), "wakeUpScene:"_sel, ns::string("com.example.maps"));
    EXPECT_EQ(springboard::foreground_transitions().size(), transitions) << "wake without a scene does nothing";
}

TEST(AddOnScenes, SleepThenWakeKeepsTheOtherSettings) {
    boot(addon_setup());
    std::string scene = springboard::default_scene_identifier("com.example.notes");
    // The frame and the orientation are set explicitly, so a sleep or wake that built fresh
    // settings instead of changing the existing ones would lose them and fail below.
    ASSERT_TRUE(springboard::set_scene_frame(scene, CGRectMake(0, 0, 300, 500)));
    ASSERT_TRUE(springboard::set_scene_orientation(scene, 3));
    AutoreleasePool pool;
    send(objc_getClass("FWFlexHelper"), "sleepScene:"_sel, ns::string("com.example.notes"));
    let_scenes_act();
    // This is checked between the two calls; without it a sleep that did nothing would go
    // unnoticed, since the scene ends in the foreground either way.
    EXPECT_FALSE(springboard::scene(scene)->foreground);
    send(objc_getClass("FWFlexHelper"), "wakeUpScene:"_sel, ns::string("com.example.notes"));
    let_scenes_act();
    springboard::SceneInfo after = *springboard::scene(scene);
    EXPECT_TRUE(after.foreground);
    EXPECT_EQ(after.frame, CGRectMake(0, 0, 300, 500));
    EXPECT_EQ(after.interface_orientation, 3);
}

TEST(AddOnScenes, OnFifteenAWindowCanBeBuiltOnlyWithTheAddOn) {
    boot(addon_setup());
    AutoreleasePool pool;
    id window = make_window("com.example.notes");
    EXPECT_EQ(frame_of(window).size.width, 195) << "the scene was found and the container made";
    id container = send<id>(window, "contentView"_sel);
    EXPECT_EQ(text_of(send<id>(send<id>(container, "scene"_sel), "identifier"_sel)), "sceneID:com.example.notes-default");
}

TEST(AddOnWindows, TheLayoutMapIsTheIvarsObjectNotACopy) {
    boot(addon_setup({14, 8, 0}));
    ASSERT_TRUE(springboard::open_switcher());
    AutoreleasePool pool;
    id layout = send<id>(send<id>(springboard::switcher_cards()[0].card, "view"_sel), "appLayout"_sel);
    Ivar ivar = class_getInstanceVariable(object_getClass(layout), "_rolesToLayoutItemsMap");
    ASSERT_NE(ivar, nullptr);
    // EXPECT_EQ on two ids compares pointers, so an equal copy of the map would fail.
    EXPECT_EQ(send<id>(layout, "rolesToLayoutItemsMap"_sel), object_getIvar(layout, ivar));
    // Replaced by the system: the next call answers the new map.
    Ref<> other = ns::dictionary({});
    id old = object_getIvar(layout, ivar);
    object_setIvar(layout, ivar, other);
    // The method must read the ivar on each call. A map remembered from the first call would still
    // be the old one here.
    EXPECT_EQ(send<id>(layout, "rolesToLayoutItemsMap"_sel), other.get());
    // The original goes back before `other` goes out of scope, and also because the identifier
    // below is worked out from the map's entries, which the empty replacement lacks.
    object_setIvar(layout, ivar, old);
    EXPECT_FALSE(text_of(send<id>(layout, "FWbundleIdentifier"_sel)).empty());
}

TEST(AddOnWindows, KeyboardAndExternalLayersEachGoToAWindowOfTheirOwn) {
    DeviceSetup setup = addon_setup({14, 8, 0});
    // Two keyboard layers are given on purpose: they share one window, so the second has to take
    // the place of the first.
    setup.config.apps[0].layers = {LayerKind::app, LayerKind::external, LayerKind::keyboard, LayerKind::keyboard};
    boot(setup);
    AutoreleasePool pool;
    id window = make_window("com.example.notes");
    send(overlay(), "addSubview:"_sel, window);
    // The refresh is called directly, so the sorting of the four layers can be checked without a
    // layer change from the system.
    send(window, "updateLayers"_sel);
    std::vector<UIView*> hosts = subviews_of(send<id>(window, "contentView"_sel));
    ASSERT_EQ(hosts.size(), 1u) << "only the app layer stays in the window";
    EXPECT_EQ(springboard::hosted_layer(hosts[0])->kind, LayerKind::app);
    // Four layers end up in three places: the app layer in the window itself, the external layer
    // in one top window, and the later keyboard layer in the other.
    std::vector<UIWindow*> top = windows_at(10000.0);
    ASSERT_EQ(top.size(), 2u) << "the external-layer window and the keyboard-layer window";
    int keyboards = 0, externals = 0;
    for (UIWindow* w : top) {
        std::vector<UIView*> shown = subviews_of(w);
        ASSERT_EQ(shown.size(), 1u) << "two keyboard layers leave only the later one";
        // The order of the two top windows is not part of the contract, so each is recognised by
        // the layer it shows and counted.
        if (springboard::hosted_layer(shown[0])->kind == LayerKind::keyboard) {
            ++keyboards;
            EXPECT_STREQ(class_getName(object_getClass(shown[0])), "_UIKeyboardLayerHostView");
            EXPECT_FALSE(uikit_control::view_info(shown[0]).clips_to_bounds);
        } else {
            ++externals;
        }
    }
    EXPECT_EQ(keyboards, 1);
    EXPECT_EQ(externals, 1);
    // A refresh whose scene has no keyboard layer leaves the keyboard window as it was.
    id maps = make_window("com.example.maps");
    send(overlay(), "addSubview:"_sel, maps);
    send(maps, "updateLayers"_sel);
    EXPECT_EQ(windows_at(10000.0).size(), 2u);
}

namespace {
// Shared by the three recorders below. Each adds its word before it calls the implementation it
// replaced, so the log shows the order in which the calls began, and the real work is still done.
std::vector<std::string> g_sequence;
void (*g_invalidate_previous)(id, SEL) = nullptr;
void record_invalidate(id self, SEL sel) {
    g_sequence.push_back("invalidate");
    g_invalidate_previous(self, sel);
}
void (*g_keep_alive_previous)(id, SEL, id, BOOL) = nullptr;
void record_keep_alive(id self, SEL sel, id scene, BOOL foreground) {
    g_sequence.push_back(foreground ? "foreground" : "background");
    g_keep_alive_previous(self, sel, scene, foreground);
}
void (*g_sleep_previous)(id, SEL, id) = nullptr;
void record_sleep(id self, SEL sel, id identifier) {
    g_sequence.push_back("sleep");
    g_sleep_previous(self, sel, identifier);
}
}  // namespace

TEST(AddOnWindows, CloseInvalidatesTheContentViewFirst) {
    DeviceSetup setup = addon_setup({15, 0, 0});
    setup.config.keep_alive_manager = true;
    boot(setup);
    // The hooks go in after boot, on top of whatever the libraries installed, so the saved
    // pointers lead to the add-on's versions where it has replaced a method.
    substrate::hook_message(objc_getClass("_UISceneLayerHostContainerView"), "invalidate"_sel, &record_invalidate,
                            &g_invalidate_previous);
    substrate::hook_message(objc_getMetaClass("FWKeepAliveManager"), "setForegroundSceneID:WithBool:"_sel,
                            &record_keep_alive, &g_keep_alive_previous);
    // sleepScene: is a class method, so the hook is placed on the metaclass.
    substrate::hook_message(objc_getMetaClass("FWFlexHelper"), "sleepScene:"_sel, &record_sleep, &g_sleep_previous);
    AutoreleasePool pool;
    id window = make_window("com.example.notes");
    send(overlay(), "addSubview:"_sel, window);
    send(window, "closeButtonAction:"_sel, nil);
    // The whole log is compared, so an extra call or one out of order fails as well. Nothing may
    // be logged while the window is made and added either, because the log is not cleared before
    // the close.
    EXPECT_EQ(g_sequence, (std::vector<std::string>{"invalidate", "background", "sleep"}));
    EXPECT_EQ(send<id>(window, "superview"_sel), nil);
    EXPECT_FALSE(springboard::scene("sceneID:com.example.notes-default")->foreground);
}
