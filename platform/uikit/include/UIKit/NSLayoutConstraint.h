#pragma once

// NSLayoutConstraint: item1.attribute1 = item2.attribute2 × multiplier + constant.
// Items are not owned (they read nil once freed); the view a constraint is added
// to holds it. The stand-in solves, at once when the constraint is added and again
// whenever the holder's bounds change or it is laid out:
//   - edges and centres (left, right, top, bottom, leading = left, trailing = right,
//     centerX, centerY) of a direct subview of the holder equal to an edge or
//     centre on the same axis of the holder, in either order, multiplier 1,
//     relation equal;
//   - a width or height of a direct subview equal to a constant (no second item,
//     attribute 0).
// Per axis a subview may have at most two of {leading edge, trailing edge, centre,
// size} constrained; the rest follow (a lone edge or centre keeps the size). A
// size that would come out negative is 0. Anything else (other relations,
// multipliers, attributes, items that are not the holder and its subview, a third
// quantity on an axis, the same quantity twice) stops the process when the
// constraint is added, naming it. Removing a subview from its superview drops the
// superview's constraints that name it, as the platform does. Main thread only.

#include "UIKit/UIKitDefines.h"

struct NSLayoutConstraint : NSObject {};

using NSLayoutAttribute = NSInteger;
inline constexpr NSLayoutAttribute NSLayoutAttributeNotAnAttribute = 0;
inline constexpr NSLayoutAttribute NSLayoutAttributeLeft = 1;
inline constexpr NSLayoutAttribute NSLayoutAttributeRight = 2;
inline constexpr NSLayoutAttribute NSLayoutAttributeTop = 3;
inline constexpr NSLayoutAttribute NSLayoutAttributeBottom = 4;
inline constexpr NSLayoutAttribute NSLayoutAttributeLeading = 5;
inline constexpr NSLayoutAttribute NSLayoutAttributeTrailing = 6;
inline constexpr NSLayoutAttribute NSLayoutAttributeWidth = 7;
inline constexpr NSLayoutAttribute NSLayoutAttributeHeight = 8;
inline constexpr NSLayoutAttribute NSLayoutAttributeCenterX = 9;
inline constexpr NSLayoutAttribute NSLayoutAttributeCenterY = 10;

using NSLayoutRelation = NSInteger;
inline constexpr NSLayoutRelation NSLayoutRelationLessThanOrEqual = -1;
inline constexpr NSLayoutRelation NSLayoutRelationEqual = 0;
inline constexpr NSLayoutRelation NSLayoutRelationGreaterThanOrEqual = 1;
