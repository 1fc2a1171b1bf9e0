/*
 * Tests three hooks of the main library on system classes, with the add-on left out. The first
 * decides whether an app may be resized, from a property list on the device that takes priority
 * over the system's answer. The second reads an app and scene identifier out of a switcher card's
 * layout. The third turns a change of a scene's layers into one refresh of the floating windows,
 * which is counted by wrapping updateLayers.
 */
#include <gtest/gtest.h>

#include "Foundation/Foundation.h"
#include "booted_device.h"
#include "objc/message.h"
#include "objc/ref.h"
#include "springboard/device_control.h"
#include "springboard/device_readout.h"
#include "substrate/substrate.h"

using namespace objc;
using namespace objc::literals;
using namespace product_test;

namespace {

const std::string scale_mode_path = scale_mode_file;

// Builds the text of the file, with bundle identifiers as keys, in the XML form that the device
// would hold.
std::string scale_modes(std::initializer_list<std::pair<const char*, plist::Value>> entries) {
    plist::Dictionary dict;
    for (const auto& [key, value] : entries) dict.push_back({key, value});
    return plist_xml(plist::Value::dictionary(dict));
}

bool medusa(const char* bundle_identifier) {
    AutoreleasePool pool;
    id controller = send<id>(objc_getClass("SBApplicationController"), "sharedInstance"_sel);
    id app = send<id>(controller, "applicationWithBundleIdentifier:"_sel, ns::string(bundle_identifier));
    // The question goes through the app object that the system hands out, so the answer includes
    // whatever the hook makes of the file.
    return send<BOOL>(app, "isMedusaCapable"_sel);
}

DeviceSetup setup_with_system_answers() {
    DeviceSetup setup = standard_setup();
    // The system gives the two apps opposite answers, so an override is visible in both
    // directions, and a row with no override must show true and false.
    setup.config.apps[0].medusa_capable = true;   // Notes
    setup.config.apps[1].medusa_capable = false;  // Maps
    return setup;
}

}  // namespace

TEST(ScaleMode, TheFileOverridesTheSystemPerAppAndIsReadAnewEachQuery) {
    boot(setup_with_system_answers());
    struct Case {
        const char* what;
        std::optional<std::string> file;
        bool notes, maps;
    };
    // The last two columns are the answers expected for Notes and Maps. The system alone gives
    // true and false; a file with NO for Notes gives false and false, as Maps has no entry and
    // keeps the system's answer. Files that cannot be used count as no file.
    const Case cases[] = {
        {"no file: the system answers", std::nullopt, true, false},
        {"NO over a system YES", scale_modes({{"com.example.notes", plist::Value::boolean(false)}}), false, false},
        {"YES over a system NO", scale_modes({{"com.example.maps", plist::Value::boolean(true)}}), true, true},
        {"other apps only", scale_modes({{"com.example.other", plist::Value::boolean(false)}}), true, false},
        {"a number reads as a Boolean", scale_modes({{"com.example.maps", plist::Value::integer(2)}}), true, true},
        {"not a property list", std::string("garbage"), true, false},
        {"root not a dictionary", plist_xml(plist::Value::array({plist::Value::boolean(true)})), true, false},
    };
    // One process, so the file changing between queries is what each row shows.
    for (const Case& c : cases) {
        if (c.file)
            write_device_file(scale_mode_path, *c.file);
        else
            remove_device_file(scale_mode_path);
        // Both apps are asked in every row, so an entry for one app that leaked into the other
        // would be noticed.
        EXPECT_EQ(medusa("com.example.notes"), c.notes) << c.what;
        EXPECT_EQ(medusa("com.example.maps"), c.maps) << c.what;
    }
}

TEST(AppLayout, AOneItemLayoutNamesItsAppAndScene) {
    boot(standard_setup());
    ASSERT_TRUE(springboard::open_switcher());
    std::vector<springboard::CardInfo> cards = springboard::switcher_cards();
    // Without this check an empty switcher would let the loop below pass without testing anything.
    ASSERT_FALSE(cards.empty());
    for (const springboard::CardInfo& card : cards) {
        AutoreleasePool pool;
        id layout = send<id>(send<id>(card.card, "view"_sel), "appLayout"_sel);
        EXPECT_EQ(text_of(send<id>(layout, "FWbundleIdentifier"_sel)), card.bundle_identifier);
        EXPECT_EQ(text_of(send<id>(layout, "FWgetSceneIdentifier"_sel)),
                  springboard::default_scene_identifier(card.bundle_identifier));
    }
    AutoreleasePool pool;
    // The home screen's layout holds no app, so this is the case where there is no first item to
    // take a name from.
    EXPECT_EQ(send<id>(send<id>(objc_getClass("SBAppLayout"), "homeScreenAppLayout"_sel), "FWbundleIdentifier"_sel), nil)
        << "an empty map answers nil";
}

namespace {
int g_broadcasts_seen = 0;
unsigned long g_layers_at_broadcast = 0;
void (*g_update_layers)(id, SEL) = nullptr;
void counting_update_layers(id self, SEL sel) {
    ++g_broadcasts_seen;
    // The layers are counted before the real method runs. The count therefore shows what the scene
    // held when the broadcast arrived, not what the refresh left behind.
    id layers = send<id>(send<id>(send<id>(self, "scene"_sel), "layerManager"_sel), "layers"_sel);
    g_layers_at_broadcast = send<unsigned long>(layers, "count"_sel);
    g_update_layers(self, sel);
}
}  // namespace

// Every _setLayers: makes exactly one broadcast, once the system's own
// implementation has set the new layers.
TEST(LayerChange, OneBroadcastAfterTheLayersAreHandedOn) {
    boot(standard_setup());
    substrate::hook_message(objc_getClass("FWWindowView"), "updateLayers"_sel, &counting_update_layers, &g_update_layers);
    // With a single window in the overlay, one call of updateLayers means one broadcast. A second
    // window would double the count.
    send(overlay(), "addSubview:"_sel, make_window("com.example.notes"));
    std::string scene = springboard::default_scene_identifier("com.example.notes");
    ASSERT_TRUE(springboard::set_scene_layers(scene, {springboard::LayerKind::app, springboard::LayerKind::app,
                                                      springboard::LayerKind::app}));
    EXPECT_EQ(g_broadcasts_seen, 1);
    EXPECT_EQ(g_layers_at_broadcast, 3u) << "the refresh saw the new layers";
    EXPECT_EQ(springboard::scene(scene)->layers.size(), 3u);
    // A change of another app's scene refreshes every window as well.
    ASSERT_TRUE(springboard::set_scene_layers(springboard::default_scene_identifier("com.example.maps"),
                                              {springboard::LayerKind::app}));
    // Maps has no floating window, yet its change must still reach the Notes window and raise the
    // count from 1 to 2.
    EXPECT_EQ(g_broadcasts_seen, 2);
}
