// FBSSceneSettings: a scene's frame, interface orientation and foreground flag. The
// flag is the one-byte ivar _foreground, which older libraries write directly.

#include "scene_objects.h"

namespace springboard_impl {

namespace {

objc::IvarBlock<SceneSettingsState> s_storage;

CGRect frame(id self, SEL) { return s_storage(self).frame; }
long interface_orientation(id self, SEL) { return s_storage(self).interface_orientation; }
BOOL is_foreground(id self, SEL) { return s_storage(self).foreground; }

// Copies keep every field; the mutable copy is what callers change and hand back.
id mutable_copy(id self, SEL) { return make_scene_settings(classes().mutable_scene_settings, s_storage(self)); }
id copy(id self, SEL) { return make_scene_settings(classes().scene_settings, s_storage(self)); }

}  // namespace

SceneSettingsState& scene_settings_state(id settings) { return s_storage(settings); }

id make_scene_settings(Class cls, const SceneSettingsState& values) {
    id settings = make_owned(cls);
    if (settings) s_storage(settings) = values;
    return settings;
}

void register_scene_settings(const VersionTraits&) {
    Class cls = begin_class(objc_getClass("NSObject"), "FBSSceneSettings");
    if (!cls) return;
    s_storage.add_to(cls);
    s_storage.expose(cls, "_foreground", &SceneSettingsState::foreground);
    objc::add_method(cls, "frame"_sel, &frame);
    objc::add_method(cls, "interfaceOrientation"_sel, &interface_orientation, "q@:");
    objc::add_method(cls, "isForeground"_sel, &is_foreground, "B@:");
    objc::add_method(cls, "mutableCopy"_sel, &mutable_copy, "@@:");
    objc::add_method(cls, "copy"_sel, &copy, "@@:");
    end_class(cls);
    classes().scene_settings = cls;
}

}  // namespace springboard_impl
