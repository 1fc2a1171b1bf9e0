#pragma once

// Scenes coming and going: the device makes a scene for an app, adds it last to the
// scene table and gives it its layers through `_setLayers:` (sent as a message);
// when the app's process ends its scenes leave the table. Main thread only.

#include <string>
#include <vector>

#include "springboard/device.h"
#include "version_table.h"

namespace springboard_impl {

// The table and the scene manager that exposes it, made by the boot.
void make_scene_table(const VersionTraits& traits);

// When a new scene gets its first layers: at once (the device's own scenes at boot,
// the host's), or on the scene's own schedule, a later main-queue turn the scene
// response delay after it appears (an app's launch).
enum class FirstLayers { now, later };

// A new scene for the bundle under `identifier`, in the foreground or not, with the
// installed app's frame, orientation and layers (the screen's bounds, portrait and
// one app layer for a bundle that is not installed). Nil when the identifier is
// taken or the scene classes are absent.
id create_scene(const std::string& bundle_identifier, const std::string& identifier, bool foreground,
                FirstLayers first_layers = FirstLayers::now);

// New layer objects of these kinds, handed to the scene's layer manager with
// `_setLayers:`.
void set_scene_layers(id scene, const std::vector<springboard::LayerKind>& kinds);

// Takes the scene out of the table; its layers are set to none.
void remove_scene(id scene);

}  // namespace springboard_impl
