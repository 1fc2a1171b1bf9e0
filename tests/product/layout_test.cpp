#include <gtest/gtest.h>

#include <dlfcn.h>

#include <cmath>
#include <optional>
#include <string>
#include <utility>

#include "Foundation/Foundation.h"
#include "booted_device.h"
#include "objc/message.h"
#include "platform/device_fs.h"
#include "objc/ref.h"
#include "springboard/device_control.h"
#include "springboard/device_readout.h"
#include "substrate/substrate.h"

using namespace objc;
using namespace objc::literals;
using namespace product_test;

namespace {

const char* const scale_mode_path = scale_mode_file;
const char* const theme_path = theme_file;
const std::string notes_scene = "sceneID:com.example.notes-default";

// A title bar 24 high, so a window's content area is its frame less 24.
std::string bar_theme() {
    return plist_xml(plist::Value::dictionary(
        {{"TitleBar",
          plist::Value::dictionary({{"Frame", plist::Value::dictionary({{"Height", plist::Value::real(24)}})}})}}));
}

DeviceSetup layout_setup(bool resized) {
    DeviceSetup setup = standard_setup();
    setup.files[theme_path] = bar_theme();
    if (resized)
        setup.files[scale_mode_path] =
            plist_xml(plist::Value::dictionary({{"com.example.notes", plist::Value::boolean(true)}}));
    return setup;
}

// A window whose content area is w x h, laid out once.
id window_with_area(double w, double h) {
    id window = make_window("com.example.notes");
    send(window, "setFrame:"_sel, CGRectMake(0, 100, w, h + 24));
    send(window, "layoutSubviews"_sel);
    return window;
}

id content(id window) { return send<id>(window, "contentView"_sel); }
CGAffineTransform transform_of(id view) { return send<CGAffineTransform>(view, "transform"_sel); }
CGRect scene_frame() { return springboard::scene(notes_scene)->frame; }

struct ScaledCase {
    long orientation;
    double w, h;       // content area
    double sx, sy;     // expected scale factors
    CGRect frame;      // expected content view frame
};

}  // namespace

TEST(Layout, TheScaledLayoutMapsTheScreenOntoTheContentArea) {
    boot(layout_setup(false));
    const ScaledCase cases[] = {
        {1, 195, 422, 0.5, 0.5, CGRectMake(0, 0, 390, 844)},
        {3, 422, 195, 0.5, 0.5, CGRectMake(0, 0, 844, 390)},
        // Upside down takes the landscape factors but keeps the frame unexchanged.
        {2, 195, 422, 195.0 / 844, 422.0 / 390, CGRectMake(0, 0, 390, 844)},
        {4, 422, 195, 0.5, 0.5, CGRectMake(0, 0, 844, 390)},
        // Free resizing: the factors differ and the content is stretched unevenly.
        {1, 300, 200, 300.0 / 390, 200.0 / 844, CGRectMake(0, 0, 390, 844)},
    };
    for (const ScaledCase& c : cases) {
        AutoreleasePool pool;
        ASSERT_TRUE(springboard::set_scene_orientation(notes_scene, c.orientation));
        id window = window_with_area(c.w, c.h);
        CGAffineTransform t = transform_of(content(window));
        EXPECT_DOUBLE_EQ(t.a, c.sx) << c.orientation;
        EXPECT_DOUBLE_EQ(t.d, c.sy) << c.orientation;
        EXPECT_EQ(t.b, 0);
        EXPECT_EQ(t.c, 0);
        EXPECT_EQ(frame_of(content(window)), c.frame) << c.orientation;
        EXPECT_EQ(scene_frame(), CGRectMake(0, 0, 390, 844)) << "the scene keeps its own size";
    }
}

// An app on a pad held landscape starts in landscape, in the screen's portrait
// space, so the scaled layout maps its 1180 x 820 onto the content area evenly.
TEST(Layout, OnALandscapePadTheAppStartsLandscapeAndScalesEvenly) {
    DeviceSetup setup = layout_setup(false);
    setup.config.idiom = 1;
    setup.config.screen_size = CGSizeMake(1180, 820);
    boot(setup);
    AutoreleasePool pool;
    EXPECT_EQ(springboard::scene(notes_scene)->interface_orientation, 3);
    id window = window_with_area(590, 410);
    CGAffineTransform t = transform_of(content(window));
    EXPECT_DOUBLE_EQ(t.a, 0.5);
    EXPECT_DOUBLE_EQ(t.d, 0.5);
    EXPECT_EQ(frame_of(content(window)), CGRectMake(0, 0, 1180, 820)) << "the portrait frame, exchanged";
}

