#include <gtest/gtest.h>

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

const std::string notes_scene = "sceneID:com.example.notes-default";
const std::string maps_scene = "sceneID:com.example.maps-default";

DeviceSetup with_layers(std::vector<LayerKind> notes, std::vector<LayerKind> maps = {LayerKind::app}) {
    DeviceSetup setup = standard_setup();
    setup.config.apps[0].layers = notes;
    setup.config.apps[1].layers = maps;
    return setup;
}

std::vector<UIView*> subviews_of(id view) { return uikit_control::view_info(static_cast<UIView*>(view)).subviews; }
id content(id window) { return send<id>(window, "contentView"_sel); }

id open_window(const char* bundle) {
    id window = make_window(bundle);
    send(overlay(), "addSubview:"_sel, window);
    send(window, "updateLayers"_sel);
    return window;
}

UIWindow* external_layer_window() {
    for (UIWindow* w : uikit_control::visible_windows()) {
        uikit_control::ViewInfo info = uikit_control::view_info(w);
        if (info.class_name == "FWPassthroughWindow" && info.window_level == 10000.0) return w;
    }
    return nullptr;
}

std::vector<LayerKind> kinds_of(const std::vector<UIView*>& host_views) {
    std::vector<LayerKind> kinds;
    for (UIView* v : host_views) kinds.push_back(springboard::hosted_layer(v)->kind);
    return kinds;
}

int g_layouts = 0;
void (*g_layout_previous)(id, SEL) = nullptr;
void counting_layout(id self, SEL sel) {
    ++g_layouts;
    g_layout_previous(self, sel);
}

}  // namespace

TEST(LayerRefresh, HostViewsAreMadeAnewPerLayerAndExternalOnesMoveOut) {
    boot(with_layers({LayerKind::app, LayerKind::external, LayerKind::app}));
    AutoreleasePool pool;
    id window = open_window("com.example.notes");
    std::vector<UIView*> hosts = subviews_of(content(window));
    EXPECT_EQ(kinds_of(hosts), (std::vector<LayerKind>{LayerKind::app, LayerKind::app})) << "in layer order";
    for (UIView* host : hosts) EXPECT_EQ(frame_of(host), frame_of(content(window))) << "the content view's frame";
    UIWindow* external = external_layer_window();
    ASSERT_NE(external, nullptr);
    EXPECT_EQ(kinds_of(subviews_of(external)), (std::vector<LayerKind>{LayerKind::external}));
    EXPECT_EQ(frame_of(external), CGRectMake(0, 0, 390, 844));
    EXPECT_STREQ(class_getName(object_getClass(subviews_of(external)[0])), "_UIExternalSceneLayerHostView");

    // A second refresh leaves the same views' count: the content view is emptied first.
    send(window, "updateLayers"_sel);
    EXPECT_EQ(subviews_of(content(window)).size(), 2u);
    EXPECT_NE(subviews_of(content(window))[0], hosts[0]) << "nothing is reused";
    EXPECT_EQ(subviews_of(external).size(), 1u);
    EXPECT_EQ(external_layer_window(), external) << "made once";
}

TEST(LayerRefresh, TheExternalWindowShowsTheLastRefreshedWindowsLayer) {
    boot(with_layers({LayerKind::external}, {LayerKind::app, LayerKind::external}));
    AutoreleasePool pool;
    open_window("com.example.notes");
    open_window("com.example.maps");
    std::vector<UIView*> shown = subviews_of(external_layer_window());
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(springboard::hosted_layer(shown[0])->bundle_identifier, "com.example.maps");
    // The device turning later does not change the external window's frame.
    springboard::turn_device(3);
    advance(1);
    EXPECT_EQ(frame_of(external_layer_window()), CGRectMake(0, 0, 390, 844));
}

TEST(LayerRefresh, AForeignSubviewIsRemovedAndAMinimisedWindowIsLeftAlone) {
    boot(with_layers({LayerKind::app}));
    substrate::hook_message(objc_getClass("FWWindowView"), "layoutSubviews"_sel, &counting_layout, &g_layout_previous);
    AutoreleasePool pool;
    id window = open_window("com.example.notes");
    Ref<> foreign = adopt(send<id>(send<id>(objc_getClass("UIView"), "alloc"_sel), "init"_sel));
    send(content(window), "addSubview:"_sel, foreign);
    send(window, "updateLayers"_sel);
    EXPECT_EQ(send<id>(foreign, "superview"_sel), nil);

    send(window, "setIsOpen:"_sel, NO);
    std::vector<UIView*> before = subviews_of(content(window));
    ASSERT_TRUE(springboard::set_scene_layers(notes_scene, {LayerKind::app, LayerKind::app}));
    int layouts = g_layouts;
    send(window, "updateLayers"_sel);
    EXPECT_EQ(subviews_of(content(window)), before) << "untouched while minimised";
    EXPECT_EQ(g_layouts, layouts) << "and not laid out";
}

TEST(LayerRefresh, NoSceneLeavesAnEmptyContentViewAndStillLaysOut) {
    boot(with_layers({LayerKind::app}));
    substrate::hook_message(objc_getClass("FWWindowView"), "layoutSubviews"_sel, &counting_layout, &g_layout_previous);
    AutoreleasePool pool;
    id window = make_window("com.example.none");
    int layouts = g_layouts;
    send(window, "updateLayers"_sel);
    EXPECT_TRUE(subviews_of(content(window)).empty());
    EXPECT_EQ(g_layouts, layouts + 1);
}

// The external-layer window lies over every floating window; only the external
// scene's own panel takes touches, so the windows below stay usable.
TEST(LayerRefresh, TheExternalLayerWindowLetsTouchesThroughOutsideItsPanel) {
    boot(with_layers({LayerKind::app, LayerKind::external}));
    id back = open_window("com.example.notes");
    id front = open_window("com.example.maps");
    send(back, "setFrame:"_sel, CGRectMake(10, 60, 200, 300));
    send(front, "setFrame:"_sel, CGRectMake(150, 400, 200, 300));
    run_until_idle();
    ASSERT_NE(external_layer_window(), nullptr);
    tap(screen_center(send<id>(back, "titleBar"_sel)));
    EXPECT_EQ(floating_windows().back(), back) << "the tap reached the title bar below";
    // Inside the panel the external scene takes the touch.
    CGRect panel = springboard::external_panel_rect(CGRectMake(0, 0, 390, 844));
    UIView* hit = uikit_control::touch_target(CGPointMake(panel.origin.x + 10, panel.origin.y + 10));
    EXPECT_STREQ(class_getName(object_getClass(hit)), "_UIExternalSceneLayerHostView");
}
