// Layer-host views on a booted home screen: the app's face at the scene's current
// size, scaled with its view, and the keyboard and external panels.

#include <unistd.h>

#include <filesystem>

#include "app_face.h"
#include "render_test_support.h"
#include "springboard/device.h"
#include "springboard/device_control.h"
#include "springboard/device_readout.h"

using namespace render_test;

namespace {

// Boots a device with one running app whose scene has three layers, hangs host views for those
// layers in a window above the home screen, draws the screen and checks single pixels. The black
// content area makes an uncovered point known, so in most places a check tells the app's colour
// from black. host_view looks the scene up by scene_id at each call, so a case can point it at
// another scene by changing that string. Cases that need the whole screen reset the area's frame
// first.
const std::string notes = "com.example.notes";

class HostDrawing : public ::testing::Test {
protected:
    void SetUp() override {
        // The process id keeps test processes that run side by side out of each other's directory;
        // cases within one process reuse the path after TearDown has removed it.
        root = std::filesystem::temp_directory_path() / ("render_root_" + std::to_string(::getpid()));
        std::filesystem::create_directories(root);
        springboard::DeviceConfig config;
        springboard::AppConfig app;
        app.bundle_identifier = notes;
        app.display_name = "Notes";
        app.running_at_boot = true;
        // The order matters: host_view's index counts along this list, so 0 is the app, 1 the
        // keyboard and 2 the external layer.
        app.layers = {springboard::LayerKind::app, springboard::LayerKind::keyboard, springboard::LayerKind::external};
        config.apps = {app};
        config.root = root.string();
        std::string error;
        // A failed assertion here ends SetUp, and GoogleTest then skips the case's body, so no
        // case runs on a device that did not boot.
        ASSERT_TRUE(springboard::boot(config, &error)) << error;
        dispatch_control::run_due();
        scene_id = springboard::default_scene_identifier(notes);
        // Above the home screen, a window with a clipping content area, as a
        // floating window has.
        window = make_window(CGRectMake(0, 0, 390, 844), 100);
        // Half of the 390 by 844 scene, moved down by 100: the area takes x 0 to 195 and y 100 to
        // 522 on the screen.
        area = make_view(CGRectMake(0, 100, 195, 422));
        send(area, "setClipsToBounds:"_sel, YES);
        set_background(area, color(0, 0, 0));
        add(window, area);
    }
    void TearDown() override { std::filesystem::remove_all(root); }

    // A host view for the scene's layer at `index`, made as the home screen makes it.
    Ref<> host_view(std::size_t index) {
        // Scenes are found through instance variables: the manager's _workspace, then its
        // _allScenesByID table, keyed by scene identifier.
        id scene =
            send<id>(ivar(ivar(send<id>(cls("FBSceneManager"), "sharedInstance"_sel), "_workspace"), "_allScenesByID"),
                     "objectForKey:"_sel, ns::string(scene_id).get());
        id layers = send<id>(send<id>(scene, "layerManager"_sel), "layers"_sel);
        Ref<> container = adopt(send<id>(send<id>(cls("_UISceneLayerHostContainerView"), "alloc"_sel),
                                         "initWithScene:debugDescription:"_sel, scene, ns::string("test").get()));
        // The index must be below the scene's number of layers. The container is local to this
        // call; the caller gets just the host view and puts it where the case wants it.
        return Ref<>(
            send<id>(container, "_createHostViewForLayer:"_sel, send<id>(layers, "objectAtIndex:"_sel, index)));
    }
    // Finds instance variables of superclasses too, and gives nil for a nil object or an unknown
    // name.
    static id ivar(id object, const char* name) {
        Ivar found = object ? class_getInstanceVariable(object_getClass(object), name) : nullptr;
        return found ? object_getIvar(object, found) : nil;
    }
    static Pixel face() { return app_pixel(notes); }

