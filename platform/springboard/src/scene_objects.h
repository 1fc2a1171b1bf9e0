#pragma once

// The storage of FrontBoard's objects, for the files of this image that make and
// change them: scene settings, layers, layer managers and scenes. Each accessor
// assumes an object of its class (or a subclass); callers test the kind first.
// Main thread only.

#include <cstdint>
#include <string>

#include "CoreGraphics/CoreGraphics.h"
#include "objc/block.h"
#include "objc/ref.h"
#include "springboard/device.h"
#include "springboard_private.h"

namespace springboard_impl {

// FBSSceneSettings and FBSMutableSceneSettings.
struct SceneSettingsState {
    CGRect frame{};
    long interface_orientation = 1;
    bool foreground = false;  // ivar _foreground, one byte
};
SceneSettingsState& scene_settings_state(id settings);
// An owned settings object of `cls` (one of the two settings classes) with these
// values; nil when that class is absent.
id make_scene_settings(Class cls, const SceneSettingsState& values);

// FBSceneLayer.
struct SceneLayerState {
    springboard::LayerKind kind = springboard::LayerKind::app;
    WeakRef<objc_object> scene;
};
SceneLayerState& scene_layer_state(id layer);

// FBSceneLayerManager.
struct LayerManagerState {
    Ref<> layers;  // NSArray of FBSceneLayer, stacking order; never nil once made
    WeakRef<objc_object> scene;
};
LayerManagerState& layer_manager_state(id manager);

// FBScene.
struct SceneState {
    Ref<> identifier;  // NSString
    std::string identifier_text;
    std::string bundle_identifier;
    Ref<> settings;       // FBSMutableSceneSettings; ivar _mutableSettings up to 14.x
    Ref<> layer_manager;  // FBSceneLayerManager
    // What the scene last applied. Its settings object can be written behind its
    // back (the one-byte _foreground, or a setter on the object `settings` answers);
    // only an update makes such a change the scene's, and an update writes the
    // applied values back into the object.
    SceneSettingsState applied;
    std::size_t update_count = 0;
    bool in_table = false;
};
SceneState& scene_state(id scene);

// The scene's settings as last applied: frame, orientation and foreground.
const SceneSettingsState& applied_settings(id scene);

// Applies settings values to a scene at once: the frame (when finite and of
// positive size), orientation (1 to 4) and foreground flag. A foreground change is
// recorded as a transition. False when the scene has no settings.
bool apply_scene_values(id scene, const SceneSettingsState& values);
// What the update messages do: the settings' values are read now and applied on a
// later main-queue turn, the scene response delay later; then `completion` (may be
// empty) runs with whether they were applied.
void schedule_scene_update(id scene, id settings, const Block<void(BOOL)>& completion);

// While one lives, updates apply inside the message (their completions still run on
// the main queue afterwards): the host changing a scene as its app or the system.
class SceneUpdatesAtOnce {
public:
    SceneUpdatesAtOnce();
    ~SceneUpdatesAtOnce();
    SceneUpdatesAtOnce(const SceneUpdatesAtOnce&) = delete;
    SceneUpdatesAtOnce& operator=(const SceneUpdatesAtOnce&) = delete;

private:
    bool m_previous;
};

}  // namespace springboard_impl
