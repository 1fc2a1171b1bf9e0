// The library's entry: when the hooking platform loads it, its classes are
// registered (as the runtime registers an image's classes before the image's own
// initialisers run) and then one initialiser installs every hook, in table order.
// A class the running system lacks yields nil; its rows do nothing and the rest
// are still installed.

#include "integration/app_layout.h"
#include "integration/layer_change_hook.h"
#include "integration/medusa_override.h"
#include "integration/switcher_hooks.h"
#include "objc/class_builder.h"
#include "overlay/passthrough_window.h"
#include "scene/flex_helper.h"
#include "substrate/substrate.h"
#include "window/window_view.h"

namespace integration {

namespace {

// One row of the hook table: a replacement of an existing method (its previous
// implementation kept in its slot) or a method added with a type encoding.
struct HookRow {
    const char* class_name;
    const char* selector;
    const char* added_types;  // nullptr for a replacement
    void (*install)(Class cls, SEL sel, const char* types);
};

template <auto Replacement, auto Slot>
void replace(Class cls, SEL sel, const char*) {
    substrate::hook_message(cls, sel, Replacement, Slot);
}

template <auto Implementation>
void add(Class cls, SEL sel, const char* types) {
    objc::add_method(cls, sel, Implementation, types);
}

const HookRow hook_rows[] = {
    {"SBApplication", "isMedusaCapable", nullptr, &replace<&is_medusa_capable, &g_is_medusa_capable_previous>},
    {"SBAppLayout", "FWbundleIdentifier", "@@:", &add<&app_layout_bundle_identifier>},
    {"SBAppLayout", "FWgetSceneIdentifier", "@@:", &add<&app_layout_scene_identifier>},
    {"SpringBoard", "applicationDidFinishLaunching:", nullptr,
     &replace<&overlay::did_finish_launching, &overlay::g_did_finish_launching_previous>},
    {"SBAppSwitcherPageView", "initWithFrame:", nullptr, &replace<&card_init_with_frame, &g_card_init_with_frame_previous>},
    {"SBAppSwitcherPageView", "FWlongPressAction:", "v@:@", &add<&card_long_press_action>},
    {"SBAppSwitcherPageView", "FWgetFBmainViewWithBundleID:", "@@:@", &add<&card_main_view_for_bundle>},
    {"SBAppSwitcherPageView", "FWgetFBmainView", "@@:", &add<&card_main_view>},
    {"FBSceneLayerManager", "_setLayers:", nullptr, &replace<&set_layers, &g_set_layers_previous>},
};

void install_hooks() {
    const char* looked_up = nullptr;
    Class cls = nullptr;
    for (const HookRow& row : hook_rows) {
        // The rows of one class share one lookup, made when its first row is installed.
        if (!looked_up || std::string_view(looked_up) != row.class_name) {
            looked_up = row.class_name;
            cls = objc_getClass(row.class_name);
        }
        row.install(cls, sel_registerName(row.selector), row.added_types);
    }
}

__attribute__((constructor(101))) void register_library_classes() {
    overlay::register_passthrough_classes();
    scene::register_flex_helper_class();
    window::register_window_view_class();
}

__attribute__((constructor(102))) void initialise_library() { install_hooks(); }

}  // namespace

}  // namespace integration
