// The add-on's entry. Its first initialiser loads the main library by its device
// path (so the main library's hooks are in place), then tests the OS-version gates
// 15, 14 and 13 one after the other — they do not exclude each other — installing
// each gate's rows in table order. Its second initialiser adds the quick action on
// every version. It works whichever of the two libraries the loader loads first.

#include <dlfcn.h>

#include <cstddef>

#include "Foundation/Foundation.h"
#include "addon/quick_action.h"
#include "addon/scene_lookup.h"
#include "addon/switcher_dismiss.h"
#include "addon/window_fixes.h"
#include "common/hook_table.h"
#include "objc/message.h"
#include "substrate/loader.h"

using namespace objc;
using namespace objc::literals;

namespace addon {

namespace {

using common::add;
using common::HookRow;
using common::replace;
using common::Side;

constexpr const char* main_library_path = "/Library/MobileSubstrate/DynamicLibraries/Vantric2.dylib";

// The rows a system of at least major.minor.patch gets.
struct VersionGate {
    long major, minor, patch;
    const HookRow* rows;
    std::size_t row_count;
};

const HookRow gate_15_rows[] = {
    {"FWFlexHelper", Side::class_side, "getFBScene:", nullptr, &replace<&get_fb_scene, &g_get_scene_previous>},
    {"FWFlexHelper", Side::class_side, "wakeUpScene:", nullptr, &replace<&wake_up_scene, &g_wake_scene_previous>},
    {"FWFlexHelper", Side::class_side, "sleepScene:", nullptr, &replace<&sleep_scene, &g_sleep_scene_previous>},
    {"_UISceneLayerHostContainerView", Side::instance, "initWithScene:", "@@:@", &add<&container_init_with_scene>},
};

const HookRow gate_14_rows[] = {
    {"SBAppLayout", Side::instance, "rolesToLayoutItemsMap", "@@:", &add<&app_layout_roles_map>},
    {"FWWindowView", Side::instance, "initWithContentView:identifier:scene:", nullptr,
     &replace<&init_with_content, &g_init_with_content_previous>},
    {"FWWindowView", Side::instance, "updateLayers", nullptr, &replace<&update_layers, &g_update_layers_previous>},
    {"FWWindowView", Side::instance, "closeButtonAction:", nullptr,
     &replace<&close_button_action, &g_close_button_action_previous>},
    {"FWWindowView", Side::instance, "minButtonAction:", nullptr,
     &replace<&min_button_action, &g_min_button_action_previous>},
};

const HookRow gate_13_rows[] = {
    {"SBAppSwitcherPageView", Side::instance, "FWlongPressAction:", nullptr,
     &replace<&long_press_action, &g_long_press_previous>},
};

const HookRow quick_action_rows[] = {
    {"SBIconView", Side::instance, "applicationShortcutItems", nullptr,
     &replace<&shortcut_items, &g_shortcut_items_previous>},
    {"SBIconView", Side::class_side, "activateShortcut:withBundleIdentifier:forIconView:", nullptr,
     &replace<&activate_shortcut, &g_activate_shortcut_previous>},
};

template <std::size_t N>
constexpr VersionGate gate(long major, const HookRow (&rows)[N]) {
    return {major, 0, 0, rows, N};
}

const VersionGate version_gates[] = {gate(15, gate_15_rows), gate(14, gate_14_rows), gate(13, gate_13_rows)};

bool os_at_least(const VersionGate& g) {
    id info = send<id>(objc_getClass("NSProcessInfo"), "processInfo"_sel);
    return send<BOOL>(info, "isOperatingSystemAtLeastVersion:"_sel, NSOperatingSystemVersion{g.major, g.minor, g.patch});
}

__attribute__((constructor(101))) void install_gated_rows() {
    device::dlopen(main_library_path, RTLD_NOW);
    AutoreleasePool pool;
    for (const VersionGate& g : version_gates)
        if (os_at_least(g)) common::install_rows(g.rows, g.row_count);
}

__attribute__((constructor(102))) void install_quick_action() {
    common::install_rows(quick_action_rows);
}

}  // namespace

}  // namespace addon
