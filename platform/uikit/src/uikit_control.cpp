// The host-control API: settings a device would decide, the layout pass, touch
// targets and reading the model without messages.

#include "UIKit/uikit_control.h"

#include "animator.h"
#include "color_state.h"
#include "control_state.h"
#include "device_state.h"
#include "dispatch/dispatch_control.h"
#include "font_state.h"
#include "foundation_bridge.h"
#include "label_state.h"
#include "layer_state.h"
#include "view_geometry.h"
#include "view_layout.h"
#include "view_state.h"
#include "window_list.h"
#include "window_state.h"

namespace uikit_control {

using namespace uikit_impl;

// Gives the host program plain functions to set what a device would decide, run layout, find the
// view under a touch and read views as values. The settings live in one shared device_settings
// object. view_info and presentation copy straight out of the state blocks, so overridden getters
// have no say in what they report, while touch_target does send hitTest:withEvent: and so can run
// a view's own code. presentation starts from the same model values and puts the animator's value
// for a given time in their place where there is one.
void set_screen_size(CGSize size) { device_settings().screen_size = size; }
void set_screen_scale(CGFloat scale) { device_settings().screen_scale = scale; }
CGRect screen_bounds() {
    const CGSize size = device_settings().screen_size;
    return CGRectMake(0, 0, size.width, size.height);
}
void set_user_interface_idiom(long idiom) { device_settings().idiom = idiom; }
// Goes through turn_device, where the neighbouring setters write their field directly.
void set_device_orientation(long orientation) { turn_device(orientation); }
long device_orientation() { return device_settings().orientation; }
void set_status_bar_orientation(long orientation) { device_settings().status_bar_orientation = orientation; }
long status_bar_orientation() { return device_settings().status_bar_orientation; }

// The namespace is spelled out because the bare name would call this function itself; key_window
// below does the same.
void run_layout_pass() { uikit_impl::run_layout_pass(); }
bool needs_layout(UIView* view) { return view && view_state(view).needs_layout; }

// The windows come back to front, and the plain pointers in the result keep none of them alive.
std::vector<UIWindow*> visible_windows() {
    std::vector<UIWindow*> windows;
    for (id window : visible_windows_in_order()) windows.push_back(static_cast<UIWindow*>(window));
    return windows;
}

UIWindow* key_window() { return static_cast<UIWindow*>(uikit_impl::key_window()); }

UIView* touch_target(CGPoint screen_point, UIEvent* event) {
    // Held while asking: a hit test may release another window.
    const std::vector<id> order = visible_windows_in_order();
    const std::vector<Ref<>> windows(order.begin(), order.end());
    // Walks from the last window, the frontmost, to the first. The first window that returns a
    // view wins, and one that returns nil lets the touch through to the window behind it.
    for (auto it = windows.rbegin(); it != windows.rend(); ++it) {
        const Ref<>& window = *it;
        // A window has no superview, so the space above it is the screen. For a window at (0, 100)
        // with no transform and its bounds origin at zero, the screen point (10, 130) becomes (10,
        // 30).
        const CGPoint inside = point_from_superview(view_state(window), screen_point);
        if (id hit = objc::send<id>(window.get(), "hitTest:withEvent:"_sel, inside, static_cast<id>(event)))
            return static_cast<UIView*>(hit);
    }
    return nullptr;
}

// Nil stands for the space above the root, which is the screen when the view is in a window.
CGPoint convert_to_screen(UIView* view, CGPoint point) { return convert_point(point, view, nil); }
CGPoint convert_from_screen(UIView* view, CGPoint point) { return convert_point(point, nil, view); }

std::optional<Rgba> color_components(id color) { return components_of(color); }

CGFloat font_point_size(UIFont* font) {
    // The kind test comes before the storage is read, because the storage is only there in font
    // objects; another object gives 0.
    return is_kind(font, classes().font) ? g_font_storage(font).point_size : 0;
}
CGFloat font_weight(UIFont* font) { return is_kind(font, classes().font) ? g_font_storage(font).weight : 0; }

ViewInfo view_info(UIView* view) {
    ViewInfo info;
    // A null pointer or an object that is not a view gives the default values.
    if (!view || !is_view(view)) return info;
    const ViewState& state = view_state(view);
    info.class_name = class_getName(object_getClass(view));
    // Gives back the very rectangle last set, where that is still valid, and not one recomputed
    // from the centre.
    info.frame = frame_of(state);
    info.bounds = state.bounds;
    info.center = state.center;
    info.transform = state.transform;
    info.background_color = components_of(state.background_color);
    info.alpha = state.alpha;
    info.hidden = state.hidden;
    info.user_interaction_enabled = state.user_interaction_enabled;
    // Without a layer the clipping, corner and border fields keep their defaults.
    if (state.layer) {
        const LayerState& layer = layer_state(state.layer);
        info.clips_to_bounds = layer.masks_to_bounds;
        info.corner_radius = layer.corner_radius;
        info.border_width = layer.border_width;
        info.border_color = components_of(layer.border_color);
    }
    info.autoresizing_mask = state.autoresizing_mask;
    info.translates_autoresizing_mask = state.translates_autoresizing_mask;
    info.tag = state.tag;
    info.superview = static_cast<UIView*>(state.superview);
    // Keeps the stored order, which describe_tree uses to number the children in its paths.
    for (const Ref<>& sub : state.subviews) info.subviews.push_back(static_cast<UIView*>(sub.get()));
    if (is_window(view)) {
        info.is_window = true;
        info.window_level = window_state(view).level;
        info.is_key_window = uikit_impl::key_window() == view;
    }
    if (is_kind(view, classes().label)) {
        const LabelState& label = label_state(view);
        info.is_label = true;
        info.text = string_value(label.text);
        info.text_color = components_of(label.text_color);
        if (label.font) {
            info.font_size = g_font_storage(label.font).point_size;
            info.font_weight = g_font_storage(label.font).weight;
        }
        info.text_alignment = label.alignment;
    }
    if (is_kind(view, classes().button)) {
        const auto& titles = g_button_storage(view).titles;
        // Looks for a title for exactly the present state, then for state 0, the normal one. With
        // titles for 0 and 1 and state bits of 3, the title for 0 is taken; the one for 1 is not
        // tried.
        auto it = titles.find(control_state_bits(view));
        if (it == titles.end()) it = titles.find(0);
        if (it != titles.end()) info.title = string_value(it->second);
    }
    return info;
}

Presentation presentation(UIView* view, dispatch_time_t time) {
    Presentation p;
    if (!view || !is_view(view)) return p;
    const ViewState& state = view_state(view);
    using animator::Property;
    // Returns the animator's value if there is one of the model's type, else the model. The type
    // is deduced from the model argument, so that argument must have the exact type the animator
    // stores, which is why colours are passed as ColorValue.
    auto value = [&](id object, Property property, const auto& model) {
        using T = std::decay_t<decltype(model)>;
        const auto shown = animator::presentation(object, property, time);
        return shown && std::holds_alternative<T>(*shown) ? std::get<T>(*shown) : model;
    };
    p.center = value(view, Property::center, state.center);
    p.bounds = value(view, Property::bounds, state.bounds);
    p.transform = value(view, Property::transform, state.transform);
    // The frame is worked out from the three values shown at this time. The model's exact frame
    // cannot be used, as it describes where the view ends up and not where it is mid-animation.
    p.frame = frame_from(p.center, p.bounds.size, p.transform);
    p.alpha = value(view, Property::alpha, state.alpha);
    p.background_color = value(view, Property::background_color, animator::ColorValue(components_of(state.background_color)));
    if (state.layer) {
        const LayerState& layer = layer_state(state.layer);
        // Animations of these properties are filed under the layer object, not the view.
        p.corner_radius = value(state.layer, Property::corner_radius, layer.corner_radius);
        p.border_width = value(state.layer, Property::border_width, layer.border_width);
        p.border_color = value(state.layer, Property::border_color, animator::ColorValue(components_of(layer.border_color)));
    }
    return p;
}

Presentation presentation(UIView* view) { return presentation(view, dispatch_control::now()); }

std::size_t running_animation_count() { return animator::running_count(dispatch_control::now()); }

}  // namespace uikit_control
