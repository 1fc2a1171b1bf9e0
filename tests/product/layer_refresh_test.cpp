#include <gtest/gtest.h>

#include <algorithm>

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

namespace {

// The host views of the windows above the overlay (external and keyboard layers).
std::vector<UIView*> layer_window_hosts() {
    std::vector<UIView*> hosts;
    for (UIWindow* w : uikit_control::visible_windows()) {
        uikit_control::ViewInfo info = uikit_control::view_info(w);
        if (info.class_name == "FWPassthroughWindow" && info.window_level == 10000.0)
            hosts.insert(hosts.end(), info.subviews.begin(), info.subviews.end());
    }
    return hosts;
}

std::string kind_name(LayerKind kind) {
    switch (kind) {
    case LayerKind::app: return "app";
    case LayerKind::external: return "external";
    case LayerKind::keyboard: return "keyboard";
    }
    return "?";
}

std::vector<std::string> sorted_names(const std::vector<LayerKind>& kinds) {
    std::vector<std::string> names;
    for (LayerKind kind : kinds) names.push_back(kind_name(kind));
    std::sort(names.begin(), names.end());
    return names;
}

// What the screen shows of the window's scene, in the window and above it: the
// kinds of the host views, sorted, "stale-" in front of a layer the scene no longer
// has.
std::vector<std::string> shown(id window) {
    std::vector<UIView*> hosts = subviews_of(content(window));
    for (UIView* host : layer_window_hosts()) hosts.push_back(host);
    std::string scene = text_of(send<id>(send<id>(window, "scene"_sel), "identifier"_sel));
    std::vector<std::string> names;
    for (UIView* host : hosts) {
        std::optional<springboard::HostedLayer> hosted = springboard::hosted_layer(host);
        if (!hosted || hosted->scene_identifier != scene) continue;
        names.push_back((hosted->layer_current ? "" : "stale-") + kind_name(hosted->kind));
    }
    std::sort(names.begin(), names.end());
    return names;
}

std::size_t hosts_of_scene(const std::string& scene) {
    std::size_t count = 0;
    for (UIView* host : layer_window_hosts())
        if (std::optional<springboard::HostedLayer> hosted = springboard::hosted_layer(host))
            count += hosted->scene_identifier == scene;
    return count;
}

void press(id window, const char* button) { tap(screen_center(send<id>(window, sel_registerName(button)))); }

class LayersOnEveryRow : public ::testing::TestWithParam<OsRow> {};

}  // namespace

// Each change of the scene's layers shows at once, in the window or in the layer
// windows above it: the refresh runs once the layers are stored, and a layer the
// scene drops leaves the screen.
TEST_P(LayersOnEveryRow, EachChangeShowsTheLayersBeingSet) {
    boot(row_setup(GetParam()));
    id window = open_from_switcher("com.example.notes");
    ASSERT_NE(window, nil);
    using K = LayerKind;
    const std::vector<LayerKind> changes[] = {
        {K::app, K::keyboard}, {K::app}, {K::app, K::external}, {K::app}, {K::app, K::external, K::keyboard}, {K::app, K::app},
    };
    for (const std::vector<LayerKind>& kinds : changes) {
        ASSERT_TRUE(springboard::set_scene_layers(notes_scene, kinds));
        EXPECT_EQ(shown(window), sorted_names(kinds));
    }
}

// A minimised window skips refreshes; restoring refreshes it at once, so it shows
// the layers the scene has now.
TEST_P(LayersOnEveryRow, RestoringShowsTheLayersOfNow) {
    boot(row_setup(GetParam()));
    id window = open_from_switcher("com.example.notes");
    ASSERT_NE(window, nil);
    press(window, "minButton");
    advance(0.3);
    const std::vector<LayerKind> kinds = {LayerKind::app, LayerKind::external, LayerKind::keyboard};
    ASSERT_TRUE(springboard::set_scene_layers(notes_scene, kinds));
    EXPECT_EQ(shown(window), std::vector<std::string>{"stale-app"}) << "minimised: untouched";
    press(window, "minButton");
    EXPECT_EQ(shown(window), sorted_names(kinds));
}

