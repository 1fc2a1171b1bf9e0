// The library's entry: when the hooking platform loads it, its classes are
// registered (as the runtime registers an image's classes before the image's own
// initialisers run) and then one initialiser installs every hook, in table order.
// A class the running system lacks yields nil; its rows are skipped and the rest
// are still installed.

#include "common/hook_table.h"
#include "integration/app_layout.h"
#include "integration/layer_change_hook.h"
#include "integration/medusa_override.h"
#include "integration/switcher_hooks.h"
#include "overlay/passthrough_window.h"
#include "scene/flex_helper.h"
#include "window/window_view.h"

namespace integration {

namespace {

using common::add;
using common::HookRow;
using common::replace;
using common::Side;

// Every row is on the instance side of its class.
const HookRow hook_rows[] = {
    {"SBApplication", Side::instance, "isMedusaCapable", nullptr,
     &replace<&is_medusa_capable, &g_is_medusa_capable_previous>},
    {"SBAppLayout", Side::instance, "FWbundleIdentifier", "@@:", &add<&app_layout_bundle_identifier>},
    {"SBAppLayout", Side::instance, "FWgetSceneIdentifier", "@@:", &add<&app_layout_scene_identifier>},
    {"SpringBoard", Side::instance, "applicationDidFinishLaunching:", nullptr,
     &replace<&overlay::did_finish_launching, &overlay::g_did_finish_launching_previous>},
    {"SBAppSwitcherPageView", Side::instance, "initWithFrame:", nullptr,
     &replace<&card_init_with_frame, &g_card_init_with_frame_previous>},
    {"SBAppSwitcherPageView", Side::instance, "FWlongPressAction:", "v@:@", &add<&card_long_press_action>},
    {"SBAppSwitcherPageView", Side::instance, "FWgetFBmainViewWithBundleID:", "@@:@", &add<&card_main_view_for_bundle>},
    {"SBAppSwitcherPageView", Side::instance, "FWgetFBmainView", "@@:", &add<&card_main_view>},
    {"FBSceneLayerManager", Side::instance, "_setLayers:", nullptr, &replace<&set_layers, &g_set_layers_previous>},
};

__attribute__((constructor(101))) void register_library_classes() {
    overlay::register_passthrough_classes();
    scene::register_flex_helper_class();
    window::register_window_view_class();
}

__attribute__((constructor(102))) void initialise_library() { common::install_rows(hook_rows); }

}  // namespace

}  // namespace integration
