#pragma once

// Solving the layout constraints a view holds for its direct subviews; see
// NSLayoutConstraint.h for what is solved. Main thread only.

#include <string>

#include "objc/objc.h"

namespace uikit_impl {

// Checks that the stand-in solves the constraint for this holder (stopping the
// process, naming it, when not), adds it and solves at once. `selector` names the
// message that asked, for the error.
void add_constraint(id holder, id constraint, const char* selector);
void remove_constraint(id holder, id constraint);
// Places the holder's constrained subviews from its current bounds.
void solve_constraints(id holder);
// The subview left the holder: constraints that name it go.
void drop_constraints_naming(id holder, id subview);
// "UIView.top == UIWindow.top + 24" and the like.
std::string describe_constraint(id constraint);
// The view a constraint belongs on (the superview of the pair), or nil.
id natural_holder(id constraint);

}  // namespace uikit_impl