// The host views a restore makes take the frame of the content laid out for the
// restored size, as those of a window never minimised, not the tab's.
TEST_P(LayersOnEveryRow, RestoredHostViewsFillTheContent) {
    boot(row_setup(GetParam()));
    id window = open_from_switcher("com.example.notes");
    ASSERT_NE(window, nil);
    const CGRect before = frame_of(subviews_of(content(window)).at(0));
    press(window, "minButton");
    advance(0.3);
    press(window, "minButton");
    advance(0.3);
    std::vector<UIView*> hosts = subviews_of(content(window));
    ASSERT_EQ(hosts.size(), 1u);
    EXPECT_EQ(frame_of(hosts[0]), before);
}

// Closing or minimising a window takes along the host views it placed in the layer
// windows above the overlay; those another window placed (here a second window of
// the same scene, refreshed after it) stay.
TEST_P(LayersOnEveryRow, LayersLeaveWithTheWindowThatPlacedThem) {
    DeviceSetup setup = row_setup(GetParam());
    setup.config.apps[0].layers = {LayerKind::app, LayerKind::external, LayerKind::keyboard};
    boot(setup);
    id first = open_from_switcher("com.example.notes");
    id second = open_from_switcher("com.example.notes");
    ASSERT_TRUE(first && second);
    send(second, "setFrame:"_sel, CGRectMake(150, 450, 195, 300));
    run_until_idle();
    ASSERT_TRUE(springboard::set_scene_layers(notes_scene, setup.config.apps[0].layers));  // the second refreshes last
    const std::size_t placed = hosts_of_scene(notes_scene);
    ASSERT_EQ(placed, GetParam().os.major >= 14 ? 2u : 1u) << "the external layer, and the keyboard from 14";

    press(first, "closeButton");
    EXPECT_EQ(hosts_of_scene(notes_scene), placed) << "the second window's stay";
    press(second, "minButton");
    EXPECT_EQ(hosts_of_scene(notes_scene), 0u) << "minimised, it shows no layers";
    advance(0.3);
    press(second, "minButton");
    EXPECT_EQ(hosts_of_scene(notes_scene), placed) << "restored, they are back";
    advance(0.3);
    press(second, "closeButton");
    EXPECT_EQ(hosts_of_scene(notes_scene), 0u);
}

// A window opened from the switcher, built around host views made directly, shows
// an external scene in the external-layer window from the start, not scaled inside.
TEST_P(LayersOnEveryRow, ASwitcherWindowKeepsNoExternalLayerInside) {
    DeviceSetup setup = row_setup(GetParam());
    setup.config.apps[0].layers = {LayerKind::app, LayerKind::external};
    boot(setup);
    id window = open_from_switcher("com.example.notes");
    ASSERT_NE(window, nil);
    EXPECT_EQ(kinds_of(subviews_of(content(window))), std::vector<LayerKind>{LayerKind::app});
    ASSERT_NE(external_layer_window(), nullptr);
    EXPECT_EQ(kinds_of(subviews_of(external_layer_window())), std::vector<LayerKind>{LayerKind::external});
    press(window, "closeButton");
    EXPECT_TRUE(subviews_of(external_layer_window()).empty()) << "it leaves with its window";
}

INSTANTIATE_TEST_SUITE_P(Rows, LayersOnEveryRow, ::testing::ValuesIn(os_rows()), os_row_test_name);

namespace {

class KeyboardRows : public ::testing::TestWithParam<OsRow> {};

std::vector<OsRow> keyboard_window_rows() {
    std::vector<OsRow> rows = os_rows(Idioms::phone_and_pad);
    std::erase_if(rows, [](const OsRow& row) { return row.os.major < 14; });
    return rows;
}

}  // namespace

// On 14 and later a window opened from the switcher, built around host views made
// directly, shows its keyboard in the keyboard-layer window from the start.
TEST_P(KeyboardRows, ASwitcherWindowKeepsNoKeyboardInside) {
    DeviceSetup setup = row_setup(GetParam());
    setup.config.apps[0].layers = {LayerKind::app, LayerKind::keyboard};
    boot(setup);
    id window = open_from_switcher("com.example.notes");
    ASSERT_NE(window, nil);
    EXPECT_EQ(kinds_of(subviews_of(content(window))), std::vector<LayerKind>{LayerKind::app});
    EXPECT_EQ(shown(window), (std::vector<std::string>{"app", "keyboard"}));
}

INSTANTIATE_TEST_SUITE_P(Rows, KeyboardRows, ::testing::ValuesIn(keyboard_window_rows()), os_row_test_name);
