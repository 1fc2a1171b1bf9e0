// Reading the device without sending messages to the home screen's objects: the
// model, the objects' storage and UIKit's host reads.

#include "springboard/device_readout.h"

#include "application_objects.h"
#include "home_screen.h"
#include "model.h"
#include "scene_hosting.h"
#include "scene_objects.h"
#include "ui_helpers.h"
#include "UIKit/uikit_control.h"

namespace springboard {

using namespace springboard_impl;

namespace {

// Lists the kinds in the order the layer manager holds its layers. An element that is not of the
// scene layer class is skipped, so the result can be shorter than the array.
std::vector<LayerKind> layer_kinds(id scene) {
    std::vector<LayerKind> kinds;
    const LayerManagerState& manager = layer_manager_state(scene_state(scene).layer_manager);
    // The array is the manager's own copy; its elements are read without messages.
    id layers = manager.layers.get();
    // A manager with no array yet counts as zero layers, so the scene reports an empty list.
    const unsigned long count = layers ? objc::send<unsigned long>(layers, "count"_sel) : 0;
    for (unsigned long i = 0; i < count; ++i) {
        id layer = objc::send<id>(layers, "objectAtIndex:"_sel, i);
        // The class check comes first because scene_layer_state reads storage that belongs to that
        // class.
        if (is_kind(layer, classes().scene_layer)) kinds.push_back(scene_layer_state(layer).kind);
    }
    return kinds;
}

// Copies everything into a plain value, so a caller's SceneInfo stays as it was when the scene
// changes later. Frame, orientation and the foreground flag come from the applied settings, the
// rest from the scene's own state.
SceneInfo info_of(id scene) {
    const SceneState& state = scene_state(scene);
    const SceneSettingsState& applied = applied_settings(scene);
    SceneInfo info;
    info.identifier = state.identifier_text;
    info.bundle_identifier = state.bundle_identifier;
    info.frame = applied.frame;
    info.interface_orientation = applied.interface_orientation;
    info.foreground = applied.foreground;
    info.layers = layer_kinds(scene);
    info.update_count = state.update_count;
    return info;
}

}  // namespace

std::vector<SceneInfo> scenes() {
    std::vector<SceneInfo> list;
    for (const Ref<>& scene : model().scenes) list.push_back(info_of(scene));
    return list;
}

std::optional<SceneInfo> scene(const std::string& identifier) {
    id found = find_scene(identifier);
    if (!found) return std::nullopt;
    return info_of(found);
}

// For "com.example.app" this gives "sceneID:com.example.app-default". card_picture relies on the
// same form to find an app's main scene.
std::string default_scene_identifier(const std::string& bundle_identifier) {
    return "sceneID:" + bundle_identifier + "-default";
}

std::vector<AppInfo> apps() {
    std::vector<AppInfo> list;
    for (const AppRecord& app : model().apps)
        list.push_back({app.config.bundle_identifier, app.config.display_name, app.running, app.has_run});
    return list;
}

// These logs are returned by value: each call gives a snapshot that later events do not extend.
std::vector<LaunchRecord> launch_log() { return model().logs.launches.recent(); }
std::vector<ForegroundTransition> foreground_transitions() { return model().logs.transitions.recent(); }
std::vector<KeepAliveCall> keep_alive_log() { return model().logs.keep_alive.recent(); }
std::vector<DismissCall> dismiss_log() { return model().logs.dismissals.recent(); }
std::vector<ShortcutActivation> performed_shortcuts() { return model().logs.shortcuts.recent(); }
std::vector<InvalidateRecord> invalidate_log() { return model().logs.invalidations.recent(); }

// The values fill LogCounts by position, so their order must match the order of its fields.
// Invalidations come before shortcuts here.
LogCounts log_counts() {
    const Logs& logs = model().logs;
    return {logs.launches.total(),     logs.transitions.total(),   logs.keep_alive.total(),
            logs.dismissals.total(),   logs.invalidations.total(), logs.shortcuts.total()};
}

bool switcher_visible() { return app_switcher_open(); }

// Each card keeps an index into model().apps rather than a name, so the bundle identifier is
// looked up there.
std::vector<CardInfo> switcher_cards() {
    std::vector<CardInfo> list;
    for (const Card& card : app_switcher_cards())
        list.push_back({model().apps[card.app_index].config.bundle_identifier, screen_rect_of(card.view),
                        static_cast<UIView*>(card.view.get())});
    return list;
}

// Builds the whole card list and takes the first match. No value means no card for that app, which
// a caller can tell apart from an empty rectangle.
std::optional<CGRect> card_rect(const std::string& bundle_identifier) {
    for (const CardInfo& card : switcher_cards())
        if (card.bundle_identifier == bundle_identifier) return card.screen_rect;
    return std::nullopt;
}

std::vector<IconInfo> icons() {
    std::vector<IconInfo> list;
    for (const Ref<>& icon : icon_views()) {
        std::size_t index = 0;
        // A view that stands for no app is left out, so a position in this list need not equal the
        // position in icon_views().
        if (!icon_app_index(icon, &index)) continue;
        const AppRecord& app = model().apps[index];
        list.push_back({app.config.bundle_identifier, app.config.display_name, screen_rect_of(icon),
                        static_cast<UIView*>(icon.get())});
    }
    return list;
}

std::optional<CGRect> icon_rect(const std::string& bundle_identifier) {
    for (const IconInfo& icon : icons())
        if (icon.bundle_identifier == bundle_identifier) return icon.screen_rect;
    return std::nullopt;
}

// Works out which app a card shows and the frame and orientation its picture has. A view that has
// no app index gives no value.
std::optional<CardPicture> card_picture(UIView* card) {
    std::size_t index = 0;
    if (!card_app_index(card, &index)) return std::nullopt;
    const AppRecord& app = model().apps[index];
    const std::string& bundle = app.config.bundle_identifier;
    // Starts from the frame and orientation kept in the app's record, which stand when the app has
    // no scene at all.
    CardPicture picture{bundle, app.scene_frame, app.interface_orientation};
    id scene = find_scene(default_scene_identifier(bundle));
    // The default scene wins wherever it sits in the table. Only without one does this scan run,
    // and it stops at the first scene with the same bundle identifier, since a found scene ends
    // the loop.
    for (auto it = model().scenes.begin(); !scene && it != model().scenes.end(); ++it)
        if (scene_state(*it).bundle_identifier == bundle) scene = it->get();
    if (scene) {
        picture.scene_frame = applied_settings(scene).frame;
        picture.interface_orientation = applied_settings(scene).interface_orientation;
    }
    return picture;
}

std::optional<StatusBarInfo> status_bar() {
    id bar = status_bar_view();
    if (!bar) return std::nullopt;
    // The text is read from the label through UIKit's host read, while the rectangle returned is
    // that of the whole bar.
    const uikit_control::ViewInfo label = uikit_control::view_info(static_cast<UIView*>(status_bar_time_label()));
    return StatusBarInfo{label.text.value_or(""), screen_rect_of(bar)};
}

std::vector<DockIconInfo> dock_icons() {
    std::vector<DockIconInfo> list;
    const std::vector<Ref<>>& views = dock_icon_views();
    const std::span<const DockApp> apps = dock_app_list();
    // add_dock creates the icons in the order of the app list, so equal indexes belong together.
    // Before the dock exists there are four apps but no views, and the double bound then yields an
    // empty list.
    for (std::size_t i = 0; i < views.size() && i < apps.size(); ++i)
        list.push_back({apps[i].name, apps[i].identifier, screen_rect_of(views[i])});
    return list;
}

bool quick_action_menu_visible() { return quick_action_menu_open(); }

std::string quick_action_menu_bundle_identifier() {
    std::size_t index = 0;
    // Without an app behind the menu's icon the answer is an empty string; index is written only
    // on success.
    if (!icon_app_index(quick_action_menu_icon(), &index)) return "";
    return model().apps[index].config.bundle_identifier;
}

std::vector<MenuRow> quick_action_rows() {
    std::vector<MenuRow> list;
    const std::vector<Ref<>>& rows = quick_action_menu_rows();
    id items = quick_action_menu_items();
    // Rows and items run in parallel and the row count sets the bound, so the items must be at
    // least as many: objectAtIndex: raises an exception past the end.
    for (std::size_t i = 0; i < rows.size(); ++i) {
        id item = objc::send<id>(items, "objectAtIndex:"_sel, static_cast<unsigned long>(i));
        // A fresh row for each item, so no title or type carries over from the one before.
        MenuRow row;
        // Anything other than a shortcut item shows no title.
        read_shortcut_item(item, &row.title, &row.type);
        row.screen_rect = screen_rect_of(rows[i]);
        list.push_back(row);
    }
    return list;
}

bool container_invalidated(UIView* container) { return container_is_invalidated(container); }

// Describes the layer a host view shows, and the scene behind it if there is one. With no scene,
// only the kind is filled in and the other fields keep their defaults.
std::optional<HostedLayer> hosted_layer(UIView* host_view) {
    id layer = host_view_layer(host_view);
    if (!layer) return std::nullopt;
    const SceneLayerState& layer_state = scene_layer_state(layer);
    HostedLayer hosted;
    hosted.kind = layer_state.kind;
    if (id scene = layer_state.scene.get()) {
        const SceneState& state = scene_state(scene);
        const SceneSettingsState& applied = applied_settings(scene);
        hosted.scene_identifier = state.identifier_text;
        hosted.bundle_identifier = state.bundle_identifier;
        hosted.scene_frame = applied.frame;
        hosted.interface_orientation = applied.interface_orientation;
        hosted.scene_in_table = state.in_table;
        id layers = layer_manager_state(state.layer_manager).layers.get();
        // True only while the scene's layer manager still lists this layer. A host view can hold
        // one that the manager has since dropped, and a manager without an array gives false.
        hosted.layer_current = layers && objc::send<BOOL>(layers, "containsObject:"_sel, layer);
    }
    return hosted;
}

// Null until show_home_screen has created the window.
UIWindow* home_screen_window() { return static_cast<UIWindow*>(home_window()); }
UIWindow* switcher_window() { return static_cast<UIWindow*>(app_switcher_window()); }
UIWindow* quick_action_window() { return static_cast<UIWindow*>(quick_action_menu_window()); }

}  // namespace springboard
