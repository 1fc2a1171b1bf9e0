// CALayer: a view's corner radius, border and bounds masking.

#include "UIKit/CALayer.h"

#include "animator.h"
#include "color_state.h"
#include "layer_state.h"

namespace uikit_impl {

// Keeps the state behind CALayer objects in an ivar block and exposes it through plain getters and
// setters. The setters for corner radius and border pass the old and new values to the animator
// before storing, while masksToBounds is stored directly. register_layer must run before layers
// are created, since it attaches the storage and the methods to the class.
objc::IvarBlock<LayerState> g_layer_storage;

namespace {

double corner_radius(id self, SEL) { return layer_state(self).corner_radius; }
// The animator is told first, while the state still holds the value to animate from.
void set_corner_radius(id self, SEL, double value) {
    LayerState& state = layer_state(self);
    animator::record(self, animator::Property::corner_radius, state.corner_radius, value);
    state.corner_radius = value;
}

double border_width(id self, SEL) { return layer_state(self).border_width; }
void set_border_width(id self, SEL, double value) {
    LayerState& state = layer_state(self);
    animator::record(self, animator::Property::border_width, state.border_width, value);
    state.border_width = value;
}

id border_color(id self, SEL) { return layer_state(self).border_color; }
// Both colours are recorded as components rather than objects; a nil colour gives empty
// components.
void set_border_color(id self, SEL, id color) {
    LayerState& state = layer_state(self);
    animator::record(self, animator::Property::border_color, animator::ColorValue(components_of(state.border_color)),
                     animator::ColorValue(components_of(color)));
    state.border_color = color;
}

BOOL masks_to_bounds(id self, SEL) { return layer_state(self).masks_to_bounds; }
void set_masks_to_bounds(id self, SEL, BOOL value) { layer_state(self).masks_to_bounds = value; }

id delegate(id self, SEL) { return layer_state(self).view; }

}  // namespace

// The ivar block goes in before objc_registerClassPair, because the runtime accepts no new ivars
// on a registered class.
void register_layer() {
    Class cls = objc_allocateClassPair(classes().ns_object, "CALayer", 0);
    g_layer_storage.add_to(cls);
    objc::add_method(cls, "cornerRadius"_sel, &corner_radius);
    objc::add_method(cls, "setCornerRadius:"_sel, &set_corner_radius);
    objc::add_method(cls, "borderWidth"_sel, &border_width);
    objc::add_method(cls, "setBorderWidth:"_sel, &set_border_width);
    objc::add_method(cls, "borderColor"_sel, &border_color);
    objc::add_method(cls, "setBorderColor:"_sel, &set_border_color);
    objc::add_method(cls, "masksToBounds"_sel, &masks_to_bounds);
    objc::add_method(cls, "setMasksToBounds:"_sel, &set_masks_to_bounds);
    objc::add_method(cls, "delegate"_sel, &delegate);
    objc_registerClassPair(cls);
    classes().layer = cls;
}

}  // namespace uikit_impl
