// Scenes: the table's key order, how an update applies settings, and layers handed
// over through `_setLayers:` as a message, so that a replacement sees every change.

#include <cmath>

#include "springboard_test_support.h"
#include "substrate/substrate.h"

using namespace springboard_test;

namespace {

class Scenes : public ::testing::Test {
protected:
    void SetUp() override { boot_and_launch(device_config({14, 8, 0}, 0, root)); }
    id mail() { return scene_for(default_id("com.example.mail")); }
    // Sends the update and lets the scene act on it.
    void update(id scene, id settings, Block<void(BOOL)> completion = nullptr) {
        send(scene, "updateSettings:withTransitionContext:completion:"_sel, settings, nil, completion);
        let_scenes_act();
    }
    DeviceRoot root;
};

TEST_F(Scenes, TheTableListsKeysInCreationOrder) {
    ASSERT_TRUE(springboard::add_scene("com.example.notes", "sceneID:com.example.notes-default-extra"));
    ASSERT_TRUE(springboard::add_scene("com.example.note", "sceneID:com.example.note-default"));
    EXPECT_FALSE(springboard::add_scene("com.example.notes", "sceneID:com.example.note-default")) << "taken";
    EXPECT_FALSE(springboard::add_scene("com.example.notes", ""));
    const std::vector<std::string> expected = {default_id("com.example.mail"), "sceneID:com.example.notes-default-extra",
                                               "sceneID:com.example.note-default"};
    EXPECT_EQ(table_keys(), expected);
    std::vector<std::string> dumped;
    for (const springboard::SceneInfo& info : springboard::scenes()) dumped.push_back(info.identifier);
    EXPECT_EQ(dumped, expected);
    EXPECT_EQ(springboard::scenes()[2].bundle_identifier, "com.example.note");
}

TEST_F(Scenes, AnUpdateAppliesWhatItIsHanded) {
    Ref<> copy = send<id>(mail(), "mutableSettings"_sel);
    send(copy, "setFrame:"_sel, CGRectMake(0, 0, 195, 422));
    send(copy, "setForeground:"_sel, YES);
    update(mail(), copy);
    std::optional<springboard::SceneInfo> info = springboard::scene(default_id("com.example.mail"));
    EXPECT_EQ(info->frame.size.width, 195);
    EXPECT_TRUE(info->foreground);
    EXPECT_EQ(info->update_count, 1u);

    // Unsound values would reach every view hosting the scene: the scene keeps its own.
    const double nan = std::nan("");
    for (CGRect bad : {CGRectMake(0, 0, 0, 100), CGRectMake(0, 0, -5, 100), CGRectMake(nan, 0, 10, 10)}) {
        send(copy, "setFrame:"_sel, bad);
        update(mail(), copy);
    }
    send(copy, "setInterfaceOrientation:"_sel, 7l);
    update(mail(), copy);
    info = springboard::scene(default_id("com.example.mail"));
    EXPECT_EQ(info->frame.size.width, 195);
    EXPECT_EQ(info->interface_orientation, 1);
    EXPECT_EQ(info->update_count, 5u);
    EXPECT_EQ(springboard::foreground_transitions().size(), 1u) << "staying in the foreground is no transition";

    update(mail(), nil);
    update(mail(), ns::string("not settings"));
    EXPECT_EQ(springboard::scene(default_id("com.example.mail"))->update_count, 5u);
}

// FrontBoard's `settings` is a value: an immutable copy of what the scene applied,
// which no setter changes; the scene's own object (_mutableSettings up to 14.x) can
// be written directly, and only an update makes such a change the scene's.
TEST_F(Scenes, SettingsAreAValueAndWritesCountOnlyWhenHandedBack) {
    id value = send<id>(mail(), "settings"_sel);
    EXPECT_STREQ(class_getName(object_getClass(value)), "FBSSceneSettings");
    EXPECT_FALSE(responds(value, "setFrame:"_sel));
    EXPECT_NE(value, send<id>(mail(), "settings"_sel)) << "a new copy each time";

    id own = ivar(mail(), "_mutableSettings");
    ASSERT_TRUE(own);
    send(own, "setFrame:"_sel, CGRectMake(0, 0, 100, 200));
    EXPECT_EQ(springboard::scene(default_id("com.example.mail"))->frame.size.width, 390) << "not applied yet";
    EXPECT_EQ(send<CGRect>(send<id>(mail(), "settings"_sel), "frame"_sel).size.width, 390);
    update(mail(), own);
    EXPECT_EQ(springboard::scene(default_id("com.example.mail"))->frame.size.width, 100);

    send(own, "setFrame:"_sel, CGRectMake(0, 0, -1, 200));
    update(mail(), own);
    EXPECT_EQ(springboard::scene(default_id("com.example.mail"))->frame.size.width, 100);
    EXPECT_EQ(send<CGRect>(own, "frame"_sel).size.width, 100) << "the scene's own object holds what it applied";
}

// A device's scene takes an update's values when it is sent and applies them on a
// later main-queue turn: a change to the object afterwards is not part of it, and a
// read of the settings in between still shows the old values.
TEST_F(Scenes, AnUpdateIsAppliedOnTheScenesOwnSchedule) {
    Ref<> copy = send<id>(mail(), "mutableSettings"_sel);
    send(copy, "setForeground:"_sel, YES);
    send(mail(), "updateSettings:withTransitionContext:completion:"_sel, copy.get(), nil, Block<void(BOOL)>());
    send(copy, "setForeground:"_sel, NO);
    EXPECT_FALSE(send<BOOL>(send<id>(mail(), "settings"_sel), "isForeground"_sel));
    dispatch_control::run_due();
    EXPECT_FALSE(springboard::scene(default_id("com.example.mail"))->foreground) << "not on the next turn either";
    let_scenes_act();
    EXPECT_TRUE(springboard::scene(default_id("com.example.mail"))->foreground) << "the values as sent";
}

TEST_F(Scenes, TheCompletionRunsOnTheMainQueueAfterwards) {
    std::vector<bool> results;
    send(mail(), "updateSettings:withTransitionContext:completion:"_sel, send<id>(mail(), "mutableSettings"_sel), nil,
         Block<void(BOOL)>([&results](BOOL applied) { results.push_back(applied); }));
    send(mail(), "updateSettings:withTransitionContext:completion:"_sel, nil, nil,
         Block<void(BOOL)>([&results](BOOL applied) { results.push_back(applied); }));
    EXPECT_TRUE(results.empty()) << "not from inside the update";
    let_scenes_act();
    EXPECT_EQ(results, (std::vector<bool>{true, false}));
}

TEST_F(Scenes, TheSystemChangesFramesAndOrientationsThroughUpdates) {
    ASSERT_TRUE(springboard::set_scene_frame(default_id("com.example.mail"), CGRectMake(0, 0, 300, 500)));
    ASSERT_TRUE(springboard::set_scene_orientation(default_id("com.example.mail"), 4));
    EXPECT_FALSE(springboard::set_scene_frame(default_id("com.example.mail"), CGRectMake(0, 0, 0, 500)));
    EXPECT_FALSE(springboard::set_scene_orientation(default_id("com.example.mail"), 0));
    EXPECT_FALSE(springboard::set_scene_frame("sceneID:none", CGRectMake(0, 0, 10, 10)));
    id settings = send<id>(mail(), "settings"_sel);
    EXPECT_EQ(send<CGRect>(settings, "frame"_sel).size.height, 500);
    EXPECT_EQ(send<long>(settings, "interfaceOrientation"_sel), 4);
    EXPECT_EQ(springboard::scene(default_id("com.example.mail"))->update_count, 2u);
}

// The replacement a library installs on _setLayers:, counting what it sees.
struct LayerChange {
    std::vector<springboard::LayerKind> kinds;
    id manager;
    bool main_thread;
};
std::vector<LayerChange> g_changes;
void (*g_set_layers_previous)(id, SEL, id) = nullptr;
void counting_set_layers(id self, SEL sel, id layers) {
    LayerChange change{{}, self, dispatch_control::is_main_thread()};
    for (unsigned long i = 0; i < send<unsigned long>(layers, "count"_sel); ++i)
        change.kinds.push_back(
            static_cast<springboard::LayerKind>(send<long>(send<id>(layers, "objectAtIndex:"_sel, i), "kind"_sel)));
    g_changes.push_back(change);
    g_set_layers_previous(self, sel, layers);
}

TEST_F(Scenes, LayersChangeThroughTheSetLayersMessage) {
    substrate::hook_message(cls("FBSceneLayerManager"), "_setLayers:"_sel, &counting_set_layers, &g_set_layers_previous);
    id old_layer = send<id>(send<id>(send<id>(mail(), "layerManager"_sel), "layers"_sel), "firstObject"_sel);
    Ref<> kept = old_layer;

    using springboard::LayerKind;
    ASSERT_TRUE(springboard::set_scene_layers(default_id("com.example.mail"), {LayerKind::app, LayerKind::keyboard}));
    ASSERT_EQ(g_changes.size(), 1u);
    EXPECT_EQ(g_changes[0].kinds, (std::vector<LayerKind>{LayerKind::app, LayerKind::keyboard}));
    EXPECT_EQ(g_changes[0].manager, send<id>(mail(), "layerManager"_sel));
    EXPECT_TRUE(g_changes[0].main_thread);
    id layers = send<id>(send<id>(mail(), "layerManager"_sel), "layers"_sel);
    EXPECT_EQ(send<unsigned long>(layers, "count"_sel), 2ul) << "the previous implementation stored them";
    EXPECT_NE(send<id>(layers, "firstObject"_sel), old_layer) << "new layer objects";
    EXPECT_FALSE(springboard::set_scene_layers("sceneID:none", {}));

    // A launched app's scene gets its layers the same way, on its own schedule: it
    // is in the table without layers first.
    ASSERT_TRUE(springboard::launch_app("com.example.notes", true));
    dispatch_control::advance(500 * ms);
    ASSERT_TRUE(scene_for(default_id("com.example.notes")));
    EXPECT_EQ(send<unsigned long>(send<id>(send<id>(scene_for(default_id("com.example.notes")), "layerManager"_sel),
                                           "layers"_sel),
                                  "count"_sel),
              0ul);
    ASSERT_EQ(g_changes.size(), 1u);
    let_scenes_act();
    ASSERT_EQ(g_changes.size(), 2u);
    EXPECT_EQ(g_changes[1].kinds, std::vector<LayerKind>{LayerKind::app});
    EXPECT_EQ(g_changes[1].manager, send<id>(scene_for(default_id("com.example.notes")), "layerManager"_sel));
}

}  // namespace
