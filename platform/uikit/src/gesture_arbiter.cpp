// Arbitration among gesture recognisers, with the platform's defaults: the first
// recogniser to begin among those holding a touch wins and the others fail, a
// recogniser waits for the ones it must see fail, and a recogniser that begins
// takes its touches from the view.

#include "gesture_arbiter.h"

#include <algorithm>
#include <string>

#include "UIKit/UITouch.h"
#include "gesture_state.h"
#include "touch_delivery.h"
#include "touch_state.h"
#include "view_state.h"

namespace uikit_impl::gestures {

namespace {

// The recognisers that follow a gesture, in the order they first received a touch
// (for one touch: deepest view first). Held, so a recogniser outlives its view
// until its gesture is over.
std::vector<Ref<>>& involved() {
    // Allocated once and not freed, so no destructor releases recognisers while the process exits.
    static auto* list = new std::vector<Ref<>>;
    return *list;
}

// Goes up with every state change made here and with every reset, so a caller can compare two
// readings of change_count to see whether anything happened.
std::uint64_t g_changes = 0;

bool is_active(long state) {
    return state == UIGestureRecognizerStateBegan || state == UIGestureRecognizerStateChanged;
}

bool touch_has_ended(id touch) {
    const long phase = touch_state(touch).phase;
    return phase == UITouchPhaseEnded || phase == UITouchPhaseCancelled;
}

// Recognisers compete only over a common touch; two that follow different fingers do not affect
// each other.
bool shares_touch(id a, id b) {
    for (const Ref<>& touch : gesture_state(a).touches)
        if (holds(b, touch)) return true;
    return false;
}

bool responds(id object, SEL selector) { return objc::send<BOOL>(object, "respondsToSelector:"_sel, selector); }

void send_actions(id recognizer) {
    Ref<> keep(recognizer);
    // A snapshot: an action may add or remove targets.
    const std::vector<GestureTarget> targets = gesture_state(recognizer).targets;
    for (const GestureTarget& entry : targets) {
        // The method is looked up first because its type encoding decides the call: exactly "v@:"
        // is sent without an argument, and any other action receives the recogniser.
        Method method = class_getInstanceMethod(object_getClass(entry.target), entry.action);
        if (!method)
            platform::fatal("UIKit", std::string(class_getName(object_getClass(recognizer))) + ": the target (" +
                                         class_getName(object_getClass(entry.target)) +
                                         ") does not answer the action " + sel_getName(entry.action));
        if (std::string(method_getTypeEncoding(method)) == "v@:") objc::send(entry.target, entry.action);
        else objc::send(entry.target, entry.action, recognizer);
    }
}

// Works from the possible state alone, so a gesture that has begun or ended is left untouched. No
// action is sent, and the touches stay until reset.
void fail(id recognizer) {
    GestureState& state = gesture_state(recognizer);
    if (state.state != UIGestureRecognizerStatePossible) return;
    state.state = UIGestureRecognizerStateFailed;
    state.pending.reset();
    cancel_gesture_timer(recognizer);
    ++g_changes;
}

void leave_list(id recognizer) {
    gesture_state(recognizer).involved = false;
    auto& list = involved();
    list.erase(std::remove_if(list.begin(), list.end(), [recognizer](const Ref<>& r) { return r.get() == recognizer; }),
               list.end());
}

void reset(id recognizer) {
    // leave_list drops the list's reference, which may be the last one, while the recogniser is
    // still needed below.
    Ref<> keep(recognizer);
    GestureState& state = gesture_state(recognizer);
    state.state = UIGestureRecognizerStatePossible;
    state.pending.reset();
    state.touches.clear();
    cancel_gesture_timer(recognizer);
    leave_list(recognizer);
    ++g_changes;
    // Sent last, so an override finds the recogniser already possible, without touches and off the
    // list.
    objc::send(recognizer, "reset"_sel);
}

// A yes from either delegate is enough; a missing delegate, or one without the method, counts as
// no.
bool simultaneous(id a, id b) {
    auto asks = [](id self, id other) {
        id delegate = gesture_state(self).delegate.get();
        return delegate &&
               responds(delegate, "gestureRecognizer:shouldRecognizeSimultaneouslyWithGestureRecognizer:"_sel) &&
               objc::send<BOOL>(delegate, "gestureRecognizer:shouldRecognizeSimultaneouslyWithGestureRecognizer:"_sel,
                                self, other);
    };
    return asks(a, b) || asks(b, a);
}

// Both sides must agree: a has to be able to prevent b, and b has to be open to being prevented by
// a.
bool prevents(id a, id b) {
    return objc::send<BOOL>(a, "canPreventGestureRecognizer:"_sel, b) &&
           objc::send<BOOL>(b, "canBePreventedByGestureRecognizer:"_sel, a);
}

// The delegate may refuse first, then the view is asked. A recogniser without a view may not
// begin.
bool allowed_to_begin(id recognizer) {
    const GestureState& state = gesture_state(recognizer);
    id delegate = state.delegate.get();
    if (delegate && responds(delegate, "gestureRecognizerShouldBegin:"_sel) &&
        !objc::send<BOOL>(delegate, "gestureRecognizerShouldBegin:"_sel, recognizer))
        return false;
    id view = state.view.get();
    return view && objc::send<BOOL>(view, "gestureRecognizerShouldBegin:"_sel, recognizer);
}

// The controls whose own action is a single tap, as UIKit lists them; other
// controls (UIControl itself, custom subclasses) leave the tap to the recogniser.
constexpr const char* single_tap_controls[] = {"UIButton", "UISwitch", "UIStepper", "UISegmentedControl",
                                               "UIPageControl"};

bool is_single_tap_control(id view) {
    for (const char* name : single_tap_controls)
        if (Class cls = objc_getClass(name); cls && is_kind(view, cls)) return true;
    return false;
}

// A control's own single tap: a one-tap, one-finger tap recogniser of an ancestor
// leaves a touch that began in an enabled control of those kinds alone.
bool control_keeps_tap(id recognizer) {
    if (!is_kind(recognizer, classes().tap_gesture_recognizer)) return false;
    if (objc::send<unsigned long>(recognizer, "numberOfTapsRequired"_sel) != 1 ||
        objc::send<unsigned long>(recognizer, "numberOfTouchesRequired"_sel) != 1)
        return false;
    const GestureState& state = gesture_state(recognizer);
    id own = state.view.get();
    for (const Ref<>& touch : state.touches) {
        bool control_below = false;
        // Climbs from the touched view to the recogniser's own view. With a tap recogniser on a
        // panel and the touch in an enabled UIButton inside it, the button is met first and keeps
        // the tap. A recogniser on the button itself meets its own view first, so it is not
        // blocked.
        for (id v = touch_state(touch).view; v; v = view_state(v).superview) {
            if (v == own) {
                if (control_below) return true;
                break;
            }
            if (is_single_tap_control(v) && objc::send<BOOL>(v, "isEnabled"_sel)) control_below = true;
        }
    }
    return false;
}

enum class Wait { proceed, wait, fail };

// A required recogniser blocks while it follows a gesture and has not failed; one
// that has begun or been recognised fails the dependent.
Wait required_status(id recognizer) {
    // The first requirement that fails or blocks decides. One that has failed, was cancelled, or
    // is possible without following any touch holds nothing up.
    for (const WeakRef<objc_object>& weak : gesture_state(recognizer).required_to_fail) {
        id other = weak.get();
        if (!other) continue;
        const GestureState& o = gesture_state(other);
        if (is_active(o.state) || o.state == UIGestureRecognizerStateEnded) return Wait::fail;
        if (o.state == UIGestureRecognizerStatePossible && o.involved && !o.touches.empty()) return Wait::wait;
    }
    return Wait::proceed;
}

// A copy that also holds the recognisers, since the callers run delegates and resets that can
// change the list during the loop.
std::vector<Ref<>> snapshot() { return involved(); }

// Into began (continuous) or recognised (discrete), with every rule applied.
void try_begin(id recognizer, long to) {
    Ref<> keep(recognizer);
    GestureState& state = gesture_state(recognizer);
    if (!state.view.get() || !state.enabled) return fail(recognizer);
    switch (required_status(recognizer)) {
    case Wait::fail: return fail(recognizer);
    // The wanted state is remembered, and resolve_waits tries it again once the requirement is
    // settled.
    case Wait::wait: state.pending = to; return;
    case Wait::proceed: break;
    }
    // A recogniser that has already begun or ended on a common touch wins, unless the two may run
    // together or it cannot prevent this one.
    for (const Ref<>& other : snapshot()) {
        if (other.get() == recognizer || !shares_touch(recognizer, other)) continue;
        const long s = gesture_state(other).state;
        if ((is_active(s) || s == UIGestureRecognizerStateEnded) && !simultaneous(recognizer, other) &&
            prevents(other, recognizer))
            return fail(recognizer);
    }
    if (!allowed_to_begin(recognizer) || control_keeps_tap(recognizer)) return fail(recognizer);
    if (state.state != UIGestureRecognizerStatePossible) return;  // a delegate changed it meanwhile
    state.pending.reset();
    // Set before the rivals are failed and the actions run, so that code called from there sees
    // the new state.
    state.state = to;
    ++g_changes;
    // Rivals still in the possible state fail here. If a pan and a tap hold the same touch and the
    // pan begins, the tap fails unless a delegate allows both or prevention is refused.
    for (const Ref<>& other : snapshot()) {
        if (other.get() == recognizer || gesture_state(other).state != UIGestureRecognizerStatePossible) continue;
        if (shares_touch(recognizer, other) && !simultaneous(recognizer, other) && prevents(recognizer, other))
            fail(other);
    }
    if (state.cancels_touches_in_view) {
        // Copied because cancelling a touch in the view may run code that changes the recogniser's
        // touches.
        const std::vector<Ref<>> touches = state.touches;
        for (const Ref<>& touch : touches) touch_delivery::cancel_in_view(touch);
    }
    send_actions(recognizer);
}

// A state that moves a begun gesture on, with its action.
void move_on(id recognizer, long to) {
    gesture_state(recognizer).state = to;
    ++g_changes;
    send_actions(recognizer);
}

}  // namespace

// Moves that do not fit the current state are ignored, such as changed while still possible. Ended
// from possible is how a discrete gesture is recognised, so it passes through the same rules as a
// beginning; cancelled from possible counts as a failure.
void change_state(id recognizer, long to) {
    if (!is_gesture_recognizer(recognizer)) return;
    const long from = gesture_state(recognizer).state;
    switch (to) {
        case UIGestureRecognizerStateBegan:
            if (from == UIGestureRecognizerStatePossible) try_begin(recognizer, UIGestureRecognizerStateBegan);
            break;
        case UIGestureRecognizerStateChanged:
            if (is_active(from)) move_on(recognizer, UIGestureRecognizerStateChanged);
            break;
        case UIGestureRecognizerStateEnded:
            if (from == UIGestureRecognizerStatePossible)
                try_begin(recognizer, UIGestureRecognizerStateEnded);
            else if (is_active(from))
                move_on(recognizer, UIGestureRecognizerStateEnded);
            break;
        case UIGestureRecognizerStateCancelled:
            if (is_active(from))
                move_on(recognizer, UIGestureRecognizerStateCancelled);
            else
                fail(recognizer);
            break;
        case UIGestureRecognizerStateFailed:
            fail(recognizer);
            break;
        default:
            break;
    }
}

// A touch is stored once however often it arrives. The first one puts the recogniser on the
// involved list, and that position sets its turn in later passes.
void receive_touch(id recognizer, id touch) {
    GestureState& state = gesture_state(recognizer);
    if (!holds(recognizer, touch)) state.touches.emplace_back(touch);
    if (!state.involved) {
        state.involved = true;
        involved().emplace_back(recognizer);
    }
}

bool holds(id recognizer, id touch) {
    if (!is_gesture_recognizer(recognizer) || !touch) return false;
    const auto& touches = gesture_state(recognizer).touches;
    return std::any_of(touches.begin(), touches.end(), [touch](const Ref<>& t) { return t.get() == touch; });
}

// The pointers are borrowed; they stay valid while the involved list or another owner holds the
// recognisers.
std::vector<id> holders_of(id touch) {
    std::vector<id> holders;
    for (const Ref<>& recognizer : involved())
        if (holds(recognizer, touch)) holders.push_back(recognizer);
    return holders;
}

// Narrower than holds: a recogniser that has ended, failed or been cancelled keeps its touches
// until reset but no longer follows them.
bool follows(id recognizer, id touch) {
    const long s = gesture_state(recognizer).state;
    return (s == UIGestureRecognizerStatePossible || is_active(s)) && holds(recognizer, touch);
}

// One undecided recogniser is enough to hold the touch back. The flag selects whether the delay
// for the beginning or the one for the end is consulted.
bool holds_back(id touch, bool began) {
    for (const Ref<>& recognizer : involved()) {
        const GestureState& state = gesture_state(recognizer);
        if (state.state != UIGestureRecognizerStatePossible || !holds(recognizer, touch)) continue;
        if (began ? state.delays_touches_began : state.delays_touches_ended) return true;
    }
    return false;
}

void drop_gesture(id recognizer) {
    if (gesture_state(recognizer).involved) reset(recognizer);
}

void end_gestures_in_subtree(id view) {
    const ViewState& state = view_state(view);
    // Copied because disabling can send actions that change the view's recognisers or subviews.
    const std::vector<Ref<>> recognizers = state.gesture_recognizers;
    for (const Ref<>& recognizer : recognizers)
        if (is_gesture_recognizer(recognizer)) disable(recognizer);
    const std::vector<Ref<>> subviews = state.subviews;
    for (const Ref<>& sub : subviews) end_gestures_in_subtree(sub);
}

// A begun gesture is cancelled and its targets are told; one still possible fails silently. Either
// way it stays on the list until reset_finished or drop_gesture takes it off.
void disable(id recognizer) {
    Ref<> keep(recognizer);
    const GestureState& state = gesture_state(recognizer);
    if (is_active(state.state))
        move_on(recognizer, UIGestureRecognizerStateCancelled);
    else if (state.involved) fail(recognizer);
}

void resolve_waits() {
    for (const Ref<>& recognizer : snapshot()) {
        GestureState& state = gesture_state(recognizer);
        if (!state.pending || state.state != UIGestureRecognizerStatePossible) continue;
        switch (required_status(recognizer)) {
        case Wait::fail: fail(recognizer); break;
        case Wait::wait: break;
        case Wait::proceed: {
            const long to = *state.pending;
            // Cleared before the new attempt, which may store it again if another requirement has
            // to be awaited.
            state.pending.reset();
            try_begin(recognizer, to);
            break;
        }
        }
    }
}

void reset_finished() {
    for (const Ref<>& recognizer : snapshot()) {
        const GestureState& state = gesture_state(recognizer);
        // An earlier reset in this pass can run code that already took this recogniser off the
        // list.
        if (!state.involved) continue;
        if (!state.view.get()) {
            reset(recognizer);
            continue;
        }
        const bool over = state.state == UIGestureRecognizerStateEnded ||
                          state.state == UIGestureRecognizerStateCancelled ||
                          state.state == UIGestureRecognizerStateFailed;
        const bool lifted = std::all_of(state.touches.begin(), state.touches.end(),
                                        [](const Ref<>& t) { return touch_has_ended(t); });
        // A finished recogniser waits for its last finger to lift, so it keeps its outcome
        // meanwhile and dependents still see it as ended or failed. Having no touches counts as
        // lifted.
        if (over && lifted) reset(recognizer);
    }
}

std::uint64_t change_count() { return g_changes; }

}  // namespace uikit_impl::gestures
