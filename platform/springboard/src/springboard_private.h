#pragma once

// What the files of the home-screen image share: the classes registered at boot
// (nil when absent on this device), class creation that honours the absent set, and
// small helpers. Main thread only, like the home screen itself.

#include <string>
#include <string_view>

#include "Foundation/Foundation.h"
#include "objc/class_builder.h"
#include "objc/message.h"
#include "objc/ref.h"
#include "objc/runtime.h"
#include "platform/fatal.h"
#include "version_table.h"

namespace springboard_impl {

using namespace objc::literals;

struct Classes {
    Class springboard = nullptr;
    Class application_controller = nullptr;
    Class application = nullptr;
    Class process_state = nullptr;
    Class display_item = nullptr;
    Class app_layout = nullptr;
    Class page_content_view = nullptr;
    Class page_view = nullptr;
    Class main_switcher_controller = nullptr;
    Class icon_view = nullptr;
    Class shortcut_item = nullptr;
    Class scene_settings = nullptr;
    Class mutable_scene_settings = nullptr;
    Class scene_layer = nullptr;
    Class scene_layer_manager = nullptr;
    Class scene = nullptr;
    Class scene_workspace = nullptr;
    Class scene_manager = nullptr;
    Class container_view = nullptr;
    Class context_host_view = nullptr;
    Class external_host_view = nullptr;
    Class keyboard_host_view = nullptr;
    Class keep_alive_manager = nullptr;
};
Classes& classes();

// A new class pair, or nil when the class is absent on this device or its
// superclass is (absent classes are never registered, so a lookup by name finds
// nothing). end_class registers it and records the name.
Class begin_class(Class superclass, const char* name);
void end_class(Class cls);

// The class registrations, superclasses first; each reads the booted version's
// traits. Run once, by the boot.
void register_springboard(const VersionTraits& traits);
void register_application_controller(const VersionTraits& traits);
void register_application(const VersionTraits& traits);
void register_process_state(const VersionTraits& traits);
void register_display_item(const VersionTraits& traits);
void register_app_layout(const VersionTraits& traits);
void register_page_content_view(const VersionTraits& traits);
void register_page_view(const VersionTraits& traits);
void register_main_switcher_controller(const VersionTraits& traits);
void register_icon_view(const VersionTraits& traits);
void register_shortcut_item(const VersionTraits& traits);
void register_scene_settings(const VersionTraits& traits);
void register_mutable_scene_settings(const VersionTraits& traits);
void register_scene_layer(const VersionTraits& traits);
void register_scene_layer_manager(const VersionTraits& traits);
void register_scene(const VersionTraits& traits);
void register_scene_workspace(const VersionTraits& traits);
void register_scene_manager(const VersionTraits& traits);
void register_container_view(const VersionTraits& traits);
void register_host_views(const VersionTraits& traits);
void register_keep_alive_manager();
// The category on UIApplication: launchApplicationWithIdentifier:suspended:.
void add_application_launch_category();

using objc::is_kind;

inline id as_id(Class cls) { return reinterpret_cast<id>(cls); }

using objc::make_owned;

// Strings crossing into the object world; nil text for bytes that are not UTF-8.
inline Ref<> ns_string(std::string_view text) { return ns::string(text); }
inline std::string text_of(id string) { return ns::to_string(string); }

// A copied string (strings handed to value objects are copied, as their
// properties are declared); nil for nil or a non-string.
inline Ref<> copied_string(id value) {
    if (!ns::is_string(value)) return nullptr;
    return adopt(objc::send<id>(value, "copy"_sel));
}

// The main queue's clock, for the logs.
std::uint64_t now_ns();

}  // namespace springboard_impl
