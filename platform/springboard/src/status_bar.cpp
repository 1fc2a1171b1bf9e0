// The home screen's status bar: a strip across the top of its window with the time
// at the left and the signal strength and battery at the right, as plain views
// that take touches like a device's (and do nothing with them). The time follows
// the main queue's clock: the device's day starts at 9:41 when the clock does, and
// a repeating timer on the main queue sets the label at every whole minute, so a
// run that waits ten minutes sees the time move on by ten.

#include <cstdio>

#include "UIKit/UIKit.h"
#include "dispatch/dispatch.h"
#include "home_screen.h"
#include "model.h"
#include "ui_helpers.h"

namespace springboard_impl {

namespace {

constexpr double side_inset = 20;
constexpr double time_width = 64;
constexpr double time_font_size = 15;
constexpr double time_font_weight = 0.4;  // semibold, as UIKit's weights go
constexpr double battery_width = 25;
constexpr double battery_height = 12;
constexpr double battery_level = 0.8;
constexpr double signal_gap = 8;
constexpr double bar_width = 3;
constexpr double bar_step = 4.5;
constexpr double bar_heights[] = {4, 6.5, 9, 11.5};

constexpr std::uint64_t minute_ns = 60 * NSEC_PER_SEC;
constexpr std::uint64_t day_minutes = 24 * 60;
constexpr std::uint64_t clock_start_minutes = 9 * 60 + 41;

struct StatusBar {
    Ref<> view;
    Ref<> time_label;
    dispatch_source_t timer;
};
StatusBar& status_bar() {
    static StatusBar* state = new StatusBar();
    return *state;
}

id filled_view(CGRect frame, double alpha) {
    id view = make_view("UIView", frame);
    objc::send(view, "setBackgroundColor:"_sel, ui_color(1, 1, 1, alpha));
    return view;
}

void add_owned(id parent, id child) {
    objc::send(parent, "addSubview:"_sel, child);
    objc_release(child);
}

// Signal bars, bottom-aligned, ending `right` points from the bar's left edge.
void add_signal(id bar, double right, double mid) {
    const double bottom = mid + bar_heights[3] / 2;
    double x = right - (bar_step * 3 + bar_width);
    for (double h : bar_heights) {
        id stick = filled_view(CGRectMake(x, bottom - h, bar_width, h), 1);
        objc::send(objc::send<id>(stick, "layer"_sel), "setCornerRadius:"_sel, 1.0);
        add_owned(bar, stick);
        x += bar_step;
    }
}

// An outlined body with a level fill inside and a nub at its right end.
void add_battery(id bar, double x, double mid) {
    const CGRect body = CGRectMake(x, mid - battery_height / 2, battery_width, battery_height);
    id outline = make_view("UIView", body);
    id layer = objc::send<id>(outline, "layer"_sel);
    objc::send(layer, "setCornerRadius:"_sel, 3.5);
    objc::send(layer, "setBorderWidth:"_sel, 1.0);
    objc::send(layer, "setBorderColor:"_sel, objc::send<id>(ui_color(1, 1, 1, 0.45), "CGColor"_sel));
    add_owned(bar, outline);
    const double inner = battery_width - 4;
    id level = filled_view(CGRectMake(x + 2, body.origin.y + 2, inner * battery_level, battery_height - 4), 1);
    objc::send(objc::send<id>(level, "layer"_sel), "setCornerRadius:"_sel, 1.5);
    add_owned(bar, level);
    add_owned(bar, filled_view(CGRectMake(x + battery_width + 1, mid - 2, 1.5, 4), 0.45));
}

void show_time() {
    StatusBar& state = status_bar();
    objc::send(state.time_label.get(), "setText:"_sel, ns_string(status_bar_time(now_ns())).get());
}

// Fires at every whole minute of the clock from the next one on.
void start_clock() {
    StatusBar& state = status_bar();
    state.timer = dispatch_source_create(DISPATCH_SOURCE_TYPE_TIMER, 0, 0, dispatch_get_main_queue());
    const std::uint64_t now = now_ns();
    const std::uint64_t next_minute = (now / minute_ns + 1) * minute_ns;
    dispatch_source_set_timer(state.timer, dispatch_time(DISPATCH_TIME_NOW, std::int64_t(next_minute - now)), minute_ns,
                              0);
    dispatch_source_set_event_handler(state.timer, [] { show_time(); });
    dispatch_resume(state.timer);
}

}  // namespace

std::string status_bar_time(std::uint64_t clock_ns) {
    const std::uint64_t minutes = (clock_start_minutes + clock_ns / minute_ns) % day_minutes;
    char text[8];
    std::snprintf(text, sizeof text, "%u:%02u", unsigned(minutes / 60), unsigned(minutes % 60));
    return text;
}

void add_status_bar(id window, CGSize screen, long idiom) {
    StatusBar& state = status_bar();
    if (state.view) return;
    const double height = springboard::traits_of(idiom).status_bar_height;
    state.view = adopt(make_view("UIView", CGRectMake(0, 0, screen.width, height)));
    id bar = state.view.get();
    const double mid = height / 2;

    state.time_label = adopt(make_label(CGRectMake(side_inset, 0, time_width, height), nil, time_font_size));
    id font = objc::send<id>(as_id(objc_getClass("UIFont")), "systemFontOfSize:weight:"_sel, time_font_size,
                             time_font_weight);
    objc::send(state.time_label.get(), "setFont:"_sel, font);
    objc::send(state.time_label.get(), "setTextAlignment:"_sel, NSTextAlignmentLeft);
    objc::send(bar, "addSubview:"_sel, state.time_label.get());

    const double battery_x = screen.width - side_inset - battery_width - 2.5;
    add_battery(bar, battery_x, mid);
    add_signal(bar, battery_x - signal_gap, mid);
    objc::send(window, "addSubview:"_sel, bar);
    show_time();
    start_clock();
}

id status_bar_view() { return status_bar().view.get(); }
id status_bar_time_label() { return status_bar().time_label.get(); }

}  // namespace springboard_impl
