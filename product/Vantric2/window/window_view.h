#pragma once

// FWWindowView, the floating window: a UIView with a title bar on top and, below
// it, a content area that holds the hosted app's content view.
//
// Its record is a set of non-atomic properties, each with a getter of its own name
// and a setter "set" + the capitalised name; object properties are strong. The
// window is owned by its superview (the overlay); it owns its chrome through these
// properties and the view tree. Main thread only.

#include <vector>

#include "CoreGraphics/CoreGraphics.h"
#include "objc/class_builder.h"
#include "objc/ref.h"

namespace window {

struct WindowRecord {
    Ref<> titleBar;
    Ref<> closeButton;
    Ref<> minButton;
    Ref<> maxButton;
    Ref<> sizeChanger;
    bool isOpen = false;
    CGPoint offset{};
    CGPoint prevPos{};
    CGRect oldFrame{};
    CGRect prevFrame{};
    bool isAspectLock = false;
    CGRect saveTitleLabelFrame{};
    CGRect saveMinButtonFrame{};
    Ref<> scene;
    Ref<> mainView;
    Ref<> bundleIdentifier;
    Ref<> contentView;
    Ref<> titleLabel;
    Ref<> oldRequester;
    // The scene's frame before this window first gave it the content area's size
    // (the resized layout); empty until then. The scene gets it back when its last
    // window closes.
    CGRect sceneFrameBeforeResize{};
};

extern objc::IvarBlock<WindowRecord> g_window_record;

// The record of a window; assumes `self` is an FWWindowView.
inline WindowRecord& record(id self) { return g_window_record(self); }

Class window_view_class();

// Registers FWWindowView with every method of its interface.
void register_window_view_class();

// The pieces of the interface, each defined beside its behaviour.
void add_construction_methods(Class cls);
void add_scene_settings_methods(Class cls);
void add_layout_methods(Class cls);
void add_gesture_methods(Class cls);
void add_command_methods(Class cls);
void add_layer_refresh_methods(Class cls);
void add_rotation_methods(Class cls);

// The other floating windows beside `window` (in the overlay) that show the same
// scene, by scene identifier, back to front. No list of windows is kept: the
// overlay's subviews are the list. Borrowed; call inside an autorelease pool.
std::vector<id> other_windows_of_scene(id window);

}  // namespace window
