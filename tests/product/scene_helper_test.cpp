/*
 * Checks the class methods of FWFlexHelper that find an app's scene or layer from a piece of text,
 * wake a scene or put it to sleep, and make a layer host view. A scene lookup takes an equal key
 * first and otherwise a key that contains the text, while a layer lookup goes by containment
 * alone. Wake and sleep show in the readout only after let_scenes_act, so the tests call it
 * between the message and the check.
 */
#include <gtest/gtest.h>

#include "Foundation/Foundation.h"
#include "booted_device.h"
#include "objc/message.h"
#include "objc/ref.h"
#include "springboard/device_control.h"
#include "springboard/device_readout.h"

using namespace objc;
using namespace objc::literals;
using namespace product_test;

namespace {

Class helper() { return objc_getClass("FWFlexHelper"); }

// An empty result means no scene was found: identifier sent to nil answers nil, which becomes
// empty text. The text is copied into a std::string before the pool drains.
std::string scene_named(const char* identifier) {
    AutoreleasePool pool;
    id scene = send<id>(helper(), "getFBScene:"_sel, ns::string(identifier));
    return text_of(send<id>(scene, "identifier"_sel));
}

// Goes from the layer back to its scene, because the scene's identifier tells which key the lookup
// settled on.
std::string first_layer_scene(const char* identifier) {
    AutoreleasePool pool;
    id layer = send<id>(helper(), "getFBSceneLayer:"_sel, ns::string(identifier));
    return text_of(send<id>(send<id>(layer, "scene"_sel), "identifier"_sel));
}

// With no app running, boot brings no app scenes of its own, so the table holds the keys a test
// adds, in the order it adds them.
DeviceSetup no_running_apps() {
    DeviceSetup setup = standard_setup();
    for (auto& a : setup.config.apps) a.running_at_boot = false;
    return setup;
}

}  // namespace

// A table whose keys are chosen: one merely containing the identifier, listed
// first, and one equal to it.
TEST(SceneHelper, TheExactKeyWinsTheSceneAndTheFirstContainingKeyTheLayer) {
    boot(no_running_apps());
    // The containing key goes in first, so a lookup that merely took the first hit would return it
    // and fail the exact-match check below.
    ASSERT_TRUE(springboard::add_scene("com.example.notes", "sceneID:com.example.notes-default"));
    ASSERT_TRUE(springboard::add_scene("com.example.notes", "com.example.notes"));
    EXPECT_EQ(scene_named("com.example.notes"), "com.example.notes") << "exact match first, whatever the order";
    EXPECT_EQ(first_layer_scene("com.example.notes"), "sceneID:com.example.notes-default") << "containment only";
    // Containment runs one way: the key has to contain the text asked for. A fragment from the
    // middle of a key matches, while a text that is a whole key plus more does not.
    EXPECT_EQ(scene_named("example.notes-def"), "sceneID:com.example.notes-default");
    EXPECT_EQ(scene_named("sceneID:com.example.notes-default-and-more"), "") << "longer than every key";
    EXPECT_EQ(scene_named("com.example.Notes"), "") << "case-sensitive";
    AutoreleasePool pool;
    EXPECT_EQ(send<id>(helper(), "getFBScene:"_sel, nil), nil);
}

TEST(SceneHelper, ABundleIdentifierFindsTheLongerSceneIdentifier) {
    boot(standard_setup());
    EXPECT_EQ(scene_named("com.example.maps"), "sceneID:com.example.maps-default");
    EXPECT_EQ(first_layer_scene("com.example.maps"), "sceneID:com.example.maps-default");
}

TEST(SceneHelper, WakeAndSleepWriteTheByteAndSendTheUpdate) {
    boot(standard_setup());
    std::string scene = springboard::default_scene_identifier("com.example.notes");
    // Boot may already have sent updates, so the counts below are measured from here: sleep makes
    // 1, wake 2, the repeated wake 3 and wakeUpApplication 4.
    std::size_t updates = springboard::scene(scene)->update_count;
    AutoreleasePool pool;
    send(helper(), "sleepScene:"_sel, ns::string("com.example.notes"));
    let_scenes_act();
    EXPECT_FALSE(springboard::scene(scene)->foreground);
    EXPECT_EQ(springboard::scene(scene)->update_count, updates + 1);
    send(helper(), "wakeUpScene:"_sel, ns::string("com.example.notes"));
    let_scenes_act();
    EXPECT_TRUE(springboard::scene(scene)->foreground);
    // Already in the foreground: the byte is written again and the update still sent.
    send(helper(), "wakeUpScene:"_sel, ns::string("com.example.notes"));
    let_scenes_act();
    EXPECT_TRUE(springboard::scene(scene)->foreground);
    EXPECT_EQ(springboard::scene(scene)->update_count, updates + 3);
    send(helper(), "wakeUpApplication:"_sel, ns::string("com.example.notes"));
    let_scenes_act();
    EXPECT_EQ(springboard::scene(scene)->update_count, updates + 4);
    // No scene: nothing is sent.
    std::size_t transitions = springboard::foreground_transitions().size();
    send(helper(), "sleepScene:"_sel, ns::string("com.example.none"));
    EXPECT_EQ(springboard::foreground_transitions().size(), transitions);
}

TEST(SceneHelper, ALayerHostViewCoversTheScreenEvenWithoutALayer) {
    boot(standard_setup());
    AutoreleasePool pool;
    id view = send<id>(helper(), "createLayerHostView:"_sel, ns::string("com.example.notes"));
    ASSERT_NE(view, nil);
    EXPECT_STREQ(class_getName(object_getClass(view)), "_UIContextLayerHostView");
    EXPECT_EQ(frame_of(view), CGRectMake(0, 0, 390, 844));
    // The hosted layer is checked for presence before its identifier is read through it.
    ASSERT_TRUE(springboard::hosted_layer(static_cast<UIView*>(view)));
    EXPECT_EQ(springboard::hosted_layer(static_cast<UIView*>(view))->bundle_identifier, "com.example.notes");
    // No scene matches this identifier, so there is no layer to take a size from; the frame must
    // come from the screen.
    id orphan = send<id>(helper(), "createLayerHostView:"_sel, ns::string("com.example.none"));
    EXPECT_EQ(frame_of(orphan), CGRectMake(0, 0, 390, 844));
}

// Up to 14 the table is _scenesByID; from 15 it is elsewhere, so without the add-on
// the main library finds no scene there.
TEST(SceneHelper, OnFifteenWithoutTheAddOnNoSceneIsFound) {
    boot(standard_setup({15, 0, 0}));
    // A lookup by bundle identifier succeeds on the default device, as shown above, so the empty
    // text here comes from the system version and not from the identifier.
    EXPECT_EQ(scene_named("com.example.notes"), "");
}