TEST(Layout, TheResizedLayoutGivesTheSceneTheContentAreasSize) {
    boot(layout_setup(true));
    AutoreleasePool pool;
    id window = window_with_area(300, 500);
    EXPECT_EQ(scene_frame(), CGRectMake(0, 0, 390, 844)) << "the scene acts on its own schedule";
    let_scenes_act();
    EXPECT_EQ(scene_frame(), CGRectMake(0, 0, 300, 500));
    CGAffineTransform t = transform_of(content(window));
    EXPECT_EQ(t.a, 1);
    EXPECT_EQ(t.d, 1);
    EXPECT_EQ(frame_of(content(window)).origin, CGPointZero) << "moved to the content area's corner";
    ASSERT_TRUE(springboard::set_scene_orientation(notes_scene, 4));
    send(window, "layoutSubviews"_sel);
    let_scenes_act();
    EXPECT_EQ(scene_frame(), CGRectMake(0, 0, 500, 300)) << "exchanged for a landscape scene";
}

TEST(Layout, TheLayoutIsChosenAnewOnEveryPass) {
    boot(layout_setup(false));
    AutoreleasePool pool;
    id window = window_with_area(300, 500);
    EXPECT_EQ(scene_frame(), CGRectMake(0, 0, 390, 844));
    write_device_file(scale_mode_path, plist_xml(plist::Value::dictionary({{"com.example.notes", plist::Value::boolean(true)}})));
    send(window, "layoutSubviews"_sel);
    let_scenes_act();
    EXPECT_EQ(scene_frame(), CGRectMake(0, 0, 300, 500)) << "the file is read on every pass";
    // Back to scaled: the scene is not given its full-screen frame back, and the
    // factors still come from the screen.
    remove_device_file(scale_mode_path);
    send(window, "layoutSubviews"_sel);
    let_scenes_act();
    EXPECT_EQ(scene_frame(), CGRectMake(0, 0, 300, 500));
    EXPECT_DOUBLE_EQ(transform_of(content(window)).a, 300.0 / 390);
    EXPECT_EQ(frame_of(content(window)), CGRectMake(0, 0, 300, 500));
}

TEST(Layout, BothLayoutsKeepTheContentTranslation) {
    boot(layout_setup(false));
    AutoreleasePool pool;
    id window = window_with_area(195, 422);
    CGAffineTransform moved = transform_of(content(window));
    moved.tx = 5;
    moved.ty = 7;
    send(content(window), "setTransform:"_sel, moved);
    send(window, "layoutSubviews"_sel);
    EXPECT_EQ(transform_of(content(window)).tx, 5);
    EXPECT_EQ(transform_of(content(window)).ty, 7);
    write_device_file(scale_mode_path, plist_xml(plist::Value::dictionary({{"com.example.notes", plist::Value::boolean(true)}})));
    send(window, "layoutSubviews"_sel);
    EXPECT_EQ(transform_of(content(window)).a, 1);
    EXPECT_EQ(transform_of(content(window)).tx, 5);
    EXPECT_EQ(transform_of(content(window)).ty, 7);
}

namespace {
BOOL (*g_medusa_previous)(id, SEL) = nullptr;
BOOL never_medusa(id, SEL) { return NO; }
}  // namespace

TEST(Layout, AnAppThatIsNotMedusaCapableIsAlwaysScaled) {
    boot(layout_setup(true));
    substrate::hook_message(objc_getClass("SBApplication"), "isMedusaCapable"_sel, &never_medusa, &g_medusa_previous);
    AutoreleasePool pool;
    id window = window_with_area(300, 500);
    EXPECT_EQ(scene_frame(), CGRectMake(0, 0, 390, 844));
    EXPECT_DOUBLE_EQ(transform_of(content(window)).a, 300.0 / 390);
}

namespace {

// A replacement of isMedusaCapable installed after the product's, as another
// add-on's would be. It counts the queries and answers as `answer` says; it may
// rewrite the scale-mode file before it hands on.
enum class Answer { previous, no };
struct LaterReplacement {
    int queries = 0;
    Answer answer = Answer::previous;
    std::optional<std::string> rewrite;
};
LaterReplacement g_later;
BOOL (*g_later_previous)(id, SEL) = nullptr;
BOOL later_medusa(id self, SEL sel) {
    ++g_later.queries;
    if (g_later.rewrite) write_device_file(scale_mode_path, *std::exchange(g_later.rewrite, std::nullopt));
    return g_later.answer == Answer::no ? NO : g_later_previous(self, sel);
}

std::string notes_resized(bool resized) {
    return plist_xml(plist::Value::dictionary({{"com.example.notes", plist::Value::boolean(resized)}}));
}

bool is_resized(id window) { return transform_of(content(window)).a == 1; }

}  // namespace

