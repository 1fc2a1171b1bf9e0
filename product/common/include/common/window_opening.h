#pragma once

// The steps of opening a floating window that both ways in share: the switcher's
// long press (main library) and the home-screen quick action (add-on). The content
// view is made for the app's scene, the window is built around it, then titled and
// shown. Each caller passes the classes as its own caches found them and does what
// is its own in between. Main thread only.

#include "objc/message.h"
#include "objc/ref.h"

namespace common {

// A _UISceneLayerHostContainerView for `scene`: alloc, then initWithScene:.
inline Ref<> make_scene_container(Class container_class, id scene) {
    using namespace objc::literals;
    return adopt(objc::send<id>(objc::send<id>(container_class, "alloc"_sel), "initWithScene:"_sel, scene));
}

// An FWWindowView around `content_view`, named by the bundle identifier; its first
// frame comes from its initialiser.
inline Ref<> make_floating_window(Class window_class, id content_view, id bundle_identifier, id scene) {
    using namespace objc::literals;
    return adopt(objc::send<id>(objc::send<id>(window_class, "alloc"_sel), "initWithContentView:identifier:scene:"_sel,
                                content_view, bundle_identifier, scene));
}

// Titles the window with the application's display name and adds it on top of the
// overlay. With no overlay the window is built but shown nowhere.
inline void show_floating_window(id window, id application, id overlay) {
    using namespace objc::literals;
    objc::send(objc::send<id>(window, "titleLabel"_sel), "setText:"_sel, objc::send<id>(application, "displayName"_sel));
    objc::send(overlay, "addSubview:"_sel, window);
}

}  // namespace common
