// FWKeepAliveManager: stands in for the sibling add-on's class, present only when the
// device is configured with it. It records each setForegroundSceneID:WithBool: call
// (scene identifier and flag) in call order for the host to read.

#include "model.h"
#include "springboard_private.h"

namespace springboard_impl {

namespace {

void set_foreground_scene_id(id, SEL, id scene_identifier, BOOL foreground) {
    model().logs.keep_alive.push({text_of(scene_identifier), foreground});
}

}  // namespace

void register_keep_alive_manager() {
    Class cls = begin_class(objc_getClass("NSObject"), "FWKeepAliveManager");
    if (!cls) return;
    objc::add_class_method(cls, "setForegroundSceneID:WithBool:"_sel, &set_foreground_scene_id, "v@:@B");
    end_class(cls);
    classes().keep_alive_manager = cls;
}

}  // namespace springboard_impl
