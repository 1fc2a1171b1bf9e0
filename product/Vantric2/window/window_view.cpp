/*
 * Assembles FWWindowView at run time as a UIView subclass: the record, the class methods, the
 * method groups and the property accessors go onto an unregistered class, which is then registered
 * and kept in g_class. Instance state lives in the WindowRecord that g_window_record finds inside
 * each window. Messaging the class for the first time resolves the theme, so code building a
 * window can read theme() at once.
 */
#include "window/window_view.h"

#include "objc/message.h"
#include "window/theme.h"

using namespace objc;
using namespace objc::literals;

namespace window {

objc::IvarBlock<WindowRecord> g_window_record;

namespace {

Class g_class = nullptr;

// The theme is resolved before the first window is built; a subclass without an
// +initialize of its own runs this one again, hence the once-only guard inside.
void initialize(id, SEL) { resolve_theme_once(); }

// Runs while initialize is still resolving the theme, since the resolver sends isDarkMode to this
// class. It therefore reads the file and must not call resolve_theme_once(), which would re-enter
// the same dispatch_once.
BOOL is_dark_mode(id, SEL) { return read_dark_mode(); }

void add_properties(Class cls) {
    using R = WindowRecord;
    // The strings are the interface, not the member names: the add-on sends "contentView" and
    // "isOpen" as selectors, so changing a string breaks such callers without a compile error.
    objc::add_property<g_window_record, &R::titleBar>(cls, "titleBar");
    objc::add_property<g_window_record, &R::closeButton>(cls, "closeButton");
    objc::add_property<g_window_record, &R::minButton>(cls, "minButton");
    objc::add_property<g_window_record, &R::maxButton>(cls, "maxButton");
    objc::add_property<g_window_record, &R::sizeChanger>(cls, "sizeChanger");
    objc::add_property<g_window_record, &R::isOpen>(cls, "isOpen");
    objc::add_property<g_window_record, &R::offset>(cls, "offset");
    objc::add_property<g_window_record, &R::prevPos>(cls, "prevPos");
    objc::add_property<g_window_record, &R::oldFrame>(cls, "oldFrame");
    objc::add_property<g_window_record, &R::prevFrame>(cls, "prevFrame");
    objc::add_property<g_window_record, &R::isAspectLock>(cls, "isAspectLock");
    objc::add_property<g_window_record, &R::saveTitleLabelFrame>(cls, "saveTitleLabelFrame");
    objc::add_property<g_window_record, &R::saveMinButtonFrame>(cls, "saveMinButtonFrame");
    objc::add_property<g_window_record, &R::scene>(cls, "scene");
    objc::add_property<g_window_record, &R::mainView>(cls, "mainView");
    objc::add_property<g_window_record, &R::bundleIdentifier>(cls, "bundleIdentifier");
    objc::add_property<g_window_record, &R::contentView>(cls, "contentView");
    objc::add_property<g_window_record, &R::titleLabel>(cls, "titleLabel");
    objc::add_property<g_window_record, &R::oldRequester>(cls, "oldRequester");
    objc::add_property<g_window_record, &R::sceneFrameBeforeResize>(cls, "sceneFrameBeforeResize");
}

}  // namespace

Class window_view_class() { return g_class; }

// With subviews A, B and C showing scenes s1, s2 and s1, a call for A returns only C. A window
// whose scene has no identifier gets an empty list.
std::vector<id> other_windows_of_scene(id window) {
    std::vector<id> others;
    id scene_identifier = send<id>(record(window).scene, "identifier"_sel);
    if (!scene_identifier) return others;
    id siblings = send<id>(send<id>(window, "superview"_sel), "subviews"_sel);
    unsigned long count = send<unsigned long>(siblings, "count"_sel);
    for (unsigned long i = 0; i < count; ++i) {
        id sibling = send<id>(siblings, "objectAtIndex:"_sel, i);
        // The class test must precede record(sibling), which would read any other kind of view as
        // if it held a WindowRecord.
        if (sibling == window || !send<BOOL>(sibling, "isKindOfClass:"_sel, g_class)) continue;
        if (send<BOOL>(send<id>(record(sibling).scene, "identifier"_sel), "isEqualToString:"_sel, scene_identifier))
            others.push_back(sibling);
    }
    return others;
}

void register_window_view_class() {
    Class cls = objc_allocateClassPair(objc_getClass("UIView"), "FWWindowView", 0);
    // Allocation fails when the name is already taken; g_class then stays null.
    if (!cls) return;
    // An ivar can be added only between allocation and registration, so this cannot move below
    // objc_registerClassPair.
    g_window_record.add_to(cls);
    objc::add_class_method(cls, "initialize"_sel, &initialize);
    objc::add_class_method(cls, "isDarkMode"_sel, &is_dark_mode);
    add_construction_methods(cls);
    add_scene_settings_methods(cls);
    add_layout_methods(cls);
    add_gesture_methods(cls);
    add_command_methods(cls);
    add_layer_refresh_methods(cls);
    add_rotation_methods(cls);
    add_properties(cls);
    objc_registerClassPair(cls);
    g_class = cls;
}

}  // namespace window
