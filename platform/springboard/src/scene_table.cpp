/*
 * Creates and removes scenes while keeping three records in step: the model's ordered list, the
 * dictionary the manager classes expose, and the in_table flag of the scene itself. Creation fills
 * a scene's state before entering it in all three, then sends its layers at once or from a delayed
 * main-queue block. Removal clears the three records first and sends an empty layer list last.
 * make_scene_table has to run before either, since both write to the dictionary it makes.
 */
#include "scene_table.h"

#include <algorithm>

#include "dispatch/dispatch.h"
#include "model.h"
#include "scene_objects.h"
#include "springboard_private.h"

namespace springboard_impl {

id make_scene_manager(const VersionTraits& traits);

void make_scene_table(const VersionTraits& traits) {
    // The table comes first because make_scene_manager stores a reference to it; in the other
    // order the exposed ivar would hold no table.
    model().scene_table = ns::mutable_dictionary();
    model().scene_manager = adopt(make_scene_manager(traits));
}

id create_scene(const std::string& bundle_identifier, const std::string& identifier, bool foreground,
                FirstLayers first_layers) {
    Model& m = model();
    if (!classes().scene || !classes().mutable_scene_settings || !classes().scene_layer_manager) return nil;
    // An empty identifier is refused as well. A duplicate would replace the dictionary entry while
    // both scenes stayed in m.scenes.
    if (identifier.empty() || find_scene(identifier)) return nil;
    Ref<> key = ns_string(identifier);
    if (!key) return nil;

    const AppRecord* app = find_app(bundle_identifier);
    SceneSettingsState values;
    values.frame = app ? app->scene_frame : booted_scene_frame();
    values.interface_orientation = app ? app->interface_orientation : booted_interface_orientation();
    values.foreground = foreground;

    Ref<> scene = adopt(make_owned(classes().scene));
    SceneState& state = scene_state(scene);
    state.identifier = key;
    state.identifier_text = identifier;
    state.bundle_identifier = bundle_identifier;
    state.settings = adopt(make_scene_settings(classes().mutable_scene_settings, values));
    state.applied = values;
    state.layer_manager = adopt(make_owned(classes().scene_layer_manager));
    LayerManagerState& manager = layer_manager_state(state.layer_manager);
    manager.layers = ns::array();
    manager.scene = scene.get();

    // Entered before any layers are sent, so a replaced _setLayers: can already look the scene up
    // by identifier.
    state.in_table = true;
    m.scenes.push_back(scene);
    objc::send(m.scene_table.get(), "setObject:forKey:"_sel, scene.get(), key.get());
    std::vector<springboard::LayerKind> kinds =
        app ? app->config.layers : std::vector<springboard::LayerKind>{springboard::LayerKind::app};
    if (first_layers == FirstLayers::now) {
        set_scene_layers(scene, kinds);
    } else {
        // Not kept alive by the wait; a scene that left the table meanwhile gets none.
        WeakRef<objc_object> later(scene.get());
        const auto delay = static_cast<std::int64_t>(m.config.scene_response_delay_ns);
        dispatch_after(dispatch_time(DISPATCH_TIME_NOW, delay), dispatch_get_main_queue(), [later, kinds] {
            AutoreleasePool pool;
            Ref<> due(later.get());
            // The flag is tested too, because the weak reference still answers a removed scene
            // that something else retains.
            if (due && scene_state(due).in_table) set_scene_layers(due, kinds);
        });
    }
    // Borrowed by the caller: the list and the table keep the scene alive after the local
    // reference ends.
    return scene;
}

void set_scene_layers(id scene, const std::vector<springboard::LayerKind>& kinds) {
    if (!is_kind(scene, classes().scene)) return;
    std::vector<Ref<>> made;
    // Without the layer class, or with no kinds, an empty array is still sent and replaces the
    // earlier layers.
    if (classes().scene_layer) {
        for (springboard::LayerKind kind : kinds) {
            Ref<> layer = adopt(make_owned(classes().scene_layer));
            scene_layer_state(layer).kind = kind;
            scene_layer_state(layer).scene = scene;
            made.push_back(layer);
        }
    }
    // An immutable list, as the system hands its layer managers.
    std::vector<id> objects;
    for (const Ref<>& layer : made) objects.push_back(layer.get());
    Ref<> layers = ns::array_of(objects);
    objc::send(scene_state(scene).layer_manager.get(), "_setLayers:"_sel, layers.get());
}

void remove_scene(id scene) {
    Model& m = model();
    auto it = std::find_if(m.scenes.begin(), m.scenes.end(), [scene](const Ref<>& s) { return s.get() == scene; });
    if (it == m.scenes.end()) return;
    // Held until its layers are gone: the table may hold the last reference.
    Ref<> kept = *it;
    m.scenes.erase(it);
    SceneState& state = scene_state(kept);
    state.in_table = false;
    objc::send(m.scene_table.get(), "removeObjectForKey:"_sel, state.identifier.get());
    set_scene_layers(kept, {});
}

}  // namespace springboard_impl
