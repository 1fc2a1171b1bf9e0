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
    void update(id scene, id settings, Block<void(BOOL)> completion = nullptr) {
        send(scene, "updateSettings:withTransitionContext:completion:"_sel, settings, nil, completion);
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

TEST_F(Scenes, TheCompletionRunsOnTheMainQueueAfterwards) {
    std::vector<bool> results;
    update(mail(), send<id>(mail(), "mutableSettings"_sel), [&results](BOOL applied) { results.push_back(applied); });
    update(mail(), nil, [&results](BOOL applied) { results.push_back(applied); });
    EXPECT_TRUE(results.empty()) << "not from inside the update";
    dispatch_control::run_due();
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

    // A new scene gets its layers the same way.
    ASSERT_TRUE(springboard::launch_app("com.example.notes", true));
    dispatch_control::advance(500 * ms);
    ASSERT_EQ(g_changes.size(), 2u);
    EXPECT_EQ(g_changes[1].kinds, std::vector<LayerKind>{LayerKind::app});
    EXPECT_EQ(g_changes[1].manager, send<id>(scene_for(default_id("com.example.notes")), "layerManager"_sel));
}

}  // namespace
