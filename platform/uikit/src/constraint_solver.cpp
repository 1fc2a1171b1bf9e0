// Edge, centre and size equalities between a view and its direct subviews, solved
// per axis from at most two constrained quantities.

#include "constraint_solver.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <optional>
#include <vector>

#include "UIKit/NSLayoutConstraint.h"
#include "constraint_state.h"
#include "view_geometry.h"
#include "view_state.h"

namespace uikit_impl {

namespace {

// Turns layout constraints into frames for a view's direct subviews. add_constraint reads a
// constraint into a binding, stops the process if that fails or clashes with what is already held,
// then stores the constraint and solves. solve_constraints reads the stored list again, works out
// the known quantities from the holder's bounds, lets solve_axis turn them into an origin and a
// size, and sets the frames that differ. The holder's list and the constraint's weak holder link
// record the same membership, so they have to change together.
enum class Axis { x, y };
enum class Quantity { min, max, mid, size };

struct AttributeInfo {
    Axis axis;
    Quantity quantity;
    bool is_size;
};

// Leading is read as left and trailing as right, whatever the layout direction. As a result left
// and leading give the same quantity and count as duplicates in add_constraint.
std::optional<AttributeInfo> attribute_info(long attribute) {
    switch (attribute) {
        case NSLayoutAttributeLeft:
        case NSLayoutAttributeLeading: return AttributeInfo{Axis::x, Quantity::min, false};
        case NSLayoutAttributeRight:
        case NSLayoutAttributeTrailing: return AttributeInfo{Axis::x, Quantity::max, false};
        case NSLayoutAttributeCenterX: return AttributeInfo{Axis::x, Quantity::mid, false};
        case NSLayoutAttributeTop: return AttributeInfo{Axis::y, Quantity::min, false};
        case NSLayoutAttributeBottom: return AttributeInfo{Axis::y, Quantity::max, false};
        case NSLayoutAttributeCenterY: return AttributeInfo{Axis::y, Quantity::mid, false};
        case NSLayoutAttributeWidth: return AttributeInfo{Axis::x, Quantity::size, true};
        case NSLayoutAttributeHeight: return AttributeInfo{Axis::y, Quantity::size, true};
        default: return std::nullopt;
    }
}

// The attribute's numeric value is the index, so the order of the names must follow the constants;
// a value outside 0 to 10 gets a fallback name.
const char* attribute_name(long attribute) {
    static const char* const names[] = {"notAnAttribute", "left",  "right",  "top",     "bottom", "leading",
                                        "trailing",       "width", "height", "centerX", "centerY"};
    return attribute >= 0 && attribute <= 10 ? names[attribute] : "unknownAttribute";
}

// A constraint in solved form: a quantity of `subview` on `axis` equals a quantity of
// the holder plus `offset`, or (from_holder false) the constant `offset`.
struct Binding {
    id subview;
    Axis axis;
    Quantity quantity;
    bool from_holder;
    Quantity holder_quantity;
    double offset;
};

// The binding a constraint makes for `holder`, or the reason it is not solved.
struct Reading {
    std::optional<Binding> binding;
    std::string problem;
};

bool is_direct_subview(id view, id holder) { return view && is_view(view) && view_state(view).superview == holder; }

Reading read_constraint(id holder, id constraint) {
    const ConstraintState& c = constraint_state(constraint);
    id first = c.first_item.get();
    id second = c.second_item.get();
    if (c.relation != NSLayoutRelationEqual) return {std::nullopt, "only the relation 'equal' is solved"};
    const auto first_info = attribute_info(c.first_attribute);
    if (!first_info) return {std::nullopt, "the first attribute is not solved"};
    // A size binding takes its value from the constant alone. The multiplier is not checked here,
    // since there is no second item for it to scale.
    if (first_info->is_size) {
        if (second || c.second_attribute != NSLayoutAttributeNotAnAttribute)
            return {std::nullopt, "a width or height is solved only against a constant"};
        if (!is_direct_subview(first, holder))
            return {std::nullopt, "the item is not a direct subview of the view the constraint is added to"};
        return {Binding{first, first_info->axis, Quantity::size, false, Quantity::size, c.constant}, {}};
    }
    const auto second_info = attribute_info(c.second_attribute);
    if (!second || !second_info || second_info->is_size)
        return {std::nullopt, "an edge or centre is solved only against an edge or centre of another item"};
    if (second_info->axis != first_info->axis) return {std::nullopt, "the attributes lie on different axes"};
    if (c.multiplier != 1) return {std::nullopt, "only the multiplier 1 is solved"};
    if (second == holder && is_direct_subview(first, holder))
        return {Binding{first, first_info->axis, first_info->quantity, true, second_info->quantity, c.constant}, {}};
    // The holder is written first, so the equation is turned round and the constant changes sign:
    // holder.bottom == subview.bottom + 8 becomes subview.bottom == holder.bottom - 8.
    if (first == holder && is_direct_subview(second, holder))
        return {Binding{second, first_info->axis, second_info->quantity, true, first_info->quantity, -c.constant}, {}};
    return {std::nullopt, "the items are not the view the constraint is added to and a direct subview of it"};
}

double holder_value(const CGRect& bounds, Axis axis, Quantity quantity) {
    const double origin = axis == Axis::x ? bounds.origin.x : bounds.origin.y;
    const double extent = axis == Axis::x ? bounds.size.width : bounds.size.height;
    switch (quantity) {
        case Quantity::min: return origin;
        case Quantity::max: return origin + extent;
        case Quantity::mid: return origin + extent / 2;
        case Quantity::size: return extent;
    }
    return 0;
}

// Solves one axis from its bindings (at most two, checked when they were added);
// origin and size come in as the current frame's and go out as the solution.
void solve_axis(const std::vector<std::pair<Quantity, double>>& known, double& origin, double& size) {
    // Quantities left unset here stay unknown, and whatever cannot be derived from the known ones
    // keeps the value passed in.
    std::optional<double> min, max, mid, extent;
    for (const auto& [quantity, value] : known) {
        switch (quantity) {
            case Quantity::min: min = value; break;
            case Quantity::max: max = value; break;
            case Quantity::mid: mid = value; break;
            case Quantity::size: extent = value; break;
        }
    }
    // An explicit size wins; otherwise two positions give it. With max 100 and mid 60 the size is
    // 2 * (100 - 60) = 80, and the origin below becomes 100 - 80 = 20. With a single position the
    // current size stays.
    if (extent) size = *extent;
    else if (min && max) size = *max - *min;
    else if (min && mid) size = 2 * (*mid - *min);
    else if (max && mid) size = 2 * (*max - *mid);
    // Crossed edges give an empty extent instead of a negative one: min 100 and max 80 yield -20,
    // which becomes 0, with the origin at 100. This has to come before the origin is derived from
    // the size.
    size = std::max(size, 0.0);
    if (min) origin = *min;
    else if (max) origin = *max - size;
    else if (mid) origin = *mid - size / 2;
}

// Constraints are read afresh on every call, and one that no longer reads, for instance because a
// weak item is gone, is left out without an error.
std::vector<Binding> bindings_of(id holder) {
    std::vector<Binding> bindings;
    for (const Ref<>& constraint : view_state(holder).constraints) {
        Reading reading = read_constraint(holder, constraint);
        if (reading.binding) bindings.push_back(*reading.binding);
    }
    return bindings;
}

}  // namespace

std::string describe_constraint(id constraint) {
    const ConstraintState& c = constraint_state(constraint);
    auto item_name = [](id item) -> std::string { return item ? class_getName(object_getClass(item)) : "nil"; };
    char numbers[96];
    std::snprintf(numbers, sizeof numbers, " × %g + %g", c.multiplier, c.constant);
    const char* relation = c.relation == 0 ? "==" : c.relation < 0 ? "<=" : ">=";
    return item_name(c.first_item.get()) + "." + attribute_name(c.first_attribute) + " " + relation + " " +
           item_name(c.second_item.get()) + "." + attribute_name(c.second_attribute) + numbers;
}

// A constraint without a second item belongs to the first item's superview, which may be nil. For
// a pair, the item that is the other's superview is the holder, in either order; two siblings give
// nil.
id natural_holder(id constraint) {
    const ConstraintState& c = constraint_state(constraint);
    id first = c.first_item.get();
    id second = c.second_item.get();
    if (first && is_view(first) && !second) return view_state(first).superview;
    if (first && second && is_view(first) && view_state(first).superview == second) return second;
    if (first && second && is_view(second) && view_state(second).superview == first) return first;
    return nil;
}

void add_constraint(id holder, id constraint, const char* selector) {
    // Nil and objects of other classes are ignored, as is a constraint already in the list, which
    // does not trigger another solve.
    if (!constraint || !is_kind(constraint, classes().constraint)) return;
    auto& list = view_state(holder).constraints;
    if (std::any_of(list.begin(), list.end(), [constraint](const Ref<>& r) { return r.get() == constraint; })) return;
    const std::string where = std::string("-[") + class_getName(object_getClass(holder)) + " " + selector + "] ";
    Reading reading = read_constraint(holder, constraint);
    if (!reading.binding)
        platform::fatal(
            "UIKit", where + "cannot solve the constraint " + describe_constraint(constraint) + ": " + reading.problem);
    const Binding& added = *reading.binding;
    int on_axis = 0;
    // Two quantities fix an axis, so a third would overdetermine it. With left and width held for
    // a subview, centerX is refused because the count is already 2, while top is accepted because
    // it lies on the other axis.
    for (const Binding& b : bindings_of(holder)) {
        if (b.subview != added.subview || b.axis != added.axis) continue;
        if (b.quantity == added.quantity)
            platform::fatal("UIKit", where + "cannot solve the constraint " + describe_constraint(constraint) +
                                         ": that quantity of the item is already constrained");
        ++on_axis;
    }
    if (on_axis >= 2)
        platform::fatal("UIKit", where + "cannot solve the constraint " + describe_constraint(constraint) +
                                     ": two quantities of that axis are already constrained");
    // A constraint sits in one holder's list at a time, so it leaves the previous list before
    // joining this one. This also runs before the holder link is set, because remove_constraint
    // clears that link.
    if (id previous = constraint_state(constraint).holder.get(); previous && previous != holder)
        remove_constraint(previous, constraint);
    list.emplace_back(constraint);
    constraint_state(constraint).holder = holder;
    solve_constraints(holder);
}

// Removal does not solve again, so the subview keeps the frame it was last given. A constraint
// that is not in the list is ignored.
void remove_constraint(id holder, id constraint) {
    auto& list = view_state(holder).constraints;
    auto it = std::find_if(list.begin(), list.end(), [constraint](const Ref<>& r) { return r.get() == constraint; });
    if (it == list.end()) return;
    // The list may own the last reference. Holding it here keeps the constraint alive until its
    // holder link has been cleared.
    Ref<> keep = std::move(*it);
    list.erase(it);
    constraint_state(constraint).holder = nullptr;
}

void drop_constraints_naming(id holder, id subview) {
    auto& list = view_state(holder).constraints;
    // Matching constraints are moved here so that they outlive their removal from the list and
    // their holder links can be cleared after the walk.
    std::vector<Ref<>> dropped;
    for (auto it = list.begin(); it != list.end();) {
        const ConstraintState& c = constraint_state(*it);
        if (c.first_item.get() == subview || c.second_item.get() == subview) {
            dropped.push_back(std::move(*it));
            it = list.erase(it);
        } else {
            ++it;
        }
    }
    for (const Ref<>& constraint : dropped) constraint_state(constraint).holder = nullptr;
}

void solve_constraints(id holder) {
    if (view_state(holder).constraints.empty()) return;
    const std::vector<Binding> bindings = bindings_of(holder);
    // Subviews in the order their first binding appears, each listed once, so that both axes of a
    // subview are solved together and its frame is set at most once per call.
    std::vector<id> subviews;
    for (const Binding& b : bindings)
        if (std::find(subviews.begin(), subviews.end(), b.subview) == subviews.end()) subviews.push_back(b.subview);
    for (id subview : subviews) {
        // Bounds are read afresh: placing one subview never changes the holder, but
        // keep to what is current.
        const CGRect bounds = view_state(holder).bounds;
        std::vector<std::pair<Quantity, double>> x, y;
        for (const Binding& b : bindings) {
            if (b.subview != subview) continue;
            // An edge at the holder's max with offset -8 and bounds from 0 to 200 gives 192; a
            // binding not taken from the holder is the constant itself.
            const double value = b.from_holder ? holder_value(bounds, b.axis, b.holder_quantity) + b.offset : b.offset;
            (b.axis == Axis::x ? x : y).emplace_back(b.quantity, value);
        }
        const CGRect current = frame_of(view_state(subview));
        CGRect solved = current;
        // An axis without bindings is skipped, so its origin and size stay as they are in the
        // current frame.
        if (!x.empty()) solve_axis(x, solved.origin.x, solved.size.width);
        if (!y.empty()) solve_axis(y, solved.origin.y, solved.size.height);
        // A frame that already matches is not set again, so solving twice with unchanged input
        // makes no second set_frame call.
        if (solved.origin.x != current.origin.x || solved.origin.y != current.origin.y ||
            solved.size.width != current.size.width || solved.size.height != current.size.height)
            set_frame(subview, solved, "layout constraints");
    }
}

}  // namespace uikit_impl
