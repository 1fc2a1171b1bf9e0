// Touch delivery: the host's finger becomes UITouch sequences delivered to gesture
// recognisers (deepest view first) and then to the hit view, with the view's
// touchesBegan and touchesEnded held back while recognisers ask for it.

#include "touch_delivery.h"

#include <algorithm>
#include <cmath>
#include <memory>

#include "UIKit/UITouch.h"
#include "UIKit/uikit_control.h"
#include "dispatch/dispatch_control.h"
#include "foundation_bridge.h"
#include "gesture_arbiter.h"
#include "gesture_state.h"
#include "touch_state.h"
#include "view_hierarchy.h"
#include "view_state.h"

namespace uikit_impl::touch_delivery {

namespace {

// What the hit view has heard of one touch sequence. Kept past the lift while the
// view's end is held back.
struct Record {
    // Strong references, since the view's end may be delivered after the finger has lifted.
    Ref<> touch;
    Ref<> view;                      // nil: no window took the touch
    std::vector<Ref<>> recognizers;  // received the touch, deepest first
    bool view_began = false;         // the view heard touchesBegan
    bool view_done = false;          // the view heard the end or the cancellation, or never will
    bool begin_held = false;
    bool end_held = false;
};

// Records are allocated one by one so that g_finger and the raw pointers in release_held stay
// valid when the vector grows.
std::vector<std::unique_ptr<Record>>& records() {
    static auto* list = new std::vector<std::unique_ptr<Record>>;
    return *list;
}

Record* g_finger = nullptr;  // the record of the touch that is down
// Counts nested run_delivery calls. Above zero, host touch calls are refused and settle_soon
// leaves the settling to the outermost call.
int g_depth = 0;
bool g_settling = false;

// The previous touch's end, for tap counts.
struct LastTap {
    bool valid = false;
    dispatch_time_t ended_at = 0;
    // Where the earlier touch went down, not where it lifted, so tap distance is measured from one
    // touch-down to the next.
    CGPoint down{0, 0};
    unsigned long count = 0;
};
LastTap g_last_tap;

double seconds_now() { return double(dispatch_control::now()) / 1e9; }

Record* find(id touch) {
    for (const auto& record : records())
        if (record->touch.get() == touch) return record.get();
    return nullptr;
}

// The event's time and touches are rewritten before each send, since the same event state is also
// used by the other deliveries and by settle.
void send_touches(id receiver, SEL selector, id touch) {
    id event = touch_event();
    EventState& state = event_state(event);
    state.timestamp = seconds_now();
    state.touches = {Ref<>(touch)};
    objc::send(receiver, selector, make_set({touch}), event);
}

// The view hears a phase it did not hear when it happened; the touch reads that
// phase while it does.
void send_with_phase(Record& record, SEL selector, long phase) {
    TouchState& touch = touch_state(record.touch);
    // A held touchesBegan may go out after the finger has lifted: the touch then reads began
    // during the call and ended again afterwards.
    const long actual = touch.phase;
    touch.phase = phase;
    // Local references keep the view and the touch alive even if the handler lets go of them.
    const Ref<> view = record.view;
    const Ref<> held = record.touch;
    send_touches(view, selector, held);
    touch_state(held).phase = actual;
}

void recognizers_hear(Record& record, SEL selector) {
    const Ref<> touch = record.touch;
    const std::vector<Ref<>> recognizers = record.recognizers;
    for (const Ref<>& recognizer : recognizers) {
        // Asked again for each recogniser, because one that has just heard the event may have made
        // a later one fail or be cancelled.
        if (!gestures::follows(recognizer, touch)) continue;
        GestureState& state = gesture_state(recognizer);
        if (!state.view.get()) {
            gestures::drop_gesture(recognizer);
            continue;
        }
        // Set before the message, so the handler and any action it triggers read the current
        // point.
        state.location = touch_state(touch).location;
        state.has_location = true;
        objc::send(recognizer, selector, make_set({touch.get()}), touch_event());
    }
}

void view_hears(Record& record, SEL selector) {
    const Ref<> view = record.view;
    const Ref<> touch = record.touch;
    send_touches(view, selector, touch);
}

bool release_held() {
    bool released = false;
    // The sends below run application code, so the loop walks a snapshot. Its pointers stay good
    // because records are erased only after the settling rounds.
    std::vector<Record*> list;
    for (const auto& record : records()) list.push_back(record.get());
    for (Record* record : list) {
        if (record->view_done) continue;
        if (record->begin_held && !gestures::holds_back(record->touch, true)) {
            record->begin_held = false;
            record->view_began = true;
            released = true;
            send_with_phase(*record, "touchesBegan:withEvent:"_sel, UITouchPhaseBegan);
        }
        // Both halves can go out in one pass: for a quick tap whose begin and end were held, a
        // failing recogniser lets the view hear began and then ended. view_done is read again
        // because the began handler may have led to a cancellation.
        if (!record->begin_held && record->end_held && !record->view_done &&
            !gestures::holds_back(record->touch, false)) {
            record->end_held = false;
            // Marked before sending, so a cancel_in_view made from within the handler finds
            // nothing left to cancel.
            record->view_done = true;
            released = true;
            send_with_phase(*record, "touchesEnded:withEvent:"_sel, UITouchPhaseEnded);
        }
    }
    return released;
}

void drop_finished_records() {
    auto& list = records();
    list.erase(std::remove_if(list.begin(), list.end(),
                              [](const std::unique_ptr<Record>& r) {
                                  // The finger's record stays even when the view is done with it,
                                  // since move_touch and end_touch still dereference it.
                                  return r.get() != g_finger && r->view_done && !r->begin_held && !r->end_held;
                              }),
               list.end());
}

// Until nothing moves: waiting recognisers resolved, held deliveries released,
// finished recognisers reset (which may release more).
void settle() {
    if (g_settling) return;
    g_settling = true;
    // The cap keeps recognisers that go on changing each other's state from hanging the main
    // thread. Whatever is still unsettled after 64 rounds waits for the next delivery.
    for (int round = 0; round < 64; ++round) {
        const std::uint64_t before = gestures::change_count();
        gestures::resolve_waits();
        const bool released = release_held();
        gestures::reset_finished();
        // A round that released nothing and changed no state would only repeat itself. A reset
        // that changed state earns another round, as it may free something held.
        if (!released && gestures::change_count() == before) break;
    }
    drop_finished_records();
    event_state(touch_event()).touches.clear();
    // Leaves the event describing the finger that is still down, or no touch at all, because
    // recognizers_hear sends the event without refilling it.
    if (g_finger) event_state(touch_event()).touches.emplace_back(g_finger->touch);
    g_settling = false;
}

void check_host_call(const char* name) {
    if (g_depth > 0)
        platform::fatal("UIKit", std::string("uikit_control::") + name + " called while a touch is being delivered");
}

UIView* begin_touch(CGPoint point) {
    const Ref<> touch = adopt(make_touch(point));
    TouchState& ts = touch_state(touch);
    ts.phase = UITouchPhaseBegan;
    const dispatch_time_t now = dispatch_control::now();
    // Time runs from the last lift to this touch-down. A touch soon enough and near enough after
    // one with count 1 gets 2, and the next gets 3; otherwise the count make_touch gave stands.
    if (g_last_tap.valid && now - g_last_tap.ended_at < std::uint64_t(std::llround(UITouchMultiTapInterval * 1e9)) &&
        std::hypot(point.x - g_last_tap.down.x, point.y - g_last_tap.down.y) <= UITouchMultiTapDistance)
        ts.tap_count = g_last_tap.count + 1;
    id event = touch_event();
    event_state(event).timestamp = ts.timestamp;
    // Filled before the hit test, which is handed this event.
    event_state(event).touches = {touch};
    const Ref<> hit = static_cast<id>(uikit_control::touch_target(point, static_cast<UIEvent*>(event)));

    auto owned = std::make_unique<Record>();
    Record& record = *owned;
    record.touch = touch;
    record.view = hit;
    // Must be listed before any recogniser hears the touch, because cancel_in_view looks the
    // record up by touch.
    records().push_back(std::move(owned));
    g_finger = &record;
    // The finger still counts as down, so later moves and the lift are accepted but reach nobody.
    if (!hit) {
        record.view_done = true;
        return nullptr;
    }
    // Set before the delegates are asked, so they can read the touch's view and window.
    ts.view = hit;
    ts.window = window_of(hit);

    // Collected from the hit view up to and including its window before any delegate runs, since a
    // delegate may change the hierarchy or a view's recogniser list.
    std::vector<Ref<>> candidates;
    for (id v = hit; v; v = view_state(v).superview) {
        for (const Ref<>& recognizer : view_state(v).gesture_recognizers) candidates.push_back(recognizer);
        if (is_window(v)) break;
    }
    for (const Ref<>& recognizer : candidates) {
        if (!is_gesture_recognizer(recognizer)) continue;
        const GestureState& state = gesture_state(recognizer);
        // Checked at each candidate's turn, as an earlier delegate call may have disabled or
        // detached it.
        if (!state.enabled || state.state != UIGestureRecognizerStatePossible || !state.view.get()) continue;
        id delegate = state.delegate.get();
        if (delegate && objc::send<BOOL>(delegate, "respondsToSelector:"_sel, "gestureRecognizer:shouldReceiveTouch:"_sel) &&
            !objc::send<BOOL>(delegate, "gestureRecognizer:shouldReceiveTouch:"_sel, recognizer.get(), touch.get()))
            continue;
        // Every accepted recogniser holds the touch before the first one hears it, so rules
        // between recognisers see the full set.
        gestures::receive_touch(recognizer, touch);
        record.recognizers.push_back(recognizer);
    }
    recognizers_hear(record, "touchesBegan:withEvent:"_sel);
    // A recogniser may already have taken the touch while hearing touchesBegan; the view then
    // never learns of it.
    if (!record.view_done) {
        if (gestures::holds_back(touch, true)) {
            record.begin_held = true;
        } else {
            record.view_began = true;
            view_hears(record, "touchesBegan:withEvent:"_sel);
        }
    }
    return static_cast<UIView*>(hit.get());
}

void move_touch(CGPoint point) {
    Record& record = *g_finger;
    TouchState& ts = touch_state(record.touch);
    ts.previous = ts.location;
    ts.location = point;
    ts.phase = UITouchPhaseMoved;
    ts.timestamp = seconds_now();
    if (!record.view) return;
    recognizers_hear(record, "touchesMoved:withEvent:"_sel);
    // Moves made while touchesBegan is held are not queued. The view later hears the begin with
    // the touch at its current location.
    if (record.view_began && !record.view_done) view_hears(record, "touchesMoved:withEvent:"_sel);
}

void end_touch(bool cancelled) {
    Record& record = *g_finger;
    // Cleared first, so settling may drop the record and empties the event's touches. The
    // reference stays valid because the record is still listed.
    g_finger = nullptr;
    TouchState& ts = touch_state(record.touch);
    ts.phase = cancelled ? UITouchPhaseCancelled : UITouchPhaseEnded;
    ts.timestamp = seconds_now();
    if (cancelled) g_last_tap.valid = false;
    else g_last_tap = LastTap{true, dispatch_control::now(), ts.down_location, ts.tap_count};
    if (!record.view) return;
    recognizers_hear(record, cancelled ? "touchesCancelled:withEvent:"_sel : "touchesEnded:withEvent:"_sel);
    if (record.view_done) return;
    if (cancelled) {
        // A begin that is still held is discarded, so a view that heard nothing of the touch is
        // not told of its cancellation either.
        record.view_done = true;
        record.begin_held = false;
        if (record.view_began) view_hears(record, "touchesCancelled:withEvent:"_sel);
        return;
    }
    // A held begin also holds the end, even if no recogniser delays the end itself; otherwise the
    // view would hear ended before began.
    if (record.begin_held || gestures::holds_back(record.touch, false)) {
        record.end_held = true;
        return;
    }
    record.view_done = true;
    view_hears(record, "touchesEnded:withEvent:"_sel);
}

// One host call: a main-queue turn holding one delivery.
void host_turn(const Block<void()>& work) {
    dispatch_control::run_as_turn([work] { run_delivery(work); });
}

}  // namespace

void cancel_in_view(id touch) {
    Record* record = find(touch);
    if (!record || record->view_done) return;
    // All flags are settled before the message, so neither a nested call nor release_held can
    // deliver to this view again.
    record->view_done = true;
    record->begin_held = false;
    record->end_held = false;
    if (record->view_began) send_with_phase(*record, "touchesCancelled:withEvent:"_sel, UITouchPhaseCancelled);
}

void run_delivery(const Block<void()>& work) {
    ++g_depth;
    if (work) work();
    // Only the outermost call settles, and it does so before the depth drops, so handlers run by
    // settling still cannot make host touch calls.
    if (g_depth == 1) settle();
    --g_depth;
}

void settle_soon() {
    if (g_depth == 0) run_delivery(nullptr);
}

}  // namespace uikit_impl::touch_delivery

namespace uikit_control {

using namespace uikit_impl::touch_delivery;

UIView* touch_down(CGPoint screen_point) {
    check_host_call("touch_down");
    if (g_finger) platform::fatal("UIKit", "uikit_control::touch_down while the finger is already down");
    UIView* taken = nullptr;
    // The result is captured by reference, which relies on the turn having run by the time
    // host_turn returns.
    host_turn([&taken, screen_point] { taken = begin_touch(screen_point); });
    return taken;
}

void touch_move(CGPoint screen_point) {
    check_host_call("touch_move");
    // A move, lift or cancel without a finger down is ignored, unlike a second touch_down, which
    // stops the process.
    if (!g_finger) return;
    host_turn([screen_point] { move_touch(screen_point); });
}

void touch_up() {
    check_host_call("touch_up");
    if (!g_finger) return;
    host_turn([] { end_touch(false); });
}

void touch_cancel() {
    check_host_call("touch_cancel");
    if (!g_finger) return;
    host_turn([] { end_touch(true); });
}

// Also true for a touch that no window took, and already false while handlers hear the touch's
// end.
bool touch_is_down() { return g_finger != nullptr; }

}  // namespace uikit_control
