#include "scene_table.h"

#include <algorithm>

#include "model.h"
#include "scene_objects.h"
#include "springboard_private.h"

namespace springboard_impl {

id make_scene_manager(const VersionTraits& traits);

void make_scene_table(const VersionTraits& traits) {
    model().scene_table = ns::mutable_dictionary();
    model().scene_manager = adopt(make_scene_manager(traits));
}

id create_scene(const std::string& bundle_identifier, const std::string& identifier, bool foreground) {
    Model& m = model();
    if (!classes().scene || !classes().mutable_scene_settings || !classes().scene_layer_manager) return nil;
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

    state.in_table = true;
    m.scenes.push_back(scene);
    objc::send(m.scene_table.get(), "setObject:forKey:"_sel, scene.get(), key.get());
    set_scene_layers(scene, app ? app->config.layers : std::vector<springboard::LayerKind>{springboard::LayerKind::app});
    return scene;
}

void set_scene_layers(id scene, const std::vector<springboard::LayerKind>& kinds) {
    if (!is_kind(scene, classes().scene)) return;
    Ref<> layers = ns::mutable_array();
    if (classes().scene_layer) {
        for (springboard::LayerKind kind : kinds) {
            Ref<> layer = adopt(make_owned(classes().scene_layer));
            scene_layer_state(layer).kind = kind;
            scene_layer_state(layer).scene = scene;
            objc::send(layers.get(), "addObject:"_sel, layer.get());
        }
    }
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
