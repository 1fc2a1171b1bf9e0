#pragma once

// The stand-in's animation model. While an animation block runs, every change of an
// animatable property is recorded with its from- and to-value and the block's
// timing, so that presentation values can be computed for any clock time; the
// model values change at once. Completions run on the main queue. Main thread only.

#include <cstdint>
#include <optional>
#include <variant>

#include "CoreGraphics/CoreGraphics.h"
#include "UIKit/uikit_control.h"
#include "dispatch/dispatch.h"
#include "objc/block.h"
#include "objc/objc.h"

namespace uikit_impl::animator {

enum class Property { center, bounds, transform, alpha, background_color, corner_radius, border_width, border_color };

// A colour value; nothing stands for no colour (nil), which blends as the other
// end's colour at alpha 0.
using ColorValue = std::optional<uikit_control::Rgba>;
using Value = std::variant<double, CGPoint, CGRect, CGAffineTransform, ColorValue>;

// Runs `animations` as an animation block: at once, with its changes recorded. A
// block inside another block takes the outer block's timing. `completion` runs
// later on the main queue (see UIView.h for when and with what).
void animate(double duration, double delay, unsigned long options, const Block<void()>& animations,
             const Block<void(BOOL)>& completion);
// Runs `actions` with recording off, also inside an animation block.
void perform_without_animation(const Block<void()>& actions);

// Called by the setters with the model value before and after the change; records
// when an animation block is running.
void record(id object, Property property, const Value& before, const Value& after);

// An animated view left its window: its animations (and its layer's) stop and their
// completions report NO.
void cancel(id view, id layer);
// The object is being freed: its animations stop as if cancelled.
void forget(id object);

// Whether the object (a view or its layer) has an animation of a block without
// UIViewAnimationOptionAllowUserInteraction that has not ended: UIKit's hit
// testing passes over such a view, with its subtree, until the animation ends.
bool takes_no_touches(id object);

// The value the renderer shows at `time`, or nothing when no animation of the
// property exists (the model value is shown).
std::optional<Value> presentation(id object, Property property, dispatch_time_t time);

// Animations recorded and not yet ended, for all objects.
std::size_t running_count(dispatch_time_t time);

}  // namespace uikit_impl::animator
