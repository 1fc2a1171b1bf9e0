#pragma once

// How the home screen's classes differ between OS versions, one row per difference.
// Each row is one place where a library written against the older classes needs a
// replacement on the newer system; the class registrations read the traits that
// the table gives for the booted version, so classes carry only that version's
// ivars and methods. Plain data; any thread.

#include <cstddef>

#include "platform/os_version.h"

namespace springboard_impl {

enum class Difference : std::size_t {
    // From 15.0 the scene manager has no _scenesByID: its _workspace holds the table
    // in _allScenesByID.
    scene_table_in_workspace,
    // From 15.0 FBScene has no _mutableSettings ivar; settings change through a
    // mutable copy and the two-argument updateSettings:withTransitionContext:, which
    // comes beside the three-argument form.
    settings_through_copies,
    // From 15.0 the layer-host container is made with initWithScene:debugDescription:
    // and no longer answers initWithScene:.
    container_init_with_description,
    // From 14.0 SBAppLayout keeps _rolesToLayoutItemsMap but has no getter for it.
    app_layout_map_without_getter,
    // From 14.0 _UIKeyboardLayerHostView exists and keyboard layers get it; before,
    // _UIContextLayerHostView hosts them.
    keyboard_layer_host_view,
    // From 13.0 the switcher controller can dismiss non-interactively.
    switcher_noninteractive_dismissal,
};
inline constexpr std::size_t difference_count = 6;

struct VersionRow {
    Difference difference;
    device::OSVersion since;
    const char* before;  // the older system
    const char* from;    // `since` and later
};

inline constexpr VersionRow version_table[difference_count] = {
    {Difference::scene_table_in_workspace, {15, 0, 0}, "FBSceneManager holds the scene table in _scenesByID",
     "no _scenesByID: the table is _workspace -> _allScenesByID"},
    {Difference::settings_through_copies, {15, 0, 0},
     "FBScene holds _mutableSettings, whose _foreground is one byte",
     "no _mutableSettings; updateSettings:withTransitionContext: beside the three-argument form"},
    {Difference::container_init_with_description, {15, 0, 0}, "_UISceneLayerHostContainerView initWithScene:",
     "initWithScene:debugDescription: and no initWithScene:"},
    {Difference::app_layout_map_without_getter, {14, 0, 0}, "SBAppLayout answers rolesToLayoutItemsMap",
     "SBAppLayout has _rolesToLayoutItemsMap but not the method"},
    {Difference::keyboard_layer_host_view, {14, 0, 0}, "keyboard layers are hosted by _UIContextLayerHostView",
     "_UIKeyboardLayerHostView exists and keyboard layers get it"},
    {Difference::switcher_noninteractive_dismissal, {13, 0, 0}, "no non-interactive dismissal",
     "_dismissSwitcherNoninteractivelyToAppLayout:dismissFloatingSwitcher:animated:"},
};

// Which rows hold for one OS version.
class VersionTraits {
public:
    VersionTraits() = default;
    explicit VersionTraits(device::OSVersion version);

    bool has(Difference difference) const { return m_has[static_cast<std::size_t>(difference)]; }
    device::OSVersion version() const { return m_version; }

private:
    device::OSVersion m_version{};
    bool m_has[difference_count] = {};
};

}  // namespace springboard_impl
