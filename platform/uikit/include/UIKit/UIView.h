#pragma once

// UIView: a rectangle of the screen with a coordinate system of its own, placed in
// its superview and holding subviews in drawing order (a later subview is drawn
// above an earlier one). Main thread only. Every operation is a message.
//
// Geometry, as UIKit models it. A view's state is its `center` (in the superview's
// coordinates), its `bounds` (its own coordinate system: the origin is the
// coordinate of its top-left corner, the size its extent) and its `transform`,
// applied about the centre (anchor point 0.5, 0.5). `frame` is derived: it reads the
// bounding box, in the superview's coordinates, of the transformed bounds; the
// transform's translation moves it too.
// Setting `frame` places the transformed view so that its bounding box is the given
// rectangle: the centre goes to the rectangle's midpoint (less the transform's
// translation) and the bounds size is solved from |a|·w + |c|·h = W and
// |b|·w + |d|·h = H. That is exact for scales and for rotations by multiples of 90°.
// When the system is singular (a 45° rotation, a zero scale) or its solution would
// be a negative size, the bounds size is kept and only the centre moves. The bounds
// origin never changes through `frame`. A frame that was solved reads back exactly
// as it was set until the centre, the bounds size or the transform changes (the
// derived box could differ in the last bit). A frame with a negative size is
// standardised first; a non-finite frame, centre or bounds is a programmer error
// and stops the process, as the platform raises there.
//
// When the bounds size changes, the subviews follow their autoresizing masks (when
// `autoresizesSubviews`, the default) and the view is marked as needing layout;
// constraints held by the view are solved again at once. Per axis, the change is
// shared among the flexible parts (left margin = x, width, right margin = old width
// − x − w; likewise vertically) in proportion to their sizes, a negative part
// counting as zero; when the flexible parts sum to zero the change is shared
// equally among them. A view whose `translatesAutoresizingMaskIntoConstraints` is
// NO ignores its mask.
//
// Layout. `setNeedsLayout` marks a view; at the end of each main-queue turn every
// marked view in a visible window is sent `layoutSubviews`, parents first.
// `layoutIfNeeded` runs that for the receiver's subtree at once. Adding a subview
// marks both the receiver and the added view; setting a subview's frame does not
// mark its superview. The base `layoutSubviews` solves the receiver's constraints
// and lays out nothing else.
//
// Hit testing: `hitTest:withEvent:` answers nil for a hidden view, one with user
// interaction off, one with alpha below 0.01, one being animated (it or its layer)
// by a block without UIViewAnimationOptionAllowUserInteraction until that animation
// ends, and for a point outside the
// receiver (`pointInside:withEvent:`, bounds containment); otherwise the first
// subview, front to back, that answers a view, or the receiver. A subview is
// therefore reached only inside its superview's bounds, clipping or not.
//
// Conversion between views (`convertPoint:toView:` and the like) goes through every
// transform and bounds origin on the way, windows included: views of different
// windows meet in screen coordinates. A nil view names the receiver's window (or,
// for a view in no window, its topmost ancestor); for a window receiver, nil names
// the window itself. UIWindow's `convertPoint:toWindow:` with nil names the screen.
//
// Ownership: a view holds its subviews, its layer, its background colour, its
// constraints and its gesture recognisers; the link to its superview is not owning.
// `removeFromSuperview` autoreleases the view before its superview lets it go, so a
// caller's borrowed pointer stays good until the current pool drains. `subviews`
// answers an autoreleased copy, so callers may remove views while walking it.
//
// Gesture recognisers (UIGestureRecognizer.h) are held in the order added;
// `gestureRecognizerShouldBegin:` is asked before one of them begins and answers
// YES. A view that leaves its window ends the gestures its subtree's recognisers
// were following (UIGestureRecognizer.h).
//
// `recursiveDescription` answers a dump of the view and its subviews: one line per
// view, parents first, indented two spaces per level, with the class, the path of
// subview indices, the frame and the properties that differ from a plain view's.
//
// Animations (class methods animateWithDuration:...): the animations block runs at
// once and its changes are the model values at once. For each animatable property
// changed inside the block (center, bounds, hence frame; transform, alpha,
// backgroundColor; the layer's cornerRadius, borderWidth and borderColor) the
// from- and to-values and the timing are kept, so that a renderer can read the
// presentation value at any clock time; interpolation is linear
// (transforms by scale, shear, rotation along the shorter way, and translation).
// A property animated again while its animation runs starts from its presentation
// value. The completion runs on the main queue after delay + duration with YES, or
// at the next turn with NO when an animated view left its window first; a duration
// of 0, or a block that changes no animatable property, completes at the next turn
// with YES. A block inside another block takes the outer animation's timing and
// options. The curve options are accepted and ignored; repeat and autoreverse are
// not modelled and stop the process.

#include "UIKit/UIResponder.h"

struct UIView : UIResponder {};

using UIViewAutoresizing = NSUInteger;
inline constexpr UIViewAutoresizing UIViewAutoresizingNone = 0;
inline constexpr UIViewAutoresizing UIViewAutoresizingFlexibleLeftMargin = 1 << 0;
inline constexpr UIViewAutoresizing UIViewAutoresizingFlexibleWidth = 1 << 1;
inline constexpr UIViewAutoresizing UIViewAutoresizingFlexibleRightMargin = 1 << 2;
inline constexpr UIViewAutoresizing UIViewAutoresizingFlexibleTopMargin = 1 << 3;
inline constexpr UIViewAutoresizing UIViewAutoresizingFlexibleHeight = 1 << 4;
inline constexpr UIViewAutoresizing UIViewAutoresizingFlexibleBottomMargin = 1 << 5;

using UIViewAnimationOptions = NSUInteger;
inline constexpr UIViewAnimationOptions UIViewAnimationOptionLayoutSubviews = 1 << 0;
inline constexpr UIViewAnimationOptions UIViewAnimationOptionAllowUserInteraction = 1 << 1;
inline constexpr UIViewAnimationOptions UIViewAnimationOptionBeginFromCurrentState = 1 << 2;
inline constexpr UIViewAnimationOptions UIViewAnimationOptionRepeat = 1 << 3;
inline constexpr UIViewAnimationOptions UIViewAnimationOptionAutoreverse = 1 << 4;
inline constexpr UIViewAnimationOptions UIViewAnimationOptionCurveEaseInOut = 0 << 16;
inline constexpr UIViewAnimationOptions UIViewAnimationOptionCurveEaseIn = 1 << 16;
inline constexpr UIViewAnimationOptions UIViewAnimationOptionCurveEaseOut = 2 << 16;
inline constexpr UIViewAnimationOptions UIViewAnimationOptionCurveLinear = 3 << 16;
