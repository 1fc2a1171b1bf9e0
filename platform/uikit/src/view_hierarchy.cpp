// The view tree. Moves send the hooks subclasses override, in the platform's order:
// willMoveToSuperview:, willMoveToWindow: (to the whole subtree, when the window
// changes), the move itself, didMoveToWindow (the whole subtree, parents first),
// didMoveToSuperview.

#include <algorithm>

#include "UIKit/UIView.h"
#include "animator.h"
#include "constraint_solver.h"
#include "foundation_bridge.h"
#include "gesture_arbiter.h"
#include "view_hierarchy.h"
#include "view_layout.h"
#include "view_state.h"

namespace uikit_impl {

id window_of(id view) {
    for (id v = view; v; v = view_state(v).superview)
        if (is_window(v)) return v;
    return nil;
}

id root_of(id view) {
    id v = view;
    while (v && view_state(v).superview) v = view_state(v).superview;
    return v;
}

namespace {

// The subtree, parents first; a snapshot, so hooks may change the tree meanwhile.
void collect_subtree(id view, std::vector<Ref<>>& out) {
    out.emplace_back(view);
    for (const Ref<>& sub : view_state(view).subviews) collect_subtree(sub, out);
}

// Runs `step` on each view of the subtree, parents first, over a snapshot; a view
// without subviews, as most that move are, needs none.
template <class Step>
void for_subtree(id view, Step step) {
    if (view_state(view).subviews.empty()) {
        Ref<> keep(view);
        step(view);
        return;
    }
    std::vector<Ref<>> all;
    collect_subtree(view, all);
    for (const Ref<>& v : all) step(v.get());
}

void send_will_move_to_window(id view, id window) {
    for_subtree(view, [window](id v) { objc::send(v, "willMoveToWindow:"_sel, window); });
}

void send_did_move_to_window(id view, id old_window) {
    if (old_window) {
        cancel_animations_in_subtree(view);
        gestures::end_gestures_in_subtree(view);
    }
    for_subtree(view, [](id v) { objc::send(v, "didMoveToWindow"_sel); });
}

// Where `view` is in a subview list, or the list's end when it is not there.
template <class List>
auto position_in(List& list, id view) {
    return std::find_if(list.begin(), list.end(), [view](const Ref<>& r) { return r.get() == view; });
}

bool is_ancestor_or_self(id candidate, id view) {
    for (id v = view; v; v = view_state(v).superview)
        if (v == candidate) return true;
    return false;
}

// Takes `view` out of its superview's list without hooks; the caller holds it.
void detach(id view) {
    ViewState& state = view_state(view);
    id superview = state.superview;
    if (!superview) return;
    objc::send(superview, "willRemoveSubview:"_sel, view);
    auto& list = view_state(superview).subviews;
    auto it = position_in(list, view);
    if (it != list.end()) list.erase(it);
    state.superview = nullptr;
    drop_constraints_naming(superview, view);
    objc::send(superview, "setNeedsLayout"_sel);
}

// Puts `view` into the receiver's list at `index` (clamped to the list), moving it
// from wherever it is.
void insert_subview(id self, id view, std::size_t index, const char* selector) {
    if (!view || !is_view(view)) return;
    if (is_ancestor_or_self(view, self))
        platform::fatal("UIKit", std::string("-[") + class_getName(object_getClass(self)) + " " + selector +
                                     "] would make a view its own ancestor");
    Ref<> keep(view);
    ViewState& state = view_state(self);
    ViewState& moving = view_state(view);
    if (moving.superview == self) {
        // A move within the same superview only changes the drawing order.
        auto& list = state.subviews;
        list.erase(position_in(list, view));
        list.insert(list.begin() + static_cast<std::ptrdiff_t>(std::min(index, list.size())), keep);
        objc::send(self, "setNeedsLayout"_sel);
        return;
    }
    id old_window = window_of(view);
    id new_window = window_of(self);
    objc::send(view, "willMoveToSuperview:"_sel, self);
    if (old_window != new_window) send_will_move_to_window(view, new_window);
    detach(view);
    auto& list = state.subviews;
    list.insert(list.begin() + static_cast<std::ptrdiff_t>(std::min(index, list.size())), keep);
    moving.superview = self;
    note_subview_added(view);
    if (old_window != new_window) send_did_move_to_window(view, old_window);
    objc::send(view, "didMoveToSuperview"_sel);
    objc::send(self, "didAddSubview:"_sel, view);
    objc::send(self, "setNeedsLayout"_sel);
    objc::send(view, "setNeedsLayout"_sel);
    solve_constraints(self);
}

std::size_t index_of(id self, id view) {
    const auto& list = view_state(self).subviews;
    auto it = position_in(list, view);
    return static_cast<std::size_t>(it - list.begin());
}

// ---- Messages ------------------------------------------------------------

id superview(id self, SEL) { return view_state(self).superview; }

id subviews(id self, SEL) {
    const auto& list = view_state(self).subviews;
    return make_array(std::vector<id>(list.begin(), list.end()));
}

id window(id self, SEL) { return window_of(self); }

void add_subview(id self, SEL, id view) { insert_subview(self, view, view_state(self).subviews.size(), "addSubview:"); }

void insert_subview_at_index(id self, SEL, id view, long index) {
    insert_subview(self, view, index < 0 ? 0 : static_cast<std::size_t>(index), "insertSubview:atIndex:");
}

// A sibling that is not a subview of the receiver puts the view at the front.
std::size_t slot_near(id self, id view, id sibling, bool above) {
    const std::size_t count = view_state(self).subviews.size();
    const std::size_t at = index_of(self, sibling);
    if (at >= count) return count;
    std::size_t target = above ? at + 1 : at;
    // A view that already lies behind the sibling leaves a gap when it is taken out.
    if (view_state(view).superview == self && index_of(self, view) < at) --target;
    return target;
}

void insert_subview_above(id self, SEL, id view, id sibling) {
    if (!view || !is_view(view) || view == sibling) return;
    insert_subview(self, view, slot_near(self, view, sibling, true), "insertSubview:aboveSubview:");
}

void insert_subview_below(id self, SEL, id view, id sibling) {
    if (!view || !is_view(view) || view == sibling) return;
    insert_subview(self, view, slot_near(self, view, sibling, false), "insertSubview:belowSubview:");
}

void remove_from_superview(id self, SEL) {
    ViewState& state = view_state(self);
    if (!state.superview) return;
    // The superview's reference is the one that goes; keep the view alive for the
    // caller until the current pool drains.
    objc_autorelease(objc_retain(self));
    id old_window = window_of(self);
    objc::send(self, "willMoveToSuperview:"_sel, nil);
    if (old_window) send_will_move_to_window(self, nil);
    detach(self);
    if (old_window) send_did_move_to_window(self, old_window);
    objc::send(self, "didMoveToSuperview"_sel);
}

void bring_subview_to_front(id self, SEL, id view) {
    if (!view || !is_view(view) || view_state(view).superview != self) return;
    auto& list = view_state(self).subviews;
    auto it = position_in(list, view);
    std::rotate(it, it + 1, list.end());
}

void send_subview_to_back(id self, SEL, id view) {
    if (!view || !is_view(view) || view_state(view).superview != self) return;
    auto& list = view_state(self).subviews;
    auto it = position_in(list, view);
    std::rotate(list.begin(), it, it + 1);
}

void exchange_subviews(id self, SEL, long first, long second) {
    auto& list = view_state(self).subviews;
    const long count = static_cast<long>(list.size());
    if (first < 0 || second < 0 || first >= count || second >= count) return;
    std::swap(list[static_cast<std::size_t>(first)], list[static_cast<std::size_t>(second)]);
}

BOOL is_descendant_of_view(id self, SEL, id view) { return view && is_ancestor_or_self(view, self); }

// Hooks for subclasses; the base does nothing.
void hook_with_view(id, SEL, id) {}
void hook(id, SEL) {}

}  // namespace

void cancel_animations_in_subtree(id view) {
    for_subtree(view, [](id v) { animator::cancel(v, view_state(v).layer); });
}

void install_view_hierarchy_methods(Class cls) {
    objc::add_method(cls, "superview"_sel, &superview);
    objc::add_method(cls, "subviews"_sel, &subviews);
    objc::add_method(cls, "window"_sel, &window);
    objc::add_method(cls, "addSubview:"_sel, &add_subview);
    objc::add_method(cls, "insertSubview:atIndex:"_sel, &insert_subview_at_index);
    objc::add_method(cls, "insertSubview:aboveSubview:"_sel, &insert_subview_above);
    objc::add_method(cls, "insertSubview:belowSubview:"_sel, &insert_subview_below);
    objc::add_method(cls, "removeFromSuperview"_sel, &remove_from_superview);
    objc::add_method(cls, "bringSubviewToFront:"_sel, &bring_subview_to_front);
    objc::add_method(cls, "sendSubviewToBack:"_sel, &send_subview_to_back);
    objc::add_method(cls, "exchangeSubviewAtIndex:withSubviewAtIndex:"_sel, &exchange_subviews);
    objc::add_method(cls, "isDescendantOfView:"_sel, &is_descendant_of_view);
    objc::add_method(cls, "willMoveToSuperview:"_sel, &hook_with_view);
    objc::add_method(cls, "willMoveToWindow:"_sel, &hook_with_view);
    objc::add_method(cls, "didAddSubview:"_sel, &hook_with_view);
    objc::add_method(cls, "willRemoveSubview:"_sel, &hook_with_view);
    objc::add_method(cls, "didMoveToSuperview"_sel, &hook);
    objc::add_method(cls, "didMoveToWindow"_sel, &hook);
}

}  // namespace uikit_impl