// A pass reads the file once, and its capability query answers from that read; yet
// the query is still sent, so a later replacement of it is heard, and the next pass
// reads the file anew.
TEST(Layout, APassReadsTheFileOnceAndStillAsksTheApp) {
    boot(layout_setup(true));
    substrate::hook_message(objc_getClass("SBApplication"), "isMedusaCapable"_sel, &later_medusa, &g_later_previous);
    AutoreleasePool pool;
    id window = window_with_area(300, 500);
    EXPECT_EQ(g_later.queries, 1) << "one query per pass";
    EXPECT_TRUE(is_resized(window));

    g_later.answer = Answer::no;
    send(window, "layoutSubviews"_sel);
    EXPECT_EQ(g_later.queries, 2);
    EXPECT_FALSE(is_resized(window)) << "the later replacement's NO counts over the file's YES";

    // A change made while a pass runs belongs to the next pass: the pass keeps one
    // reading of the file throughout.
    g_later.answer = Answer::previous;
    g_later.rewrite = notes_resized(false);
    send(window, "layoutSubviews"_sel);
    EXPECT_TRUE(is_resized(window)) << "the pass answered from the file as it began";
    send(window, "layoutSubviews"_sel);
    EXPECT_EQ(g_later.queries, 4);
    EXPECT_EQ(transform_of(content(window)).a, 300.0 / 390) << "the next pass saw the file's NO";

    // Between passes too, and outside a pass the query reads the file itself.
    write_device_file(scale_mode_path, notes_resized(true));
    id app = send<id>(send<id>(objc_getClass("SBApplicationController"), "sharedInstance"_sel),
                      "applicationWithBundleIdentifier:"_sel, ns::string("com.example.notes"));
    EXPECT_TRUE(send<BOOL>(app, "isMedusaCapable"_sel));
    write_device_file(scale_mode_path, notes_resized(false));
    EXPECT_FALSE(send<BOOL>(app, "isMedusaCapable"_sel));
}

// A zero content area or a window with no scene gives finite geometry.
TEST(Layout, DegenerateCasesStayFinite) {
    boot(layout_setup(false));
    AutoreleasePool pool;
    id window = window_with_area(195, 0);
    CGAffineTransform t = transform_of(content(window));
    EXPECT_EQ(t.d, 0) << "nothing of the app is visible";
    EXPECT_TRUE(std::isfinite(frame_of(content(window)).size.width));
    id orphan = make_window("com.example.none");
    send(orphan, "layoutSubviews"_sel);
    CGRect f = frame_of(content(orphan));
    EXPECT_TRUE(std::isfinite(f.size.width) && std::isfinite(f.size.height));
    Ref<> bare = adopt(send<id>(send<id>(objc_getClass("FWWindowView"), "alloc"_sel),
                                "initWithContentView:identifier:scene:"_sel, nil, ns::string("com.example.notes"), nil));
    send(bare, "layoutSubviews"_sel);
}

TEST(Layout, IsPortraitIsExported) {
    boot(layout_setup(false));
    // The library the loader loaded from the device, found without loading it again.
    std::string library = *device::host_path("/Library/MobileSubstrate/DynamicLibraries/Vantric2.dylib");
    void* handle = ::dlopen(library.c_str(), RTLD_NOW | RTLD_NOLOAD);
    ASSERT_NE(handle, nullptr);
    auto is_portrait = reinterpret_cast<bool (*)(id)>(::dlsym(handle, "isPortrait"));
    ASSERT_NE(is_portrait, nullptr);
    AutoreleasePool pool;
    Ref<> square = adopt(send<id>(send<id>(objc_getClass("UIView"), "alloc"_sel), "initWithFrame:"_sel, CGRectMake(0, 0, 100, 100)));
    Ref<> wide = adopt(send<id>(send<id>(objc_getClass("UIView"), "alloc"_sel), "initWithFrame:"_sel, CGRectMake(0, 0, 101, 100)));
    EXPECT_TRUE(is_portrait(square));
    EXPECT_FALSE(is_portrait(wide));
    ::dlclose(handle);
}

