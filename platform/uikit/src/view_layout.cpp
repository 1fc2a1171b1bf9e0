// Autoresizing masks and the layout cycle.

#include <algorithm>
#include <vector>

#include "UIKit/UIView.h"
#include "constraint_solver.h"
#include "dispatch/dispatch_control.h"
#include "view_geometry.h"
#include "view_layout.h"
#include "view_state.h"
#include "window_list.h"

namespace uikit_impl {

namespace {

// Whether any view may be marked; spares the walk over every tree on quiet turns.
bool g_layout_pending = false;

struct Shares {
    double leading;
    double size;
};

// Shares `delta` among the flexible parts of one axis in proportion to their sizes
// (a negative part counts as zero), equally when they sum to zero.
Shares share(double delta, bool flex_leading, bool flex_size, bool flex_trailing, double leading, double size,
             double trailing) {
    const int count = int(flex_leading) + int(flex_size) + int(flex_trailing);
    if (count == 0 || delta == 0) return {0, 0};
    const double wl = flex_leading ? std::max(leading, 0.0) : 0;
    const double ws = flex_size ? std::max(size, 0.0) : 0;
    const double wt = flex_trailing ? std::max(trailing, 0.0) : 0;
    const double sum = wl + ws + wt;
    if (sum == 0) return {flex_leading ? delta / count : 0, flex_size ? delta / count : 0};
    return {delta * wl / sum, delta * ws / sum};
}

}  // namespace

void resize_subviews(id view, CGSize old_size) {
    const ViewState& state = view_state(view);
    const CGRect bounds = state.bounds;
    const double dw = bounds.size.width - old_size.width;
    const double dh = bounds.size.height - old_size.height;
    const std::vector<Ref<>> subviews = state.subviews;
    for (const Ref<>& sub : subviews) {
        const ViewState& s = view_state(sub);
        const unsigned long mask = s.autoresizing_mask;
        if (!s.translates_autoresizing_mask || mask == 0) continue;
        const CGRect f = frame_of(s);
        const double left = f.origin.x - bounds.origin.x;
        const double top = f.origin.y - bounds.origin.y;
        const Shares x = share(dw, mask & UIViewAutoresizingFlexibleLeftMargin, mask & UIViewAutoresizingFlexibleWidth,
                               mask & UIViewAutoresizingFlexibleRightMargin, left, f.size.width,
                               old_size.width - left - f.size.width);
        const Shares y = share(dh, mask & UIViewAutoresizingFlexibleTopMargin, mask & UIViewAutoresizingFlexibleHeight,
                               mask & UIViewAutoresizingFlexibleBottomMargin, top, f.size.height,
                               old_size.height - top - f.size.height);
        if (x.leading == 0 && x.size == 0 && y.leading == 0 && y.size == 0) continue;
        set_frame(sub, CGRectMake(f.origin.x + x.leading, f.origin.y + y.leading, std::max(f.size.width + x.size, 0.0),
                                  std::max(f.size.height + y.size, 0.0)),
                  "autoresizing");
    }
}

void note_layout_needed() { g_layout_pending = true; }

namespace {

// Marks the path from `view` up; an ancestor already marked has its own path marked.
void mark_path_up(id view) {
    for (id v = view; v; v = view_state(v).superview) {
        ViewState& state = view_state(v);
        if (state.subtree_needs_layout) return;
        state.subtree_needs_layout = true;
    }
}

}  // namespace

void note_subview_added(id view) {
    if (view_state(view).subtree_needs_layout) mark_path_up(view_state(view).superview);
}

void layout_subtree(id view) {
    Ref<> keep(view);
    ViewState& state = view_state(view);
    // Cleared first: whatever this pass marks below marks the path again.
    state.subtree_needs_layout = false;
    if (state.needs_layout) {
        state.needs_layout = false;
        objc::send(view, "layoutSubviews"_sel);
    }
    // Only the subviews on a marked path, held: a layoutSubviews may change the tree.
    std::vector<Ref<>> marked;
    for (const Ref<>& sub : view_state(view).subviews)
        if (view_state(sub).subtree_needs_layout) marked.push_back(sub);
    for (const Ref<>& sub : marked)
        if (view_state(sub).superview == view) layout_subtree(sub);
}

void run_layout_pass() {
    // A layoutSubviews that marks views already passed gets another round; a view
    // that marks itself on every pass must not hang the queue.
    for (int round = 0; round < 8 && g_layout_pending; ++round) {
        g_layout_pending = false;
        // Held for the pass: a layoutSubviews may release another window.
        const std::vector<id> order = visible_windows_in_order();
        const std::vector<Ref<>> windows(order.begin(), order.end());
        for (const Ref<>& window : windows) layout_subtree(window);
    }
}

void install_turn_observer() {
    static std::vector<void*> pools;
    dispatch_control::add_turn_observer([] { pools.push_back(objc_autoreleasePoolPush()); },
                                        [] {
                                            run_layout_pass();
                                            if (pools.empty()) return;
                                            void* token = pools.back();
                                            pools.pop_back();
                                            objc_autoreleasePoolPop(token);
                                        });
}

namespace {

// ---- Messages ------------------------------------------------------------

void set_needs_layout(id self, SEL) {
    view_state(self).needs_layout = true;
    mark_path_up(self);
    g_layout_pending = true;
}

void layout_if_needed(id self, SEL) { layout_subtree(self); }

// The base lays out nothing of its own beyond the constraints the view holds.
void layout_subviews(id self, SEL) { solve_constraints(self); }

}  // namespace

void install_view_layout_methods(Class cls) {
    objc::add_method(cls, "setNeedsLayout"_sel, &set_needs_layout);
    objc::add_method(cls, "layoutIfNeeded"_sel, &layout_if_needed);
    objc::add_method(cls, "layoutSubviews"_sel, &layout_subviews);
}

}  // namespace uikit_impl
