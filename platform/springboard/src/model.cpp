#include "model.h"

#include <algorithm>

#include "UIKit/UIKit.h"

#include "scene_objects.h"
#include "springboard_private.h"

namespace springboard_impl {

Model& model() {
    // Lives for the process, like the home screen's objects it holds; never
    // destroyed, so nothing is released after the runtime's own teardown.
    static Model* instance = new Model();
    return *instance;
}

CGRect booted_scene_frame() { return springboard::default_scene_frame(model().screen_size); }

long booted_interface_orientation() {
    return springboard::default_interface_orientation(model().config.idiom, model().screen_size);
}

AppRecord* find_app(std::string_view bundle_identifier) {
    for (AppRecord& app : model().apps)
        if (app.config.bundle_identifier == bundle_identifier) return &app;
    return nullptr;
}

AppRecord* find_app(id bundle_identifier) {
    if (!ns::is_string(bundle_identifier)) return nullptr;
    return find_app(text_of(bundle_identifier));
}

id find_scene(std::string_view identifier) {
    for (const Ref<>& scene : model().scenes)
        if (scene_state(scene).identifier_text == identifier) return scene;
    return nil;
}

}  // namespace springboard_impl