    std::filesystem::path root;
    std::string scene_id;
    Ref<> window, area;
};

// Scene points (8, y) lie left of the face's content rows: the app's colour shows.
TEST_F(HostDrawing, TheScaledLayoutShowsTheWholeAppShrunkIntoTheContentArea) {
    // As the scaled layout leaves it: the content view scaled by half and framed at
    // the scene's frame, the host view framed likewise inside it.
    Ref<> content = make_view(CGRectZero);
    send(content, "setTransform:"_sel, CGAffineTransformMakeScale(0.5, 0.5));
    // Set after the transform on purpose: UIKit then works the bounds back to 780 by 1688, and a
    // host framed 390 by 844 inside covers 195 by 422 on screen. The other order would shrink the
    // view about its centre and leave it off the area's corner.
    send(content, "setFrame:"_sel, CGRectMake(0, 0, 390, 844));
    add(area, content);
    Ref<> host = host_view(0);
    send(host, "setFrame:"_sel, send<CGRect>(content, "frame"_sel));
    add(content, host);
    const Frame frame = draw();
    // Screen point (x, y) shows scene point (2x, 2(y - 100)), so (2, 300) is scene (4, 400).
    EXPECT_TRUE(near(at(frame, 2, 100 + 200), face(), 3)) << "scene (4, 400) half-way down the area";
    EXPECT_TRUE(near(at(frame, 2, 100 + 420), face(), 3)) << "scene (4, 840) at the area's bottom";
    EXPECT_TRUE(near(at(frame, 193, 100 + 300), face(), 3)) << "scene (386, 600) at the area's right";
    // The window has no background, so what lies behind shows at x = 197; the check can ask only
    // that it is not the face.
    EXPECT_FALSE(near(at(frame, 197, 300), face(), 3)) << "nothing beyond the area";
    EXPECT_FALSE(near(at(frame, 2, 100 + 10), face(), 3)) << "the status-bar strip is darker";
}

TEST_F(HostDrawing, TheFaceFollowsTheScenesCurrentFrameAndOrientation) {
    send(area, "setFrame:"_sel, CGRectMake(0, 0, 390, 844));
    Ref<> host = host_view(0);
    add(area, host);
    // The host view exists before the scene's frame changes and is not touched again, so the
    // checks hold only if the size is read while drawing.
    ASSERT_TRUE(springboard::set_scene_frame(scene_id, CGRectMake(0, 0, 300, 500)));
    Frame frame = draw();
    EXPECT_TRUE(near(at(frame, 4, 490), face(), 3));
    EXPECT_TRUE(near(at(frame, 296, 100), face(), 3)) << "scene (296, 100), right of the rows";
    EXPECT_TRUE(near(at(frame, 304, 100), Pixel{0, 0, 0, 255})) << "the host view's own bounds do not count";
    EXPECT_TRUE(near(at(frame, 4, 510), Pixel{0, 0, 0, 255}));

    ASSERT_TRUE(springboard::set_scene_frame(scene_id, CGRectMake(0, 0, 390, 844)));
    // Orientation 3 is a landscape one: the sides swap, so the face now ends at y = 390, between
    // the two points checked.
    ASSERT_TRUE(springboard::set_scene_orientation(scene_id, 3));
    frame = draw();
    EXPECT_TRUE(near(at(frame, 4, 380), face(), 3)) << "landscape: 844 wide, 390 high";
    EXPECT_TRUE(near(at(frame, 4, 400), Pixel{0, 0, 0, 255}));
}

TEST_F(HostDrawing, KeyboardAndExternalLayersShowTheirPanelsInTheirViews) {
    send(area, "setFrame:"_sel, CGRectMake(0, 0, 390, 844));
    Ref<> keyboard = host_view(1);
    ASSERT_STREQ(class_getName(object_getClass(keyboard.get())), "_UIKeyboardLayerHostView");
    add(area, keyboard);
    Frame frame = draw();
    // Points sampled every two points that are not the area's black.
    auto differs = [&](CGRect r) {
        int n = 0;
        for (double y = r.origin.y; y < r.origin.y + r.size.height; y += 2)
            for (double x = r.origin.x; x < r.origin.x + r.size.width; x += 2)
                if (!near(at(frame, x, y), Pixel{0, 0, 0, 255}, 8)) ++n;
        return n;
    };
    // Sampling every two points gives 195 by 100 samples in this strip, and more than nine tenths
    // of them must differ from black.
    EXPECT_GT(differs(CGRectMake(0, 844 - 200, 390, 200)), 195 * 100 * 9 / 10) << "keys at the bottom";
    EXPECT_EQ(differs(CGRectMake(0, 0, 390, 60)), 0) << "nothing at the top";
    // Taken out so that the count below is the external panel's alone.
    send(keyboard, "removeFromSuperview"_sel);

    Ref<> external = host_view(2);
    ASSERT_STREQ(class_getName(object_getClass(external.get())), "_UIExternalSceneLayerHostView");
    add(area, external);
    // The lambda holds frame by reference, so it samples this new drawing from here on.
    frame = draw();
    const int panel = differs(CGRectMake(0, 0, 390, 844));
    // The limits count samples, two points apart: 110 by 62 samples stand for 220 by 124 points,
    // and 112 by 64 for 224 by 128.
    EXPECT_GT(panel, 110 * 62 * 9 / 10);
    EXPECT_LT(panel, 112 * 64) << "a small panel, not the whole view";
}

TEST_F(HostDrawing, AHostViewShowsNothingOnceItsSceneIsGone) {
    send(area, "setFrame:"_sel, CGRectMake(0, 0, 390, 844));
    add(area, host_view(0));
    EXPECT_TRUE(near(at(draw(), 4, 400), face(), 3));
    // The host view stays in the tree; just its scene goes, and the area's black must show again.
    ASSERT_TRUE(springboard::terminate_app(notes));
    EXPECT_TRUE(near(at(draw(), 4, 400), Pixel{0, 0, 0, 255}));
}

TEST_F(HostDrawing, EachAppHasAColourOfItsOwn) {
    ASSERT_TRUE(springboard::add_scene("com.example.elsewhere", "sceneID:com.example.elsewhere-default"));
    send(area, "setFrame:"_sel, CGRectMake(0, 0, 390, 844));
    add(area, host_view(0));
    // Redirects host_view to the second scene, whose first layer is then index 0.
    scene_id = "sceneID:com.example.elsewhere-default";
    Ref<> other = host_view(0);
    // Shifted by 200 so that the first face stays visible on the left: x = 4 reads one app, x =
    // 204 the other.
    send(other, "setFrame:"_sel, CGRectMake(200, 0, 390, 844));
    add(area, other);
    const Frame frame = draw();
    const Pixel elsewhere = app_pixel("com.example.elsewhere");
    EXPECT_TRUE(near(at(frame, 4, 400), face(), 3));
    EXPECT_TRUE(near(at(frame, 204, 400), elsewhere, 3));
    const int apart = std::abs(face().red - elsewhere.red) + std::abs(face().green - elsewhere.green) +
                      std::abs(face().blue - elsewhere.blue);
    // The two pixel checks would also pass if both apps had one colour. The sum over three
    // channels must exceed 60, well above the 3 per channel that those checks forgive.
    EXPECT_GT(apart, 60);
}

}  // namespace
