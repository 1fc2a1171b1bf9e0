#pragma once

// Reading the booted device's state for state dumps, renderers and tests. Reading
// sends no messages to the home screen's objects, so it runs no product code and
// changes nothing. Before boot() every list is empty.
//
// Thread rule: main thread only.

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "CoreGraphics/CoreGraphics.h"
#include "UIKit/UIView.h"
#include "UIKit/UIWindow.h"
#include "dispatch/dispatch.h"
#include "platform/export.h"
#include "springboard/device.h"

namespace springboard {

// ---- The logs ------------------------------------------------------------------
// Each log below keeps its last log_capacity records (oldest first) and counts all
// of them, so that a device running for hours keeps a bounded amount.
inline constexpr std::size_t log_capacity = 64;

struct LogCounts {
    std::size_t launches = 0;
    std::size_t transitions = 0;
    std::size_t keep_alive = 0;
    std::size_t dismissals = 0;
    std::size_t invalidations = 0;
    std::size_t shortcuts = 0;
};
// How many records each log has had since boot.
PLATFORM_API LogCounts log_counts();

struct SceneInfo {
    std::string identifier;
    std::string bundle_identifier;
    CGRect frame{};
    long interface_orientation = 0;
    // As the scene last applied it (an update applies the settings it is handed).
    bool foreground = false;
    std::vector<LayerKind> layers;
    // Settings updates the scene has applied.
    std::size_t update_count = 0;
};
// In the scene table's key order (the order the scenes were created).
PLATFORM_API std::vector<SceneInfo> scenes();
PLATFORM_API std::optional<SceneInfo> scene(const std::string& identifier);
// The identifier a launched app's scene gets: "sceneID:" + bundle + "-default".
PLATFORM_API std::string default_scene_identifier(const std::string& bundle_identifier);

struct AppInfo {
    std::string bundle_identifier;
    std::string display_name;
    bool running = false;
    bool has_run = false;  // since boot: it has a switcher card
};
// In the configured order.
PLATFORM_API std::vector<AppInfo> apps();

// An app's own colour (components 0 to 1), which its icon, its switcher card and
// its face share; any bundle identifier has one, installed or not, the same in
// every run.
struct AppColor {
    double red = 0, green = 0, blue = 0;
    friend bool operator==(const AppColor&, const AppColor&) = default;
};
PLATFORM_API AppColor app_color(const std::string& bundle_identifier);

struct LaunchRecord {
    std::string bundle_identifier;
    bool suspended = false;
    bool started_process = false;  // NO when it was already running
    dispatch_time_t time = 0;
};
// The last launch requests, in order.
PLATFORM_API std::vector<LaunchRecord> launch_log();

struct ForegroundTransition {
    std::string scene_identifier;
    bool foreground = false;
    dispatch_time_t time = 0;
};
// The last times a scene moved into or out of the foreground, in order.
PLATFORM_API std::vector<ForegroundTransition> foreground_transitions();

struct KeepAliveCall {
    std::string scene_identifier;  // "" when given nil or a non-string
    bool foreground = false;
};
// FWKeepAliveManager's last setForegroundSceneID:WithBool: calls, in call order.
PLATFORM_API std::vector<KeepAliveCall> keep_alive_log();

// ---- The app switcher ----------------------------------------------------------
PLATFORM_API bool switcher_visible();
struct CardInfo {
    std::string bundle_identifier;
    CGRect screen_rect{};
    UIView* card = nullptr;  // borrowed; valid while the switcher shows it
};
// The cards shown, in their order on screen.
PLATFORM_API std::vector<CardInfo> switcher_cards();
// The screen rectangle of the app's card while the switcher shows one.
PLATFORM_API std::optional<CGRect> card_rect(const std::string& bundle_identifier);

// What a switcher card shows: a picture of its app as the app's scene stands (its
// default scene, else its first; with no scene yet, as its next scene will be),
// for a renderer to draw. Nothing for a view that is no card of the switcher.
// Cards keep their app while they animate away.
struct CardPicture {
    std::string bundle_identifier;
    CGRect scene_frame{};
    long interface_orientation = 1;
};
PLATFORM_API std::optional<CardPicture> card_picture(UIView* card);

struct DismissCall {
    bool to_home_screen_layout = false;  // the layout passed was homeScreenAppLayout
    std::string layout_bundle_identifier;  // otherwise the layout's first item's
    bool dismiss_floating_switcher = false;
    bool animated = false;
    bool switcher_was_visible = false;
};
// The switcher controller's last non-interactive dismissals, in order.
PLATFORM_API std::vector<DismissCall> dismiss_log();

// ---- Icons and the quick-action menu -------------------------------------------
struct IconInfo {
    std::string bundle_identifier;
    std::string display_name;
    CGRect screen_rect{};
    UIView* icon = nullptr;  // borrowed; icons live as long as the home screen
};
// Empty until the home screen has launched.
PLATFORM_API std::vector<IconInfo> icons();
PLATFORM_API std::optional<CGRect> icon_rect(const std::string& bundle_identifier);

// ---- The status bar and the dock ------------------------------------------------
struct StatusBarInfo {
    std::string time;  // what the time label shows, "9:41" at the clock's start
    CGRect screen_rect{};
};
// Nothing until the home screen has launched.
PLATFORM_API std::optional<StatusBarInfo> status_bar();

struct DockIconInfo {
    std::string name;
    std::string identifier;  // the device's own app; its colour is app_color() of it
    CGRect screen_rect{};
};
// The dock's four icons, left to right; empty until the home screen has launched.
PLATFORM_API std::vector<DockIconInfo> dock_icons();

PLATFORM_API bool quick_action_menu_visible();
// The bundle identifier of the icon whose menu is open; "" when none is.
PLATFORM_API std::string quick_action_menu_bundle_identifier();
struct MenuRow {
    std::string title;
    std::string type;
    CGRect screen_rect{};
};
// The open menu's rows, top to bottom, in the order of the icon's items.
PLATFORM_API std::vector<MenuRow> quick_action_rows();

struct ShortcutActivation {
    std::string bundle_identifier;
    std::string title;
    std::string type;
};
// The last items that SBIconView's own
// activateShortcut:withBundleIdentifier:forIconView: performed, in order.
PLATFORM_API std::vector<ShortcutActivation> performed_shortcuts();

// ---- Scene hosting ---------------------------------------------------------------
struct InvalidateRecord {
    std::string scene_identifier;  // "" for a container without a scene
    dispatch_time_t time = 0;
};
// The last `invalidate` calls of a _UISceneLayerHostContainerView, in order.
PLATFORM_API std::vector<InvalidateRecord> invalidate_log();
// Whether this container view has been invalidated.
PLATFORM_API bool container_invalidated(UIView* container);

// What a layer-host view shows: its layer and, while the layer's scene lives, the
// scene's current frame and orientation, so that a renderer can draw the app live.
struct HostedLayer {
    LayerKind kind = LayerKind::app;
    std::string scene_identifier;  // "" once the scene is gone
    std::string bundle_identifier;
    CGRect scene_frame{};
    long interface_orientation = 0;
    bool scene_in_table = false;
    bool layer_current = false;  // the layer is still one of its scene's layers
};
// Nothing for a view that is not a layer-host view, or one made for no layer.
PLATFORM_API std::optional<HostedLayer> hosted_layer(UIView* host_view);

// Where an external scene's content floats inside its host view's bounds: a panel
// in the lower right, as large as the bounds allow up to 220 x 124 points. The host
// view shows and takes touches only there, so the rest of it lets touches through.
PLATFORM_API CGRect external_panel_rect(CGRect host_bounds);

// ---- Windows -------------------------------------------------------------------
// Borrowed; nil until made. The home screen's window (level 0), the switcher's
// (level 1000) and the quick-action menu's (level 2000).
PLATFORM_API UIWindow* home_screen_window();
PLATFORM_API UIWindow* switcher_window();
PLATFORM_API UIWindow* quick_action_window();

}  // namespace springboard
