// NSLayoutConstraint: the relation record; solving lives in constraint_solver.cpp.

#include "UIKit/NSLayoutConstraint.h"

#include "constraint_solver.h"
#include "constraint_state.h"
#include "foundation_bridge.h"
#include "view_state.h"

namespace uikit_impl {

// Every accessor below reads its constraint through this block, and a constraint counts as active
// exactly while its holder field yields a view.
objc::IvarBlock<ConstraintState> g_constraint_storage;

namespace {

id constraint_with_item(id cls, SEL, id first, long first_attribute, long relation, id second, long second_attribute,
                        double multiplier, double constant) {
    // Nothing is checked or solved here. The relation takes effect only once setActive: or one of
    // the view's add messages hands the constraint to a holder.
    id constraint = make_owned(reinterpret_cast<Class>(cls));
    ConstraintState& c = constraint_state(constraint);
    c.first_item = first;
    c.first_attribute = first_attribute;
    c.relation = relation;
    c.second_item = second;
    c.second_attribute = second_attribute;
    c.multiplier = multiplier;
    c.constant = constant;
    // Balances the ownership from make_owned, so a caller that wants to keep the constraint must
    // retain it.
    return objc_autorelease(constraint);
}

id first_item(id self, SEL) { return constraint_state(self).first_item.get(); }
long first_attribute(id self, SEL) { return constraint_state(self).first_attribute; }
long relation(id self, SEL) { return constraint_state(self).relation; }
id second_item(id self, SEL) { return constraint_state(self).second_item.get(); }
long second_attribute(id self, SEL) { return constraint_state(self).second_attribute; }
double multiplier(id self, SEL) { return constraint_state(self).multiplier; }
double constant(id self, SEL) { return constraint_state(self).constant; }

// The new value is stored before solving, so the holder is solved with it. An inactive constraint
// just keeps the value until it is activated. An unchanged value still triggers a solve.
void set_constant(id self, SEL, double value) {
    constraint_state(self).constant = value;
    if (id holder = constraint_state(self).holder.get()) solve_constraints(holder);
}

// Derived from the holder, not from a flag of its own, so the two cannot disagree.
BOOL is_active(id self, SEL) { return constraint_state(self).holder.get() != nil; }

// Repeating a call is harmless: NO without a holder and YES with one both return without touching
// any view.
void set_active(id self, SEL, BOOL active) {
    id holder = constraint_state(self).holder.get();
    if (!active) {
        if (holder) remove_constraint(holder, self);
        return;
    }
    if (holder) return;
    // Activation has to find the holding view from the items themselves, whereas addConstraint:
    // uses its receiver. When no view qualifies the process stops, because the constraint could
    // never be solved.
    holder = natural_holder(self);
    if (!holder)
        platform::fatal("UIKit", "-[NSLayoutConstraint setActive:] cannot solve the constraint " +
                                     describe_constraint(self) + ": its items are not a view and its direct subview");
    add_constraint(holder, self, "setActive:");
}

// Each constraint gets the setActive: message in array order, so an override is honoured and
// constraints that are already active are passed over.
void activate_constraints(id, SEL, id constraints) {
    for (id constraint : array_elements(constraints)) objc::send(constraint, "setActive:"_sel, YES);
}

void deactivate_constraints(id, SEL, id constraints) {
    for (id constraint : array_elements(constraints)) objc::send(constraint, "setActive:"_sel, NO);
}

// ---- UIView's messages ---------------------------------------------------

void add_constraint_message(id self, SEL, id constraint) { add_constraint(self, constraint, "addConstraint:"); }
// The string names the message the constraint came in by, which is why the plural form passes its
// own instead of reusing the singular method.
void add_constraints_message(id self, SEL, id constraints) {
    for (id constraint : array_elements(constraints)) add_constraint(self, constraint, "addConstraints:");
}
void remove_constraint_message(id self, SEL, id constraint) { remove_constraint(self, constraint); }
void remove_constraints_message(id self, SEL, id constraints) {
    for (id constraint : array_elements(constraints)) remove_constraint(self, constraint);
}
// The array is built afresh from the view's list, so adding or removing constraints while walking
// the result does not disturb the walk.
id constraints(id self, SEL) {
    const auto& list = view_state(self).constraints;
    return make_array(std::vector<id>(list.begin(), list.end()));
}

}  // namespace

// The class passed in must be one whose instances carry the view state, since the constraints
// getter reads it from self.
void install_view_constraint_methods(Class cls) {
    objc::add_method(cls, "addConstraint:"_sel, &add_constraint_message);
    objc::add_method(cls, "addConstraints:"_sel, &add_constraints_message);
    objc::add_method(cls, "removeConstraint:"_sel, &remove_constraint_message);
    objc::add_method(cls, "removeConstraints:"_sel, &remove_constraints_message);
    objc::add_method(cls, "constraints"_sel, &constraints);
}

void register_constraint() {
    Class cls = objc_allocateClassPair(classes().ns_object, "NSLayoutConstraint", 0);
    // The storage must be added between allocating and registering the class, because the runtime
    // accepts no new instance variables after registration.
    g_constraint_storage.add_to(cls);
    objc::add_class_method(cls, "constraintWithItem:attribute:relatedBy:toItem:attribute:multiplier:constant:"_sel,
                           &constraint_with_item);
    objc::add_class_method(cls, "activateConstraints:"_sel, &activate_constraints);
    objc::add_class_method(cls, "deactivateConstraints:"_sel, &deactivate_constraints);
    objc::add_method(cls, "firstItem"_sel, &first_item);
    objc::add_method(cls, "firstAttribute"_sel, &first_attribute);
    objc::add_method(cls, "relation"_sel, &relation);
    objc::add_method(cls, "secondItem"_sel, &second_item);
    objc::add_method(cls, "secondAttribute"_sel, &second_attribute);
    objc::add_method(cls, "multiplier"_sel, &multiplier);
    objc::add_method(cls, "constant"_sel, &constant);
    objc::add_method(cls, "setConstant:"_sel, &set_constant);
    objc::add_method(cls, "isActive"_sel, &is_active);
    objc::add_method(cls, "setActive:"_sel, &set_active);
    objc_registerClassPair(cls);
    // Published last, once the class is registered and can be instantiated.
    classes().constraint = cls;
}

}  // namespace uikit_impl