namespace {

// The resized layout for Notes, with a title bar 20 high, so a minimised tab (24
// high) would hand the scene a strip 4 high, and the buttons a press needs.
DeviceSetup resized_row_setup(const OsRow& row) {
    DeviceSetup setup = row_setup(row);
    auto button = [](double x) {
        return plist::Value::dictionary({{"Color", rgba(1, 0, 0, 1)}, {"Frame", rect(x, 2, 16, 16)}});
    };
    setup.files[theme_path] = plist_xml(plist::Value::dictionary({
        {"TitleBar", plist::Value::dictionary({{"Frame", plist::Value::dictionary({{"Height", plist::Value::real(20)}})}})},
        {"CloseButton", button(4)},
        {"MinButton", button(40)},
    }));
    setup.files[scale_mode_path] = plist_xml(plist::Value::dictionary({{"com.example.notes", plist::Value::boolean(true)}}));
    return setup;
}

void press(id window, const char* button) { tap(screen_center(send<id>(window, sel_registerName(button)))); }

const CGRect full_scene = CGRectMake(0, 0, 390, 844);

class ResizedLayoutRows : public ::testing::TestWithParam<OsRow> {};

}  // namespace

// A resized-layout window hands the scene its content size; when the scene's last
// window closes, the scene gets back the frame it had before, so every new window
// starts from the full scene.
TEST_P(ResizedLayoutRows, ReopeningStartsFromTheFullScene) {
    boot(resized_row_setup(GetParam()));
    for (int round = 0; round < 3; ++round) {
        id window = open_from_switcher("com.example.notes");
        ASSERT_NE(window, nil) << round;
        EXPECT_EQ(frame_of(window), CGRectMake(0, 100, 195, 422 + 20)) << round;
        EXPECT_EQ(scene_frame(), CGRectMake(0, 0, 195, 422)) << round;
        press(window, "closeButton");
        advance(0.1);
        EXPECT_EQ(scene_frame(), full_scene) << round;
        EXPECT_FALSE(springboard::scene(notes_scene)->foreground) << round;
    }
}

// With two windows of the scene, the one that closes first leaves the scene awake and
// as the other sized it; the last gives back the frame from before either.
TEST_P(ResizedLayoutRows, OnlyTheLastWindowGivesTheFrameBack) {
    boot(resized_row_setup(GetParam()));
    id first = open_from_switcher("com.example.notes");
    id second = open_from_switcher("com.example.notes");
    ASSERT_TRUE(first && second);
    // Started from the resized scene (half of 195 is below the floor), the second
    // window gave the scene its own content size; it is dragged off the first.
    const CGRect by_second = CGRectMake(0, 0, 100, 211);
    ASSERT_EQ(scene_frame(), by_second);
    CGPoint bar = screen_center(send<id>(second, "titleBar"_sel));
    drag(bar, CGPointMake(bar.x + 200, bar.y + 400));
    press(first, "closeButton");
    advance(0.1);
    EXPECT_EQ(scene_frame(), by_second);
    EXPECT_TRUE(springboard::scene(notes_scene)->foreground);
    press(second, "closeButton");
    advance(0.1);
    EXPECT_EQ(scene_frame(), full_scene);
    EXPECT_FALSE(springboard::scene(notes_scene)->foreground);
}

// Minimised, the window hands the scene nothing (its content area is the tab's
// strip); restored, it lays out again at its size.
TEST_P(ResizedLayoutRows, MinimisedTheSceneKeepsItsFrame) {
    boot(resized_row_setup(GetParam()));
    id window = open_from_switcher("com.example.notes");
    ASSERT_NE(window, nil);
    const CGRect resized = scene_frame();
    ASSERT_EQ(resized, CGRectMake(0, 0, 195, 422));
    const std::size_t updates = springboard::scene(notes_scene)->update_count;
    press(window, "minButton");
    advance(0.3);
    EXPECT_EQ(scene_frame(), resized);
    EXPECT_EQ(springboard::scene(notes_scene)->update_count, updates) << "nothing handed while minimised";
    press(window, "minButton");  // the tab is all minimise button
    advance(0.3);
    EXPECT_TRUE(send<BOOL>(window, "isOpen"_sel));
    EXPECT_EQ(scene_frame(), resized);
    EXPECT_GT(springboard::scene(notes_scene)->update_count, updates) << "laid out again";
}

INSTANTIATE_TEST_SUITE_P(Rows, ResizedLayoutRows, ::testing::ValuesIn(os_rows()), os_row_test_name);
