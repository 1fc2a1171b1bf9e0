// Layer-host views know their layer, so a renderer can follow a scene's current frame
// through them; containers made for nothing host nothing.

#include "springboard_test_support.h"

using namespace springboard_test;

namespace {

// Builds layer-host containers through Objective-C selectors on a freshly booted pad and checks
// what hosted_layer says of the views they make. The path runs from a scene through its layer
// manager to a layer and then to a host view, from which hosted_layer reports the scene's present
// state. Containers made for nil take the same calls and stay empty. Each invalidate adds to a
// bounded log, which the last test overfills.
class Hosting : public ::testing::Test {
protected:
    void SetUp() override { boot_and_launch(device_config({15, 0, 0}, 1, root)); }
    Ref<> container_for(id scene) {
        // The result of alloc and init is already owned, hence adopt.
        return adopt(send<id>(send<id>(as_id(cls("_UISceneLayerHostContainerView")), "alloc"_sel),
                              "initWithScene:debugDescription:"_sel, scene, ns::string("")));
    }
    DeviceRoot root;
};

TEST_F(Hosting, AHostViewFollowsItsScene) {
    const std::string mail = default_id("com.example.mail");
    id scene = scene_for(mail);
    Ref<> container = container_for(scene);
    id layer = send<id>(send<id>(send<id>(scene, "layerManager"_sel), "layers"_sel), "firstObject"_sel);
    Ref<> host = send<id>(container, "_createHostViewForLayer:"_sel, layer);

    std::optional<springboard::HostedLayer> hosted = springboard::hosted_layer(static_cast<UIView*>(host.get()));
    ASSERT_TRUE(hosted);
    EXPECT_EQ(hosted->kind, springboard::LayerKind::app);
    EXPECT_EQ(hosted->scene_identifier, mail);
    EXPECT_EQ(hosted->bundle_identifier, "com.example.mail");
    EXPECT_TRUE(hosted->scene_in_table && hosted->layer_current);

    ASSERT_TRUE(springboard::set_scene_frame(mail, CGRectMake(0, 0, 410, 590)));
    EXPECT_EQ(springboard::hosted_layer(static_cast<UIView*>(host.get()))->scene_frame.size.width, 410);

    // The new layer has the same kind as the old one, so layer_current must go by the layer
    // itself, not by its kind.
    ASSERT_TRUE(springboard::set_scene_layers(mail, {springboard::LayerKind::app}));
    EXPECT_FALSE(springboard::hosted_layer(static_cast<UIView*>(host.get()))->layer_current) << "replaced";
    ASSERT_TRUE(springboard::terminate_app("com.example.mail"));
    // The answer is still filled after the app ends; the loss shows in scene_in_table.
    hosted = springboard::hosted_layer(static_cast<UIView*>(host.get()));
    EXPECT_FALSE(hosted->scene_in_table);

    EXPECT_FALSE(springboard::hosted_layer(static_cast<UIView*>(container.get()))) << "not a host view";
    EXPECT_FALSE(springboard::hosted_layer(nullptr));
}

TEST_F(Hosting, AContainerForNoSceneHostsNothing) {
    Ref<> container = container_for(nil);
    EXPECT_FALSE(send<id>(container, "scene"_sel));
    const CGRect frame = send<CGRect>(container, "frame"_sel);
    EXPECT_EQ(frame.size.width, 0);
    EXPECT_FALSE(send<id>(container, "_createHostViewForLayer:"_sel, ns::string("not a layer")));
    send(container, "invalidate"_sel);
    ASSERT_EQ(springboard::invalidate_log().size(), 1u);
    EXPECT_EQ(springboard::invalidate_log()[0].scene_identifier, "");

    // The class is right but there is no layer, so the class alone does not earn an answer.
    Ref<> orphan = adopt(send<id>(send<id>(as_id(cls("_UIContextLayerHostView")), "alloc"_sel), "initWithSceneLayer:"_sel, nil));
    EXPECT_FALSE(send<id>(orphan, "sceneLayer"_sel));
    EXPECT_FALSE(springboard::hosted_layer(static_cast<UIView*>(orphan.get())));
}

// A device that runs for hours keeps the last log_capacity invalidations and counts
// them all.
TEST_F(Hosting, TheLogKeepsItsLastRecordsAndCountsAll) {
    const std::string mail = default_id("com.example.mail");
    // Past twice the capacity, so old records are displaced more than once.
    const std::size_t total = springboard::log_capacity * 2 + 5;
    for (std::size_t i = 0; i < total; ++i) {
        AutoreleasePool pool;
        // The third call from the end is marked with a real scene. Were the capacity 100, that is
        // call 202 of 0 to 204; the log keeps 105 to 204, which puts it at index 97, again third
        // from the end.
        Ref<> container = container_for(i + 3 == total ? scene_for(mail) : nil);
        send(container, "invalidate"_sel);
    }
    EXPECT_EQ(springboard::log_counts().invalidations, total);
    std::vector<springboard::InvalidateRecord> kept = springboard::invalidate_log();
    ASSERT_EQ(kept.size(), springboard::log_capacity);
    for (std::size_t i = 0; i < kept.size(); ++i)
        EXPECT_EQ(kept[i].scene_identifier, i + 3 == kept.size() ? mail : "") << i << ": oldest first";
}

}  // namespace
