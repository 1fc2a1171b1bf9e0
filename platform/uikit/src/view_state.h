#pragma once

// The C++ state of a UIView, kept in the view's storage block. Main thread only.

#include <optional>
#include <vector>

#include "CoreGraphics/CoreGraphics.h"
#include "uikit_private.h"

namespace uikit_impl {

struct ViewState {
    // The model: the frame is derived from these three.
    CGPoint center{0, 0};
    CGRect bounds{{0, 0}, {0, 0}};
    CGAffineTransform transform{1, 0, 0, 1, 0, 0};
    // The rectangle last given to setFrame:, while centre, size and transform are
    // still the ones it produced: the derived frame can differ from it in the last
    // bit (x + w/2 - w/2), and a frame should read back as it was set.
    std::optional<CGRect> exact_frame;

    id superview = nullptr;        // not owned
    std::vector<Ref<>> subviews;   // drawing order: later is above
    Ref<> layer;                   // made with the view
    Ref<> background_color;        // nil: no fill
    double alpha = 1.0;
    bool hidden = false;
    bool user_interaction_enabled = true;
    bool autoresizes_subviews = true;
    bool translates_autoresizing_mask = true;
    bool needs_layout = false;
    // This view or one below it needs layout, so the layout pass goes down here;
    // whenever it is set, it is set on every ancestor too.
    bool subtree_needs_layout = false;
    long tag = 0;
    unsigned long autoresizing_mask = 0;
    std::vector<Ref<>> constraints;           // held here, solved for direct subviews
    std::vector<Ref<>> gesture_recognizers;   // in the order added
    id view_controller = nullptr;  // the controller whose view this is; not owned
};

extern objc::IvarBlock<ViewState> g_view_storage;

// Assumes a UIView (or subclass) instance.
inline ViewState& view_state(id view) { return g_view_storage(view); }

// The layer of a view, made on first need for subclasses that skipped initWithFrame:.
id layer_of(id view);

}  // namespace uikit_impl
