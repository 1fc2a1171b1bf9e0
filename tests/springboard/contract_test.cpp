// Every row of the home screen's contract on every supported device, sent the way a
// loaded library sends it: classes by name, ivars by name, type-checked messages.
// No product library is loaded (the device root is empty).

#include "UIKit/uikit_control.h"
#include "springboard_test_support.h"

using namespace springboard_test;

namespace {

// One device to run the whole contract on. The name ends up in the test's name, so it must be
// unique and use only letters, digits and underscores; idiom is 0 for a phone and 1 for a pad.
struct DeviceCase {
    const char* name;
    device::OSVersion version;
    long idiom;
};

// Boots and launches a fresh device before each test body. The root is a member, so it is built
// before SetUp uses it and outlives the test body. Since a process boots only once, every test and
// device pair needs its own process.
class Contract : public ::testing::TestWithParam<DeviceCase> {
protected:
    void SetUp() override {
        std::vector<springboard::AppConfig> apps = three_apps();
        // Makes maps the one app that differs from mail in this answer, so the test of the
        // applications sees both a yes and a no.
        apps[2].medusa_capable = false;
        boot_and_launch(device_config(GetParam().version, GetParam().idiom, root, apps));
    }
    // Compares the major number only: 14.8 passes at_least(14) and 12.5 fails at_least(13). The
    // tests use it to pick the selectors, ivars and classes that a system has.
    bool at_least(long major) const { return GetParam().version.major >= major; }
    CGSize screen() const { return springboard::default_screen_size(GetParam().idiom); }

