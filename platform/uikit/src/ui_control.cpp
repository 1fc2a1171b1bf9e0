// UIControl: targets and actions per control event; touch tracking is installed
// from its own file.

#include "UIKit/UIControl.h"

#include <algorithm>

#include "control_state.h"
#include "foundation_bridge.h"

namespace uikit_impl {

// Registers UIControl as a view subclass that keeps a list of target/action entries, each with an
// event mask, beside its enabled, selected and highlighted flags. Sending actions for some events
// walks the list and passes each matching entry to sendAction:to:forEvent:, which picks the call
// form from the target's method. The state bits are worked out from the flags on demand, so there
// is no second copy to keep in step.
objc::IvarBlock<ControlState> g_control_storage;

// The enabled flag is inverted: a control that is disabled and selected gives the disabled and
// selected bits together, while an enabled one with no other flag gives 0.
unsigned long control_state_bits(id control) {
    const ControlState& state = g_control_storage(control);
    return (state.highlighted ? UIControlStateHighlighted : 0) | (state.enabled ? 0 : UIControlStateDisabled) |
           (state.selected ? UIControlStateSelected : 0);
}

namespace {

// A target/action pair added again for more events widens its mask.
void add_target(id self, SEL, id target, SEL action, unsigned long events) {
    // Refusing an empty mask keeps up the rule that a stored entry has at least one event.
    if (!action || events == 0) return;
    auto& actions = g_control_storage(self).actions;
    for (TargetAction& entry : actions)
        if (entry.target == target && entry.action == action) {
            // Adding a pair for 0x1 and again for 0x40 leaves one entry with mask 0x41, so a send
            // for both events calls the action once.
            entry.events |= events;
            return;
        }
    actions.push_back(TargetAction{target, action, events});
}

// A nil action removes every action of the target for those events.
void remove_target(id self, SEL, id target, SEL action, unsigned long events) {
    auto& actions = g_control_storage(self).actions;
    // Nil for the target or the action matches all of them. Only the named bits are cleared:
    // taking 0x40 from a mask of 0x41 leaves 0x1, and the entry stays.
    for (TargetAction& entry : actions)
        if ((!target || entry.target == target) && (!action || entry.action == action)) entry.events &= ~events;
    // Entries whose last event was cleared go only now, after the loop, so the vector does not
    // change while it is walked.
    actions.erase(std::remove_if(actions.begin(), actions.end(), [](const TargetAction& e) { return e.events == 0; }),
                  actions.end());
}

// A target with several actions is listed once, and entries with a nil target are left out.
id all_targets(id self, SEL) {
    std::vector<id> targets;
    for (const TargetAction& entry : g_control_storage(self).actions)
        if (entry.target && std::find(targets.begin(), targets.end(), entry.target) == targets.end())
            targets.push_back(entry.target);
    return make_array(targets);
}

unsigned long all_control_events(id self, SEL) {
    unsigned long events = 0;
    for (const TargetAction& entry : g_control_storage(self).actions) events |= entry.events;
    return events;
}

void send_actions(id self, SEL, unsigned long events) {
    // A snapshot: an action may add or remove targets.
    const std::vector<TargetAction> actions = g_control_storage(self).actions;
    // An entry removed by an earlier action in this loop is still sent, and one added waits for
    // the next call. Sending a message, not calling the function, lets a subclass override the
    // delivery.
    for (const TargetAction& entry : actions)
        if (entry.events & events) objc::send(self, "sendAction:to:forEvent:"_sel, entry.action, entry.target, nil);
}

// Sends the action in the form its method takes: no argument, the sender, or the
// sender and the event.
void send_action(id self, SEL, SEL action, id target, id event) {
    // An entry with a nil target can be stored, but it sends nothing.
    if (!target || !action) return;
    // The lookup covers inherited methods too. It must succeed before the type encoding can be
    // read.
    Method method = class_getInstanceMethod(object_getClass(target), action);
    if (!method) {
        platform::fatal("UIKit", std::string("-[UIControl sendAction:to:forEvent:] the target (") +
                                     class_getName(object_getClass(target)) + ") does not answer the action " +
                                     sel_getName(action));
    }
    // In an encoding v is the void result, @ an object and : the selector, so v@: has no argument
    // beyond self and the selector. The strings are compared whole, and any other encoding, v@:@
    // among them, gets the sender alone.
    const std::string types = method_getTypeEncoding(method);
    if (types == "v@:") objc::send(target, action);
    else if (types == "v@:@@") objc::send(target, action, self, event);
    else objc::send(target, action, self);
}

BOOL is_enabled(id self, SEL) { return g_control_storage(self).enabled; }
void set_enabled(id self, SEL, BOOL value) { g_control_storage(self).enabled = value; }
BOOL is_selected(id self, SEL) { return g_control_storage(self).selected; }
void set_selected(id self, SEL, BOOL value) { g_control_storage(self).selected = value; }
BOOL is_highlighted(id self, SEL) { return g_control_storage(self).highlighted; }
void set_highlighted(id self, SEL, BOOL value) { g_control_storage(self).highlighted = value; }
unsigned long state(id self, SEL) { return control_state_bits(self); }

}  // namespace

void register_control() {
    Class cls = objc_allocateClassPair(classes().view, "UIControl", 0);
    g_control_storage.add_to(cls);
    objc::add_method(cls, "addTarget:action:forControlEvents:"_sel, &add_target);
    objc::add_method(cls, "removeTarget:action:forControlEvents:"_sel, &remove_target);
    objc::add_method(cls, "allTargets"_sel, &all_targets);
    objc::add_method(cls, "allControlEvents"_sel, &all_control_events);
    objc::add_method(cls, "sendActionsForControlEvents:"_sel, &send_actions);
    objc::add_method(cls, "sendAction:to:forEvent:"_sel, &send_action);
    objc::add_method(cls, "isEnabled"_sel, &is_enabled);
    objc::add_method(cls, "setEnabled:"_sel, &set_enabled);
    objc::add_method(cls, "isSelected"_sel, &is_selected);
    objc::add_method(cls, "setSelected:"_sel, &set_selected);
    objc::add_method(cls, "isHighlighted"_sel, &is_highlighted);
    objc::add_method(cls, "setHighlighted:"_sel, &set_highlighted);
    objc::add_method(cls, "state"_sel, &state);
    install_control_tracking_methods(cls);
    objc_registerClassPair(cls);
    classes().control = cls;
}

}  // namespace uikit_impl
