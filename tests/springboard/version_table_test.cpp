// The OS versions' differences, as a library finds them: each row of the version
// table shows as an ivar, a method or a class that is there or not.

#include "springboard_test_support.h"

using namespace springboard_test;

namespace {

// One row of expectations for one OS version. The rows below are filled in by position, so the
// order of the fields must match the columns there. The name becomes part of the test's name and
// has to be unique and made of letters, digits and underscores.
struct VersionCase {
    const char* name;
    device::OSVersion version;
    bool scene_table_in_workspace;
    bool settings_through_copies;
    bool container_init_with_description;
    bool app_layout_without_getter;
    bool keyboard_host_view;
    bool noninteractive_dismissal;
};

class VersionTable : public ::testing::TestWithParam<VersionCase> {
protected:
    DeviceRoot root;
};

TEST_P(VersionTable, EachDifferenceShowsThroughTheRuntime) {
    const VersionCase& c = GetParam();
    boot_and_launch(device_config(c.version, 0, root));
    id manager = send<id>(as_id(cls("FBSceneManager")), "sharedInstance"_sel);
    ASSERT_TRUE(manager);

    // Scene table.
    EXPECT_EQ(has_ivar("FBSceneManager", "_scenesByID"), !c.scene_table_in_workspace);
    // Exactly one of the two ivars exists on any version: the manager holds the table itself up to
    // 14.8, and from 15.0 it holds a workspace that has the table.
    EXPECT_EQ(has_ivar("FBSceneManager", "_workspace"), c.scene_table_in_workspace);
    EXPECT_EQ(cls("FBSceneWorkspace") != nullptr, c.scene_table_in_workspace);
    // From 15.0 the table is two reads away. The ivar helper gives nil for a nil object, so a
    // missing workspace ends in a failed assertion below and not in a crash.
    id table = c.scene_table_in_workspace ? ivar(ivar(manager, "_workspace"), "_allScenesByID")
                                          : ivar(manager, "_scenesByID");
    ASSERT_TRUE(table);
    EXPECT_TRUE(send<id>(table, "objectForKey:"_sel, ns::string(default_id("com.example.mail"))));

    // Scene settings.
    EXPECT_EQ(has_ivar("FBScene", "_mutableSettings"), !c.settings_through_copies);
    // The form without a completion comes with the versions that hand out copies, while the
    // three-argument form checked next is there in each row.
    EXPECT_EQ(instances_respond("FBScene", "updateSettings:withTransitionContext:"_sel), c.settings_through_copies);
    EXPECT_TRUE(instances_respond("FBScene", "updateSettings:withTransitionContext:completion:"_sel));
    EXPECT_TRUE(has_ivar("FBSSceneSettings", "_foreground"));

    // The container's initialiser.
    EXPECT_EQ(instances_respond("_UISceneLayerHostContainerView", "initWithScene:debugDescription:"_sel),
              c.container_init_with_description);
    // The two initialisers exclude each other, so code that creates a container must pick by what
    // the class responds to.
    EXPECT_EQ(instances_respond("_UISceneLayerHostContainerView", "initWithScene:"_sel),
              !c.container_init_with_description);

    // App layouts.
    EXPECT_TRUE(has_ivar("SBAppLayout", "_rolesToLayoutItemsMap"));
    EXPECT_EQ(instances_respond("SBAppLayout", "rolesToLayoutItemsMap"_sel), !c.app_layout_without_getter);

    // Keyboard layers: their own host view class, and it is what they get.
    EXPECT_EQ(cls("_UIKeyboardLayerHostView") != nullptr, c.keyboard_host_view);
    // Replaces mail's layers with a single keyboard layer, which is why firstObject below is sure
    // to be one.
    ASSERT_TRUE(springboard::set_scene_layers(default_id("com.example.mail"), {springboard::LayerKind::keyboard}));
    id scene = send<id>(table, "objectForKey:"_sel, ns::string(default_id("com.example.mail")));
    id layer = send<id>(send<id>(send<id>(scene, "layerManager"_sel), "layers"_sel), "firstObject"_sel);
    id container = send<id>(as_id(cls("_UISceneLayerHostContainerView")), "alloc"_sel);
    // Only one of the initialisers exists on the version under test, so the flag decides which is
    // sent. The result is assigned back because an initialiser may return a different object.
    container = c.container_init_with_description
                    ? send<id>(container, "initWithScene:debugDescription:"_sel, scene, ns::string(""))
                    : send<id>(container, "initWithScene:"_sel, scene);
    // Takes over the reference that alloc and init produced, so the container is released when the
    // case ends.
    Ref<> owned = adopt(container);
    id host = send<id>(container, "_createHostViewForLayer:"_sel, layer);
    // Where the keyboard class is missing, as on 12.5 and 13.x, a keyboard layer falls back to the
    // general context host view.
    EXPECT_STREQ(class_getName(object_getClass(host)),
                 c.keyboard_host_view ? "_UIKeyboardLayerHostView" : "_UIContextLayerHostView");

    // The switcher's dismissal.
    EXPECT_EQ(instances_respond("SBMainSwitcherViewController",
                                "_dismissSwitcherNoninteractivelyToAppLayout:dismissFloatingSwitcher:animated:"_sel),
              c.noninteractive_dismissal);
}

// The rows sit around the points of change: 13.0 adds the dismissal, 14.0 drops the getter and
// adds the keyboard view, and 15.0 switches the workspace, the copies and the initialiser. Pairs
// such as 13.0 and 13.7 show that nothing changes in between. A new version needs a row with all
// six flags.
INSTANTIATE_TEST_SUITE_P(
    Versions, VersionTable,
    ::testing::Values(
        //          name        version      workspace copies descr. no-getter keyboard dismiss
        VersionCase{"OS12_5", {12, 5, 0}, false, false, false, false, false, false},
        VersionCase{"OS13_0", {13, 0, 0}, false, false, false, false, false, true},
        VersionCase{"OS13_7", {13, 7, 0}, false, false, false, false, false, true},
        VersionCase{"OS14_0", {14, 0, 0}, false, false, false, true, true, true},
        VersionCase{"OS14_8", {14, 8, 0}, false, false, false, true, true, true},
        VersionCase{"OS15_0", {15, 0, 0}, true, true, true, true, true, true},
        VersionCase{"OS16_4", {16, 4, 1}, true, true, true, true, true, true}),
    [](const ::testing::TestParamInfo<VersionCase>& info) { return info.param.name; });

}  // namespace