    DeviceRoot root;
};

// Goes from the shared application to the controller, then to single apps and their process state.
// Mail stands for a running app, notes for one that has not started, and maps for the one with the
// changed setting.
TEST_P(Contract, ApplicationsAnswerForTheirApps) {
    id shared = send<id>(as_id(cls("UIApplication")), "sharedApplication"_sel);
    EXPECT_STREQ(class_getName(object_getClass(shared)), "SpringBoard");

    id controller = send<id>(as_id(cls("SBApplicationController")), "sharedInstance"_sel);
    ASSERT_TRUE(controller);
    EXPECT_EQ(controller, send<id>(as_id(cls("SBApplicationController")), "sharedInstance"_sel));
    id mail = send<id>(controller, "applicationWithBundleIdentifier:"_sel, ns::string("com.example.mail"));
    id notes = send<id>(controller, "applicationWithBundleIdentifier:"_sel, ns::string("com.example.notes"));
    id maps = send<id>(controller, "applicationWithBundleIdentifier:"_sel, ns::string("com.example.maps"));
    ASSERT_TRUE(mail && notes && maps);
    EXPECT_STREQ(class_getName(object_getClass(mail)), "SBApplication");
    // An unknown identifier and a nil one both answer nil, so a library can test the result
    // without checking its argument first.
    EXPECT_FALSE(send<id>(controller, "applicationWithBundleIdentifier:"_sel, ns::string("com.example.none")));
    EXPECT_FALSE(send<id>(controller, "applicationWithBundleIdentifier:"_sel, nil));

    EXPECT_EQ(text(send<id>(mail, "bundleIdentifier"_sel)), "com.example.mail");
    EXPECT_EQ(text(send<id>(mail, "displayName"_sel)), "Mail");
    id state = send<id>(mail, "processState"_sel);
    EXPECT_STREQ(class_getName(object_getClass(state)), "SBApplicationProcessState");
    EXPECT_TRUE(send<BOOL>(state, "isRunning"_sel));
    EXPECT_FALSE(send<id>(notes, "processState"_sel)) << "no process, no process state";

    EXPECT_TRUE(send<BOOL>(mail, "isMedusaCapable"_sel));
    EXPECT_FALSE(send<BOOL>(maps, "isMedusaCapable"_sel)) << "the configured answer";
}

// A launch has two stages: the process exists as soon as the message returns, while the scene
// needs the clock to move on. An unknown or nil identifier answers NO.
TEST_P(Contract, ApplicationLaunchesThroughTheCategory) {
    id shared = send<id>(as_id(cls("UIApplication")), "sharedApplication"_sel);
    EXPECT_TRUE(send<BOOL>(shared, "launchApplicationWithIdentifier:suspended:"_sel, ns::string("com.example.notes"), YES));
    EXPECT_FALSE(send<BOOL>(shared, "launchApplicationWithIdentifier:suspended:"_sel, ns::string("com.example.none"), YES));
    EXPECT_FALSE(send<BOOL>(shared, "launchApplicationWithIdentifier:suspended:"_sel, nil, YES));
    id notes = send<id>(send<id>(as_id(cls("SBApplicationController")), "sharedInstance"_sel),
                        "applicationWithBundleIdentifier:"_sel, ns::string("com.example.notes"));
    EXPECT_TRUE(send<BOOL>(send<id>(notes, "processState"_sel), "isRunning"_sel)) << "the process starts at once";
    EXPECT_FALSE(scene_for(default_id("com.example.notes"))) << "its scene follows";
    // Moves the test's clock by half a second, by which time the scene must have arrived.
    dispatch_control::advance(500 * ms);
    EXPECT_TRUE(scene_for(default_id("com.example.notes")));
}

// Follows the path a library takes from a card to its view, its layout and the display item
// inside, then sends the switcher away through the home screen's layout and opens it again during
// the fade.
TEST_P(Contract, SwitcherCardsCarryTheirAppLayouts) {
    ASSERT_TRUE(springboard::open_switcher());
    std::vector<springboard::CardInfo> cards = springboard::switcher_cards();
    ASSERT_EQ(cards.size(), 1u) << "only mail has run";
    id card = cards[0].card;
    EXPECT_STREQ(class_getName(object_getClass(card)), "SBAppSwitcherPageView");
    id content = send<id>(card, "view"_sel);
    EXPECT_STREQ(class_getName(object_getClass(content)), "SBAppSwitcherPageContentView");
    id layout = send<id>(content, "appLayout"_sel);
    EXPECT_STREQ(class_getName(object_getClass(layout)), "SBAppLayout");

    // Read as an ivar because the accessor of the same name is there only before 14. On 12.5 and
    // 13.7 both ways must give the same object.
    id map = ivar(layout, "_rolesToLayoutItemsMap");
    ASSERT_TRUE(ns::is_dictionary(map));
    EXPECT_EQ(responds(layout, "rolesToLayoutItemsMap"_sel), !at_least(14));
    if (!at_least(14)) {
        EXPECT_EQ(send<id>(layout, "rolesToLayoutItemsMap"_sel), map);
    }
    // The map is keyed by role, and with a single app the first value is the only item. The index
    // is written 0ul because objectAtIndex: takes an unsigned long.
    id item = send<id>(send<id>(map, "allValues"_sel), "objectAtIndex:"_sel, 0ul);
    EXPECT_STREQ(class_getName(object_getClass(item)), "SBDisplayItem");
    EXPECT_EQ(text(send<id>(item, "bundleIdentifier"_sel)), "com.example.mail");
    EXPECT_EQ(text(send<id>(item, "uniqueIdentifier"_sel)), default_id("com.example.mail"));

    id home_layout = send<id>(as_id(cls("SBAppLayout")), "homeScreenAppLayout"_sel);
    ASSERT_TRUE(home_layout);
    // Compared by identity: each request must answer the same home layout, and its map is empty
    // because no app belongs to it.
    EXPECT_EQ(home_layout, send<id>(as_id(cls("SBAppLayout")), "homeScreenAppLayout"_sel));
    EXPECT_EQ(send<unsigned long>(ivar(home_layout, "_rolesToLayoutItemsMap"), "count"_sel), 0ul);

    id switcher = send<id>(as_id(cls("SBMainSwitcherViewController")), "sharedInstance"_sel);
    ASSERT_TRUE(switcher);
    EXPECT_TRUE(send<BOOL>(switcher, "isMainSwitcherVisible"_sel));
    SEL dismiss = "_dismissSwitcherNoninteractivelyToAppLayout:dismissFloatingSwitcher:animated:"_sel;
    ASSERT_EQ(responds(switcher, dismiss), at_least(13));
    // The dismiss message does not exist on 12.5, so everything below, including the reopening
    // during the fade, is checked from 13 on.
    if (!at_least(13)) return;
    dispatch_control::run_as_turn([&] { send(switcher, dismiss, home_layout, YES, YES); });
    EXPECT_FALSE(springboard::switcher_visible());
    ASSERT_EQ(springboard::dismiss_log().size(), 1u);
    const springboard::DismissCall call = springboard::dismiss_log()[0];
    // The first flag shows that the layout passed in was recognised as the home screen's, the next
    // two echo the YES arguments, and the last holds because the switcher was opened at the start
    // of the test.
    EXPECT_TRUE(call.to_home_screen_layout && call.dismiss_floating_switcher && call.animated && call.switcher_was_visible);

    // Opened again while the dismissal still fades it out, the switcher shows and
    // takes touches once the fade's time is over.
    dispatch_control::advance(100'000'000);
    ASSERT_TRUE(springboard::open_switcher());
    // With the 100 ms before the reopening this makes 500 ms since the dismissal. If the end of
    // the old fade still acted on the window, its alpha would not be 1 here or the card would miss
    // the touch below.
    dispatch_control::advance(400'000'000);
    EXPECT_EQ(uikit_control::view_info(springboard::switcher_window()).alpha, 1);
    ASSERT_FALSE(springboard::switcher_cards().empty());
    const springboard::CardInfo shown = springboard::switcher_cards()[0];
    const CGPoint centre{CGRectGetMidX(shown.screen_rect), CGRectGetMidY(shown.screen_rect)};
    // The touch may land on a view inside the card, so the loop climbs through the superviews
    // until it meets the card. If it runs out of views, hit is null and the comparison fails.
    UIView* hit = uikit_control::touch_target(centre);
    while (hit && hit != shown.card) hit = uikit_control::view_info(hit).superview;
    EXPECT_EQ(hit, shown.card);
}

// Uses the second icon, notes, which is not running: its shortcut items must be there without a
// process. The second half builds an item from scratch, as a library does to add its own.
TEST_P(Contract, IconsNameTheirAppsAndListTheirItems) {
    std::vector<springboard::IconInfo> icons = springboard::icons();
    ASSERT_EQ(icons.size(), 3u);
    id icon = icons[1].icon;
    EXPECT_STREQ(class_getName(object_getClass(icon)), "SBIconView");
    EXPECT_EQ(text(send<id>(icon, "applicationBundleIdentifier"_sel)), "com.example.notes");
    EXPECT_EQ(text(send<id>(icon, "applicationBundleIdentifierForShortcuts"_sel)), "com.example.notes");

    id items = send<id>(icon, "applicationShortcutItems"_sel);
    ASSERT_EQ(send<unsigned long>(items, "count"_sel), 1ul);
    id item = send<id>(items, "objectAtIndex:"_sel, 0ul);
    EXPECT_STREQ(class_getName(object_getClass(item)), "SBSApplicationShortcutItem");
    EXPECT_EQ(text(send<id>(item, "localizedTitle"_sel)), "New Item");
    EXPECT_EQ(text(send<id>(item, "bundleIdentifierToLaunch"_sel)), "com.example.notes");
    EXPECT_NE(send<id>(icon, "applicationShortcutItems"_sel), items) << "a new list each time";

    // This is a class method, so it goes to SBIconView itself, with the icon as an argument. What
    // it performs is read back from the host's log, which must hold exactly one entry.
    send(as_id(cls("SBIconView")), "activateShortcut:withBundleIdentifier:forIconView:"_sel, item,
         ns::string("com.example.notes"), icon);
    ASSERT_EQ(springboard::performed_shortcuts().size(), 1u);
    EXPECT_EQ(springboard::performed_shortcuts()[0].title, "New Item");
    EXPECT_EQ(springboard::performed_shortcuts()[0].bundle_identifier, "com.example.notes");
    EXPECT_EQ(springboard::performed_shortcuts()[0].type, text(send<id>(item, "type"_sel)));

    // The item as a plain value record, made the way a library makes its own.
    Ref<> own = adopt(send<id>(send<id>(as_id(cls("SBSApplicationShortcutItem")), "alloc"_sel), "init"_sel));
    // Mutable on purpose. The text is extended after the setter has run, so an item that kept only
    // a reference would show the added exclamation mark.
    Ref<> title = ns::mutable_string("Vantric2");
    send(own, "setLocalizedTitle:"_sel, title);
    send(own, "setBundleIdentifierToLaunch:"_sel, ns::string("com.example.maps"));
    send(own, "setType:"_sel, ns::string("hesket.vantric2-ios14fix"));
    send(title, "appendString:"_sel, ns::string("!"));
    EXPECT_EQ(text(send<id>(own, "localizedTitle"_sel)), "Vantric2") << "strings are copied";
    EXPECT_EQ(text(send<id>(own, "bundleIdentifierToLaunch"_sel)), "com.example.maps");
    EXPECT_EQ(text(send<id>(own, "type"_sel)), "hesket.vantric2-ios14fix");
}

// Checks that settings is a value to read, mutableSettings a copy to edit, and that an edit
// reaches the scene only through updateSettings, and then only once the scenes have acted.
TEST_P(Contract, ScenesLieInTheTableWithTheirSettingsAndLayers) {
    EXPECT_EQ(table_keys(), std::vector<std::string>{default_id("com.example.mail")});
    id scene = scene_for(default_id("com.example.mail"));
    ASSERT_TRUE(scene);
    EXPECT_STREQ(class_getName(object_getClass(scene)), "FBScene");
    EXPECT_EQ(text(send<id>(scene, "identifier"_sel)), default_id("com.example.mail"));

    id settings = send<id>(scene, "settings"_sel);
    const CGRect frame = send<CGRect>(settings, "frame"_sel);
    EXPECT_EQ(frame.size.width, screen().width);
    EXPECT_EQ(frame.size.height, screen().height);
    EXPECT_EQ(send<long>(settings, "interfaceOrientation"_sel), 1);
    EXPECT_FALSE(send<BOOL>(settings, "isForeground"_sel)) << "apps running at boot wait in the background";

    EXPECT_STREQ(class_getName(object_getClass(settings)), "FBSSceneSettings") << "a value, not the scene's own";
    // The plain settings class has no setter, so a library has to go through the mutable copy to
    // change anything.
    EXPECT_FALSE(responds(settings, "setFrame:"_sel));
    id copy = send<id>(scene, "mutableSettings"_sel);
    EXPECT_STREQ(class_getName(object_getClass(copy)), "FBSMutableSceneSettings");
    EXPECT_NE(copy, settings);
    // The width of 200 differs from the phone's and the pad's screen width, so the later checks
    // can tell the old frame from the new on every device.
    send(copy, "setFrame:"_sel, CGRectMake(10, 20, 200, 300));
    send(copy, "setInterfaceOrientation:"_sel, 3l);
    // The nil context and the empty completion block must both be accepted.
    send(scene, "updateSettings:withTransitionContext:completion:"_sel, copy, nil, Block<void(BOOL)>());
    // Asks the scene for its settings again instead of using the earlier value, which is a
    // separate object and would prove nothing about the update.
    EXPECT_EQ(send<CGRect>(send<id>(scene, "settings"_sel), "frame"_sel).size.width, screen().width)
        << "the scene acts on its own schedule, not inside the message";
    let_scenes_act();
    EXPECT_EQ(send<CGRect>(send<id>(scene, "settings"_sel), "frame"_sel).size.width, 200);
    EXPECT_EQ(send<long>(send<id>(scene, "settings"_sel), "interfaceOrientation"_sel), 3);

    id manager = send<id>(scene, "layerManager"_sel);
    EXPECT_STREQ(class_getName(object_getClass(manager)), "FBSceneLayerManager");
    id layers = send<id>(manager, "layers"_sel);
    ASSERT_EQ(send<unsigned long>(layers, "count"_sel), 1ul);
    id layer = send<id>(layers, "objectAtIndex:"_sel, 0ul);
    EXPECT_STREQ(class_getName(object_getClass(layer)), "FBSceneLayer");
    EXPECT_EQ(send<long>(layer, "kind"_sel), 0);
    // The layer leads back to the very scene it was reached from, compared by identity.
    EXPECT_EQ(send<id>(layer, "scene"_sel), scene);
}

// Into the foreground the way each system's library does it: up to 14.x by writing
// the one-byte _foreground of _mutableSettings and handing that object back; from 15
// through a mutable copy and the two-argument update.
TEST_P(Contract, ScenesMoveIntoTheForeground) {
    id scene = scene_for(default_id("com.example.mail"));
    ASSERT_TRUE(scene);
    if (!at_least(15)) {
        // This is the scene's own object and not a copy, so the byte written below changes the
        // scene's record before any update is sent.
        id settings = ivar(scene, "_mutableSettings");
        ASSERT_TRUE(settings);
        EXPECT_NE(settings, send<id>(scene, "settings"_sel)) << "settings answers a copy";
        Ivar flag = class_getInstanceVariable(object_getClass(settings), "_foreground");
        ASSERT_TRUE(flag);
        // "B" is the runtime's encoding of a C++ bool. It is checked first because the next line
        // writes exactly one raw byte at the ivar's offset, and a wider or packed field would be
        // damaged.
        EXPECT_STREQ(ivar_getTypeEncoding(flag), "B");
        *(reinterpret_cast<unsigned char*>(settings) + ivar_getOffset(flag)) = 1;
        // The object handed in is the one the scene already holds, with the flag already set.
        // Comparing the two would show no change, yet the move to the foreground must still be
        // recorded once.
        send(scene, "updateSettings:withTransitionContext:completion:"_sel, settings, nil, Block<void(BOOL)>());
    } else {
        EXPECT_FALSE(has_ivar("FBScene", "_mutableSettings"));
        // mutableCopy hands over a reference the caller owns, and adopt takes it without retaining
        // again, so the copy is released when the Ref goes.
        Ref<> copy = adopt(send<id>(send<id>(scene, "settings"_sel), "mutableCopy"_sel));
        send(copy, "setForeground:"_sel, YES);
        send(scene, "updateSettings:withTransitionContext:"_sel, copy, nil);
    }
    EXPECT_TRUE(springboard::foreground_transitions().empty()) << "not inside the message";
    let_scenes_act();
    EXPECT_TRUE(send<BOOL>(send<id>(scene, "settings"_sel), "isForeground"_sel));
    ASSERT_EQ(springboard::foreground_transitions().size(), 1u);
    EXPECT_EQ(springboard::foreground_transitions()[0].scene_identifier, default_id("com.example.mail"));
    EXPECT_TRUE(springboard::foreground_transitions()[0].foreground);
    // The host's own view of the scene must agree with what the Objective-C settings answer.
    EXPECT_TRUE(springboard::scene(default_id("com.example.mail"))->foreground);
}

// Gives mail three layers of different kinds, wraps the scene in a container the way a library
// does, and checks the class of view made for each layer before invalidating the container.
TEST_P(Contract, ContainersHostEachLayerInItsKindOfView) {
    ASSERT_TRUE(springboard::set_scene_layers(
        default_id("com.example.mail"),
        {springboard::LayerKind::app, springboard::LayerKind::external, springboard::LayerKind::keyboard}));
    id scene = scene_for(default_id("com.example.mail"));
    id container = send<id>(as_id(cls("_UISceneLayerHostContainerView")), "alloc"_sel);
    // From 15 on the initialiser takes a description as well. The result is assigned back because
    // an init method may return another object than the one alloc gave.
    container = at_least(15) ? send<id>(container, "initWithScene:debugDescription:"_sel, scene, ns::string(""))
                             : send<id>(container, "initWithScene:"_sel, scene);
    // Adopted only after the init, so the Ref owns the final object. The raw pointer stays valid
    // for the messages below as long as this Ref lives.
    Ref<> owned = adopt(container);
    EXPECT_EQ(send<id>(container, "scene"_sel), scene);
    EXPECT_EQ(send<CGRect>(container, "frame"_sel).size.height, screen().height) << "it starts at the scene's frame";

    id layers = send<id>(send<id>(scene, "layerManager"_sel), "layers"_sel);
    // In the order the layers were set above. Only the keyboard's entry depends on the system:
    // 12.5 and 13.7 host it in the ordinary context view, 14.8 and 15.0 in a keyboard view.
    const char* expected[] = {"_UIContextLayerHostView", "_UIExternalSceneLayerHostView",
                              at_least(14) ? "_UIKeyboardLayerHostView" : "_UIContextLayerHostView"};
    for (unsigned long i = 0; i < 3; ++i) {
        id layer = send<id>(layers, "objectAtIndex:"_sel, i);
        // The container picks the view class from the layer: for i = 1, the external layer, it
        // must make an _UIExternalSceneLayerHostView that points back to that same layer.
        id host = send<id>(container, "_createHostViewForLayer:"_sel, layer);
        ASSERT_TRUE(host);
        EXPECT_STREQ(class_getName(object_getClass(host)), expected[i]);
        EXPECT_EQ(send<id>(host, "sceneLayer"_sel), layer);
        EXPECT_NE(send<id>(container, "_createHostViewForLayer:"_sel, layer), host) << "a new view each time";
    }
    EXPECT_FALSE(send<id>(container, "_createHostViewForLayer:"_sel, nil));

    // A host view can also be made without a container. It must find its size through the layer
    // alone, here the full width of the scene's screen.
    Ref<> direct = adopt(send<id>(send<id>(as_id(cls("_UIContextLayerHostView")), "alloc"_sel), "initWithSceneLayer:"_sel,
                                  send<id>(layers, "objectAtIndex:"_sel, 0ul)));
    EXPECT_EQ(send<CGRect>(direct, "frame"_sel).size.width, screen().width);

    // Checked before sending, because an object that lacks the selector would end the test with an
    // unrecognised-selector failure instead of a clear message.
    ASSERT_TRUE(responds(container, "invalidate"_sel));
    send(container, "invalidate"_sel);
    EXPECT_TRUE(springboard::container_invalidated(static_cast<UIView*>(container)));
    // One invalidate gives one log entry, which names the scene the container was showing.
    ASSERT_EQ(springboard::invalidate_log().size(), 1u);
    EXPECT_EQ(springboard::invalidate_log()[0].scene_identifier, default_id("com.example.mail"));
}

// Four systems on two idioms make eight devices. The systems lie on both sides of each version the
// tests ask about, 13, 14 and 15, so every at_least branch is taken both ways. A new device needs
// only a row here.
INSTANTIATE_TEST_SUITE_P(Devices, Contract,
                         ::testing::Values(DeviceCase{"Phone12_5", {12, 5, 0}, 0}, DeviceCase{"Pad12_5", {12, 5, 0}, 1},
                                           DeviceCase{"Phone13_7", {13, 7, 0}, 0}, DeviceCase{"Pad13_7", {13, 7, 0}, 1},
                                           DeviceCase{"Phone14_8", {14, 8, 0}, 0}, DeviceCase{"Pad14_8", {14, 8, 0}, 1},
                                           DeviceCase{"Phone15_0", {15, 0, 0}, 0}, DeviceCase{"Pad15_0", {15, 0, 0}, 1}),
                         [](const ::testing::TestParamInfo<DeviceCase>& info) { return info.param.name; });

}  // namespace
