#pragma once

// Helpers for the touch cases: a log that gesture actions, control events and
// touch-logging views write into, the finger driven through the host API, and the
// virtual clock moved in milliseconds.

#include <string>
#include <vector>

#include "uikit_test_support.h"

namespace uikit_test {

// Entries such as "pan:1", "button:up-inside", "view:began", in the order they came.
inline std::vector<std::string>& touch_log() {
    static std::vector<std::string> log;
    return log;
}
inline std::vector<std::string> take_log() {
    std::vector<std::string> taken;
    taken.swap(touch_log());
    return taken;
}

// Names for the objects that log; "?" for one never named.
inline std::vector<std::pair<id, std::string>>& recognizer_names() {
    static std::vector<std::pair<id, std::string>> names;
    return names;
}
inline std::string name_of(id object) {
    for (const auto& [o, name] : recognizer_names())
        if (o == object) return name;
    return "?";
}
// A new object may take a freed one's address: the latest name wins.
inline void name(id object, const std::string& text) {
    for (auto& [o, n] : recognizer_names())
        if (o == object) {
            n = text;
            return;
        }
    recognizer_names().emplace_back(object, text);
}

// The one target: `handle:` logs "<name>:<state>" for the recogniser that sent it,
// and the control-event actions log "<name>:<event>".
inline id action_target() {
    static id target = [] {
        Class c = make_subclass("NSObject", "ActionTarget");
        add_method(c, "handle:"_sel, +[](id, SEL, id recognizer) {
            touch_log().push_back(name_of(recognizer) + ":" + std::to_string(send<long>(recognizer, "state"_sel)));
        });
        add_method(c, "down:"_sel, +[](id, SEL, id control) { touch_log().push_back(name_of(control) + ":down"); });
        add_method(c, "downRepeat:"_sel,
                   +[](id, SEL, id control) { touch_log().push_back(name_of(control) + ":down-repeat"); });
        add_method(c, "dragInside:"_sel,
                   +[](id, SEL, id control) { touch_log().push_back(name_of(control) + ":drag-inside"); });
        add_method(c, "dragOutside:"_sel,
                   +[](id, SEL, id control) { touch_log().push_back(name_of(control) + ":drag-outside"); });
        add_method(c, "dragEnter:"_sel,
                   +[](id, SEL, id control) { touch_log().push_back(name_of(control) + ":drag-enter"); });
        add_method(c, "dragExit:"_sel,
                   +[](id, SEL, id control) { touch_log().push_back(name_of(control) + ":drag-exit"); });
        add_method(c, "upInside:"_sel, +[](id, SEL, id control) { touch_log().push_back(name_of(control) + ":up-inside"); });
        add_method(c, "upOutside:"_sel,
                   +[](id, SEL, id control) { touch_log().push_back(name_of(control) + ":up-outside"); });
        add_method(c, "cancelled:"_sel, +[](id, SEL, id control) { touch_log().push_back(name_of(control) + ":cancel"); });
        objc_registerClassPair(c);
        return send<id>(send<id>(c, "alloc"_sel), "init"_sel);  // kept for the process
    }();
    return target;
}

// A recogniser of `class_name` on `view`, logging under `tag`.
inline id add_recognizer(id view, const char* class_name, const std::string& tag) {
    Ref<> recognizer = adopt(send<id>(send<id>(cls(class_name), "alloc"_sel), "initWithTarget:action:"_sel,
                                      action_target(), "handle:"_sel));
    name(recognizer, tag);
    send(view, "addGestureRecognizer:"_sel, recognizer.get());
    return recognizer;  // held by the view
}

// Every touch-tracking control event of `control` logs under `tag`.
inline void log_control_events(id control, const std::string& tag) {
    name(control, tag);
    const std::pair<const char*, unsigned long> events[] = {
        {"down:", UIControlEventTouchDown},           {"downRepeat:", UIControlEventTouchDownRepeat},
        {"dragInside:", UIControlEventTouchDragInside}, {"dragOutside:", UIControlEventTouchDragOutside},
        {"dragEnter:", UIControlEventTouchDragEnter},   {"dragExit:", UIControlEventTouchDragExit},
        {"upInside:", UIControlEventTouchUpInside},     {"upOutside:", UIControlEventTouchUpOutside},
        {"cancelled:", UIControlEventTouchCancel},
    };
    for (const auto& [action, mask] : events)
        send(control, "addTarget:action:forControlEvents:"_sel, action_target(), sel_registerName(action), mask);
}

// A UIView subclass whose touch messages log "<tag>:began" and so on.
inline Ref<> make_logging_view(CGRect frame, const std::string& tag) {
    static Class c = [] {
        Class k = make_subclass("UIView", "TouchLogView");
        add_method(k, "touchesBegan:withEvent:"_sel,
                   +[](id self, SEL, id, id) { touch_log().push_back(name_of(self) + ":began"); });
        add_method(k, "touchesMoved:withEvent:"_sel,
                   +[](id self, SEL, id, id) { touch_log().push_back(name_of(self) + ":moved"); });
        add_method(k, "touchesEnded:withEvent:"_sel,
                   +[](id self, SEL, id, id) { touch_log().push_back(name_of(self) + ":ended"); });
        add_method(k, "touchesCancelled:withEvent:"_sel,
                   +[](id self, SEL, id, id) { touch_log().push_back(name_of(self) + ":cancelled"); });
        objc_registerClassPair(k);
        return k;
    }();
    Ref<> view = adopt(send<id>(send<id>(c, "alloc"_sel), "initWithFrame:"_sel, frame));
    name(view, tag);
    return view;
}

inline Ref<> make_button(CGRect frame) {
    Ref<> button = send<id>(cls("UIButton"), "buttonWithType:"_sel, 0l);
    send(button, "setFrame:"_sel, frame);
    return button;
}

inline void wait_ms(std::uint64_t milliseconds) { dispatch_control::advance(milliseconds * ms); }

inline long state_of(id recognizer) { return send<long>(recognizer, "state"_sel); }

// One step of a scripted finger: down, move, up and cancel at screen points, a wait
// on the virtual clock, or a check of a recogniser's state.
struct Step {
    enum Kind { down, move, up, cancel, wait, state } kind;
    CGPoint at{0, 0};
    long value = 0;  // milliseconds to wait, or the state expected
};
inline Step down(double x, double y) { return {Step::down, CGPointMake(x, y)}; }
inline Step move(double x, double y) { return {Step::move, CGPointMake(x, y)}; }
inline Step up() { return {Step::up}; }
inline Step cancel() { return {Step::cancel}; }
inline Step wait(long milliseconds) { return {Step::wait, {0, 0}, milliseconds}; }
inline Step expect_state(long state) { return {Step::state, {0, 0}, state}; }

// Plays the steps; state checks read `recognizer`.
inline void play(const std::vector<Step>& steps, id recognizer = nil) {
    for (std::size_t i = 0; i < steps.size(); ++i) {
        const Step& step = steps[i];
        switch (step.kind) {
        case Step::down: uikit_control::touch_down(step.at); break;
        case Step::move: uikit_control::touch_move(step.at); break;
        case Step::up: uikit_control::touch_up(); break;
        case Step::cancel: uikit_control::touch_cancel(); break;
        case Step::wait: wait_ms(static_cast<std::uint64_t>(step.value)); break;
        case Step::state: EXPECT_EQ(state_of(recognizer), step.value) << "at step " << i; break;
        }
    }
}

using Log = std::vector<std::string>;

}  // namespace uikit_test
