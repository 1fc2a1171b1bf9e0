// FBSMutableSceneSettings: scene settings with setters. A scene applies such an
// object when it is handed back in a settings update.

#include "scene_objects.h"

namespace springboard_impl {

namespace {

void set_frame(id self, SEL, CGRect frame) { scene_settings_state(self).frame = frame; }
void set_interface_orientation(id self, SEL, long orientation) {
    scene_settings_state(self).interface_orientation = orientation;
}
void set_foreground(id self, SEL, BOOL foreground) { scene_settings_state(self).foreground = foreground; }

}  // namespace

void register_mutable_scene_settings(const VersionTraits&) {
    Class cls = begin_class(classes().scene_settings, "FBSMutableSceneSettings");
    if (!cls) return;
    objc::add_method(cls, "setFrame:"_sel, &set_frame);
    objc::add_method(cls, "setInterfaceOrientation:"_sel, &set_interface_orientation, "v@:q");
    objc::add_method(cls, "setForeground:"_sel, &set_foreground, "v@:B");
    end_class(cls);
    classes().mutable_scene_settings = cls;
}

}  // namespace springboard_impl
