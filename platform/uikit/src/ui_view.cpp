// UIView: the class, its initialisers and teardown, and its plain properties.
// Geometry, the hierarchy, layout, hit testing and animations are installed from
// their own files.

#include "UIKit/UIView.h"

#include <cmath>

#include "animator.h"
#include "color_state.h"
#include "foundation_bridge.h"
#include "layer_state.h"
#include "view_geometry.h"
#include "view_hierarchy.h"
#include "view_state.h"
#include "window_list.h"

namespace uikit_impl {

// Creates views, tears them down and serves their properties from a state block stored in each
// object. Setters that can be animated report the old and new values to the animator before they
// store the new one. The view owns its subviews, its layer and its recognisers, while the pointers
// back to it are plain ones, so teardown has to clear those of its subviews and layer. Touches not
// handled here climb through the view's controller, if it has one, and then its superview.
objc::IvarBlock<ViewState> g_view_storage;

// Makes the layer on the first request and returns the same one afterwards. Code here asks through
// this function instead of reading state.layer, which may still be empty.
id layer_of(id view) {
    ViewState& state = view_state(view);
    if (!state.layer) {
        state.layer = adopt(make_owned(classes().layer));
        // A plain pointer back that does not keep the view alive; dealloc clears it, as the layer
        // may outlive the view.
        layer_state(state.layer).view = view;
    }
    return state.layer;
}

namespace {

// ---- Initialisers and teardown -------------------------------------------

id init_with_frame(id self, SEL, CGRect frame) {
    // An initialiser may return another object or nil, so self is taken from its result before any
    // state is touched.
    self = objc::send_super<id>(classes().view, self, "init"_sel);
    if (!self) return nil;
    // Tested before any geometry is stored, since one NaN or infinity would spread into both
    // bounds and center.
    if (!std::isfinite(frame.origin.x) || !std::isfinite(frame.origin.y) || !std::isfinite(frame.size.width) ||
        !std::isfinite(frame.size.height))
        platform::fatal("UIKit", std::string("-[") + class_getName(object_getClass(self)) +
                                     " initWithFrame:] given a non-finite frame");
    layer_of(self);
    // The first frame is the model's starting point, never an animated change.
    ViewState& state = view_state(self);
    // Negative sizes are turned round first: (10, 10, -4, 6) becomes (6, 10, 4, 6), which gives
    // bounds of 4 by 6 and a center of (8, 13).
    const CGRect f = CGRectStandardize(frame);
    state.bounds = CGRectMake(0, 0, f.size.width, f.size.height);
    state.center = CGPointMake(f.origin.x + f.size.width / 2, f.origin.y + f.size.height / 2);
    // Kept as well because working the origin back from the center and size can bring in rounding.
    state.exact_frame = f;
    return self;
}

// Goes through a message, so a subclass that overrides only initWithFrame: is still set up by a
// plain init. There is no loop, because init_with_frame calls the superclass's init and not this
// one.
id init(id self, SEL) { return objc::send<id>(self, "initWithFrame:"_sel, CGRectZero); }

void dealloc(id self, SEL) {
    ViewState& state = view_state(self);
    // Subviews that outlive us (others hold them) must not point at freed memory.
    for (const Ref<>& sub : state.subviews) view_state(sub).superview = nullptr;
    // Only a window stops the animations of everything below it; the subviews of other views keep
    // theirs.
    if (is_window(self))
        for (const Ref<>& sub : state.subviews) cancel_animations_in_subtree(sub);
    // The animator is given views and layers as plain objects, so it must let go of this one while
    // it still exists.
    animator::forget(self);
    if (state.layer) {
        animator::forget(state.layer);
        layer_state(state.layer).view = nullptr;
    }
    // Must come last: it frees the object, and the state used above goes with it.
    objc::send_super(classes().view, self, "dealloc"_sel);
}

// ---- Plain properties ----------------------------------------------------

id layer(id self, SEL) { return layer_of(self); }

id background_color(id self, SEL) { return view_state(self).background_color; }
void set_background_color(id self, SEL, id color) {
    ViewState& state = view_state(self);
    // Recorded before the assignment below, because the old color is read from the state. Its
    // components are taken as values, so the record does not depend on the old color object.
    animator::record(self, animator::Property::background_color, animator::ColorValue(components_of(state.background_color)),
                     animator::ColorValue(components_of(color)));
    state.background_color = color;
}

double alpha(id self, SEL) { return view_state(self).alpha; }
void set_alpha(id self, SEL, double value) {
    ViewState& state = view_state(self);
    // Needs the old value still in place: going from 1 to 0.25 must record both numbers.
    animator::record(self, animator::Property::alpha, state.alpha, value);
    state.alpha = value;
}

BOOL is_hidden(id self, SEL) { return view_state(self).hidden; }
void set_hidden(id self, SEL, BOOL hidden) {
    ViewState& state = view_state(self);
    const bool was_hidden = state.hidden;
    state.hidden = hidden;
    // Only a change from hidden to shown counts, so showing a visible window again does nothing.
    // The flag is already stored by now, so window_shown finds the window visible.
    if (was_hidden && !hidden && is_window(self)) window_shown(self);
}

// The view keeps no flag of its own. The layer holds the only one, so a change made through either
// is seen by both.
BOOL clips_to_bounds(id self, SEL) { return objc::send<BOOL>(layer_of(self), "masksToBounds"_sel); }
void set_clips_to_bounds(id self, SEL, BOOL clips) { objc::send(layer_of(self), "setMasksToBounds:"_sel, clips); }

BOOL is_user_interaction_enabled(id self, SEL) { return view_state(self).user_interaction_enabled; }
void set_user_interaction_enabled(id self, SEL, BOOL enabled) { view_state(self).user_interaction_enabled = enabled; }

long tag(id self, SEL) { return view_state(self).tag; }
void set_tag(id self, SEL, long value) { view_state(self).tag = value; }

// Depth first, the receiver included, as the platform searches.
id view_with_tag(id self, SEL, long value) {
    if (view_state(self).tag == value) return self;
    // Each subview is asked by message, so a subclass can search its own branch differently. The
    // first match in subview order wins.
    for (const Ref<>& sub : view_state(self).subviews)
        if (id found = objc::send<id>(sub, "viewWithTag:"_sel, value)) return found;
    return nil;
}

unsigned long autoresizing_mask(id self, SEL) { return view_state(self).autoresizing_mask; }
void set_autoresizing_mask(id self, SEL, unsigned long mask) { view_state(self).autoresizing_mask = mask; }

BOOL autoresizes_subviews(id self, SEL) { return view_state(self).autoresizes_subviews; }
void set_autoresizes_subviews(id self, SEL, BOOL value) { view_state(self).autoresizes_subviews = value; }

BOOL translates_mask(id self, SEL) { return view_state(self).translates_autoresizing_mask; }
void set_translates_mask(id self, SEL, BOOL value) { view_state(self).translates_autoresizing_mask = value; }

// ---- Gesture recognisers -------------------------------------------------
// A recogniser that answers `view` and `_setView:` is told where it is attached,
// and one attached elsewhere moves here, as on the platform. Touch delivery reads
// the list; objects that are not recognisers are kept and never receive touches.

id gesture_recognizers(id self, SEL) {
    const ViewState& state = view_state(self);
    // A view without recognisers answers nil, not an empty array.
    if (state.gesture_recognizers.empty()) return nil;
    std::vector<id> list(state.gesture_recognizers.begin(), state.gesture_recognizers.end());
    return make_array(list);
}

void remove_gesture_recognizer(id self, SEL, id recognizer);

void add_gesture_recognizer(id self, SEL, id recognizer) {
    if (!recognizer) return;
    // Taking the recogniser from its previous view may drop the last reference to it; this one
    // keeps it alive until it is in the new list.
    Ref<> keep(recognizer);
    if (objc::send<BOOL>(recognizer, "respondsToSelector:"_sel, "view"_sel)) {
        id previous = objc::send<id>(recognizer, "view"_sel);
        // One already on this view is left alone, so adding it again keeps its place in the list.
        if (previous && previous != self && is_view(previous))
            objc::send(previous, "removeGestureRecognizer:"_sel, recognizer);
    }
    auto& list = view_state(self).gesture_recognizers;
    // A duplicate stops here and is not told about its view a second time.
    for (const Ref<>& existing : list)
        if (existing.get() == recognizer) return;
    // Listed before it is told, so a recogniser that looks at the view's list from _setView: finds
    // itself there.
    list.emplace_back(recognizer);
    if (objc::send<BOOL>(recognizer, "respondsToSelector:"_sel, "_setView:"_sel))
        objc::send(recognizer, "_setView:"_sel, self);
}

void remove_gesture_recognizer(id self, SEL, id recognizer) {
    auto& list = view_state(self).gesture_recognizers;
    for (auto it = list.begin(); it != list.end(); ++it) {
        if (it->get() != recognizer) continue;
        // Moved out of the list first, so the object survives both the erase and the message that
        // follows.
        Ref<> keep = std::move(*it);
        // Erased before the message, so code run from _setView: no longer sees it in the list.
        list.erase(it);
        if (objc::send<BOOL>(recognizer, "respondsToSelector:"_sel, "_setView:"_sel))
            objc::send(recognizer, "_setView:"_sel, nil);
        // The erase has made the iterator invalid, and adding refuses duplicates, so there is
        // nothing more to look for.
        return;
    }
}

// Asked before a recogniser attached to the view begins; subclasses may refuse.
BOOL gesture_recognizer_should_begin(id, SEL, id) { return YES; }

// ---- Responder chain -----------------------------------------------------

id next_responder(id self, SEL) {
    const ViewState& state = view_state(self);
    // A controller comes between its view and the superview: the view passes to the controller,
    // whose own next responder is that same superview.
    return state.view_controller ? state.view_controller : state.superview;
}

}  // namespace

void register_view() {
    // The superclass is read from classes(), so register_responder must have run before this.
    Class cls = objc_allocateClassPair(classes().responder, "UIView", 0);
    // Instance variables cannot be added once the class is registered, so this comes first.
    g_view_storage.add_to(cls);
    objc::add_method(cls, "initWithFrame:"_sel, &init_with_frame);
    objc::add_method(cls, "init"_sel, &init);
    objc::add_method(cls, "dealloc"_sel, &dealloc);
    objc::add_method(cls, "layer"_sel, &layer);
    objc::add_method(cls, "backgroundColor"_sel, &background_color);
    objc::add_method(cls, "setBackgroundColor:"_sel, &set_background_color);
    objc::add_method(cls, "alpha"_sel, &alpha);
    objc::add_method(cls, "setAlpha:"_sel, &set_alpha);
    objc::add_method(cls, "isHidden"_sel, &is_hidden);
    objc::add_method(cls, "setHidden:"_sel, &set_hidden);
    objc::add_method(cls, "clipsToBounds"_sel, &clips_to_bounds);
    objc::add_method(cls, "setClipsToBounds:"_sel, &set_clips_to_bounds);
    objc::add_method(cls, "isUserInteractionEnabled"_sel, &is_user_interaction_enabled);
    objc::add_method(cls, "setUserInteractionEnabled:"_sel, &set_user_interaction_enabled);
    objc::add_method(cls, "tag"_sel, &tag);
    objc::add_method(cls, "setTag:"_sel, &set_tag);
    objc::add_method(cls, "viewWithTag:"_sel, &view_with_tag);
    objc::add_method(cls, "autoresizingMask"_sel, &autoresizing_mask);
    objc::add_method(cls, "setAutoresizingMask:"_sel, &set_autoresizing_mask);
    objc::add_method(cls, "autoresizesSubviews"_sel, &autoresizes_subviews);
    objc::add_method(cls, "setAutoresizesSubviews:"_sel, &set_autoresizes_subviews);
    objc::add_method(cls, "translatesAutoresizingMaskIntoConstraints"_sel, &translates_mask);
    objc::add_method(cls, "setTranslatesAutoresizingMaskIntoConstraints:"_sel, &set_translates_mask);
    objc::add_method(cls, "gestureRecognizers"_sel, &gesture_recognizers);
    objc::add_method(cls, "addGestureRecognizer:"_sel, &add_gesture_recognizer);
    objc::add_method(cls, "removeGestureRecognizer:"_sel, &remove_gesture_recognizer);
    objc::add_method(cls, "gestureRecognizerShouldBegin:"_sel, &gesture_recognizer_should_begin);
    // Replaces the nil that UIResponder answers, which would end the chain at the first view.
    objc::add_method(cls, "nextResponder"_sel, &next_responder);
    install_view_geometry_methods(cls);
    install_view_hierarchy_methods(cls);
    install_view_layout_methods(cls);
    install_view_constraint_methods(cls);
    install_view_hit_testing_methods(cls);
    install_view_animation_methods(cls);
    install_view_description_methods(cls);
    objc_registerClassPair(cls);
    classes().view = cls;
}

}  // namespace uikit_impl
