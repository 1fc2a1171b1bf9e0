// The window's way to its scene's settings: read the frame and the orientation,
// hand the scene a new frame. With no scene, reads answer zero and writes do nothing.

#include "UIKit/UIKit.h"
#include "objc/block.h"
#include "objc/message.h"
#include "window/scene_settings.h"
#include "window/window_view.h"

using namespace objc;
using namespace objc::literals;

namespace window {

namespace {

CGRect content_view_frame(id self, SEL) {
    return send<CGRect>(send<id>(record(self).scene, "settings"_sel), "frame"_sel);
}

UIInterfaceOrientation content_view_orientation(id self, SEL) {
    return send<UIInterfaceOrientation>(send<id>(record(self).scene, "settings"_sel), "interfaceOrientation"_sel);
}

// The scene's other settings stay as they are: the mutable copy carries them.
void update_content_view_frame(id self, SEL, CGRect frame) {
    id scene = record(self).scene;
    if (!scene) return;
    id settings = send<id>(scene, "mutableSettings"_sel);
    send(settings, "setFrame:"_sel, frame);
    send(scene, "updateSettings:withTransitionContext:completion:"_sel, settings, nil, Block<void(BOOL)>());
}

}  // namespace

void give_back_scene_frame(id window, CGRect frame) {
    id scene = record(window).scene;
    if (!scene) return;
    id settings = send<id>(scene, "mutableSettings"_sel);
    send(settings, "setFrame:"_sel, frame);
    send(settings, "setForeground:"_sel, NO);
    send(scene, "updateSettings:withTransitionContext:completion:"_sel, settings, nil, Block<void(BOOL)>());
}

void add_scene_settings_methods(Class cls) {
    add_method(cls, "updateContentViewFrame:"_sel, &update_content_view_frame);
    add_method(cls, "contentViewOrientation"_sel, &content_view_orientation);
    add_method(cls, "contentViewFrame"_sel, &content_view_frame);
}

}  // namespace window
