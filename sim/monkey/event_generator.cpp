/*
 * Turns the device's current state into one scenario line per call. next() first reads the state
 * JSON into a View, then wraps that View and the generator in a Context, whose helpers pick
 * points, windows, apps and distances. If a raw touch is in progress it only moves or lifts the
 * finger; otherwise it draws a row from the weighted table and calls its function, which writes
 * the line. The View is rebuilt on every call, so the finger flag and the move count are what this
 * code carries from one event to the next.
 */
#include "monkey/event_generator.h"

#include <algorithm>
#include <array>

namespace sim::monkey {
namespace {

using json::Value;

// What the rows see of the device now.
struct View {
    // Kept when the state has no usable screen, so the random ranges below are never empty.
    double width = 390, height = 844;
    // The position in this list is the window number that the lines name.
    std::vector<std::array<double, 4>> windows;  // screen frames, back to front
    std::vector<std::string> cards;
    bool switcher = false;
    std::vector<std::string> menu_rows;
    std::vector<std::string> scenes;
};

// Anything but an array of four gives all zeros, and an entry that is not a number stays 0 while
// the others are kept.
std::array<double, 4> rect_of(const Value& value) {
    std::array<double, 4> rect{};
    if (!value.is_array() || value.size() != 4) return rect;
    for (std::size_t i = 0; i < 4; ++i)
        if (value[i].is_number()) rect[i] = value[i].get<double>();
    return rect;
}

View view_of(const Value& state) {
    View view;
    if (state.contains("screen")) {
        auto screen = rect_of(state["screen"]);
        // An unreadable screen comes back as zeros and fails this test, which leaves the default
        // size in place.
        if (screen[2] > 0 && screen[3] > 0) view.width = screen[2], view.height = screen[3];
    }
    // Each window adds an entry even when its frame cannot be read; skipping one would shift the
    // numbers of the windows after it. A zero frame later makes point_in fall back to the whole
    // screen.
    if (state.contains("windows"))
        for (const Value& window : state["windows"])
            view.windows.push_back(rect_of(window.value("screenFrame", Value())));
    if (state.contains("switcher")) {
        // Cards are collected whether or not the switcher is visible, so longpress_card has to
        // test the flag as well.
        view.switcher = state["switcher"].value("visible", false);
        for (const Value& card : state["switcher"].value("cards", Value::array()))
            view.cards.push_back(card.value("bundleIdentifier", ""));
    }
    if (state.contains("quickActionMenu") && state["quickActionMenu"].value("visible", false))
        for (const Value& row : state["quickActionMenu"].value("rows", Value::array())) view.menu_rows.push_back(row.value("title", ""));
    if (state.contains("scenes"))
        for (const Value& scene : state["scenes"]) view.scenes.push_back(scene.value("identifier", ""));
    return view;
}

std::string n(double value) { return number_text(value); }

// A finger stays on the glass: every point a row makes is on the screen.
struct Context {
    EventGenerator& generator;
    const View& view;
    RandomSource& random() { return generator.random(); }

    double x() { return random().real(0, view.width); }
    double y() { return random().real(0, view.height); }
    // The upper limit sits 0.1 inside the edge: on a width of 390, 400 becomes 389.9 and -5
    // becomes 0. The inner max keeps that limit from dropping below 0, since std::clamp is
    // undefined when its bounds are reversed.
    double clamp_x(double value) const { return std::clamp(value, 0.0, std::max(view.width - 0.1, 0.0)); }
    double clamp_y(double value) const { return std::clamp(value, 0.0, std::max(view.height - 0.1, 0.0)); }
    std::string point() { return n(x()) + " " + n(y()); }
    // A point of window N's frame that is on the screen, or anywhere when none is.
    std::string point_in(std::size_t window) {
        // A number past the last window reads as a zero frame, which the size test below sends to
        // point().
        const auto& f = window < view.windows.size() ? view.windows[window] : std::array<double, 4>{};
        const double left = std::max(f[0], 0.0), top = std::max(f[1], 0.0);
        // Clips the frame to the screen: a frame of 300,100,200,200 on a 390 wide screen leaves x
        // from 300 to 390.
        const double right = std::min(f[0] + f[2], view.width), bottom = std::min(f[1] + f[3], view.height);
        if (right - left < 1 || bottom - top < 1) return point();
        return n(random().real(left, right)) + " " + n(random().real(top, bottom));
    }
    // Mostly a window that is there; now and then the one past the last.
    long window_number() {
        const std::size_t count = view.windows.size();
        // With no windows the answer is 0, itself one past the last, and the early return also
        // keeps below() from being asked for a number under 0.
        if (count == 0 || random().chance(0.03)) return static_cast<long>(count);
        return static_cast<long>(random().below(count));
    }
    // From about (sx, sy) to a point on the screen, near or anywhere: DX DY.
    std::string distance_from(double sx, double sy) {
        // The far target is always drawn first and stands in about three of ten cases; otherwise a
        // point within 120 of the start on each axis replaces it.
        double ex = x(), ey = y();
        if (random().chance(0.7)) ex = clamp_x(sx + random().real(-120, 120)), ey = clamp_y(sy + random().real(-120, 120));
        // Both ends are clamped before subtracting, so the distance leads from an on-screen start
        // to an on-screen end. With a width of 390, a start at 380 and a draw of +120, the end is
        // cut from 500 to 389.9 and DX is 9.9.
        return n(ex - clamp_x(sx)) + " " + n(ey - clamp_y(sy));
    }
    // Window N's title bar and stretch handle: where the runner will touch them, or
    // about there.
    std::array<double, 2> title_of(long window) {
        // window_number() may give the number past the last window. That has no frame and is not
        // put to the probe, so any point will do as the start.
        if (static_cast<std::size_t>(window) >= view.windows.size()) return {x(), y()};
        if (generator.probe().title)
            if (auto point = generator.probe().title(window)) return *point;
        // The estimate is the middle of the frame's width, 12 below its top: a frame of
        // 50,100,300,400 gives 200,112.
        const auto& f = view.windows[static_cast<std::size_t>(window)];
        return {f[0] + f[2] / 2, f[1] + 12};
    }
    std::array<double, 2> handle_of(long window) {
        if (static_cast<std::size_t>(window) >= view.windows.size()) return {x(), y()};
        if (generator.probe().stretch)
            if (auto point = generator.probe().stretch(window)) return *point;
        // The estimate lies 10 in from the bottom right corner: a frame of 50,100,300,400 gives
        // 340,490.
        const auto& f = view.windows[static_cast<std::size_t>(window)];
        return {f[0] + f[2] - 10, f[1] + f[3] - 10};
    }
    // Carries its own leading space, or is empty when the line leaves the count out, so callers
    // append it directly. hold() works the same way.
    std::string steps() { return random().chance(0.5) ? "" : " " + std::to_string(random().between(1, 20)); }
    std::string app() {
        const auto& apps = generator.apps();
        // An empty list also takes this path, which keeps below() from being called with 0.
        if (apps.empty() || random().chance(0.03)) return "com.example.absent";
        return apps[random().below(apps.size())];
    }
    // An app or a scene, as the system names either.
    std::string scene() {
        if (!view.scenes.empty() && random().chance(0.5)) return view.scenes[random().below(view.scenes.size())];
        return app();
    }
    std::string hold() { return random().chance(0.6) ? "" : " " + n(random().real(0.05, 1.5, 2)); }
};

using Row = Event (*)(Context&);

Event line(std::string text) { return Event{std::move(text), {}}; }

Event tap(Context& c) { return line("tap " + c.point()); }
Event doubletap(Context& c) { return line("doubletap " + c.point()); }
Event longpress(Context& c) { return line("longpress " + c.point() + c.hold()); }
Event drag(Context& c) { return line("drag " + c.point() + " " + c.point() + c.steps()); }
Event tap_window(Context& c) {
    // The draw comes before the empty test, so the max with 1 keeps its argument from being 0.
    const std::size_t w = c.random().below(std::max<std::size_t>(c.view.windows.size(), 1));
    if (c.view.windows.empty()) return tap(c);
    return line((c.random().chance(0.7) ? "tap " : "doubletap ") + c.point_in(w));
}
Event drag_window(Context& c) {
    if (c.view.windows.empty()) return drag(c);
    const std::size_t w = c.random().below(c.view.windows.size());
    return line("drag " + c.point_in(w) + " " + c.point() + c.steps());
}
Event button(Context& c) {
    static constexpr const char* parts[] = {"close", "min", "max"};
    return line("button " + std::to_string(c.window_number()) + " " + c.random().pick(std::span<const char* const>(parts)));
}
Event title_tap(Context& c) { return line("title " + std::to_string(c.window_number()) + " tap"); }
Event title_drag(Context& c) {
    const long window = c.window_number();
    // The start point only shapes the distance; the line itself carries just the window number and
    // DX DY.
    const auto [x, y] = c.title_of(window);
    return line("title " + std::to_string(window) + " drag " + c.distance_from(x, y) + c.steps());
}
Event stretch_drag(Context& c) {
    const long window = c.window_number();
    const auto [x, y] = c.handle_of(window);
    return line("stretch " + std::to_string(window) + " drag " + c.distance_from(x, y) + c.steps());
}
Event stretch_doubletap(Context& c) { return line("stretch " + std::to_string(c.window_number()) + " doubletap"); }
Event switcher(Context&) { return line("switcher"); }
Event home(Context&) { return line("home"); }
Event longpress_card(Context& c) {
    // A card can be chosen only while the switcher shows some; otherwise, and in about one of
    // twenty draws, the name comes from the app list and may have no card.
    const std::string app = c.view.switcher && !c.view.cards.empty() && !c.random().chance(0.05)
                                ? c.view.cards[c.random().below(c.view.cards.size())]
                                : c.app();
    return line("longpress-card " + app + c.hold());
}
Event quickaction(Context& c) {
    // The repeated entry raises that title's share to three of the six.
    static constexpr const char* titles[] = {"Vantric2", "Vantric2", "Vantric2", "Compose", "Search", "Nothing Here"};
    const std::string title = c.random().pick(std::span<const char* const>(titles));
    // Only that one title may be left out. The others are always written, in quotes because one of
    // them contains a space.
    return line("quickaction " + c.app() + (title == "Vantric2" && c.random().chance(0.5) ? "" : " \"" + title + "\""));
}
Event orientation(Context& c) { return line("orientation " + std::to_string(c.random().between(0, 6))); }
Event statusbar(Context& c) { return line("statusbar " + std::to_string(c.random().between(1, 4))); }
Event launch(Context& c) { return line("launch " + c.app() + (c.random().chance(0.3) ? " suspended" : "")); }
Event terminate(Context& c) { return line("terminate " + c.app()); }
Event layers(Context& c) {
    static constexpr const char* lists[] = {"app", "app,external", "app,keyboard", "external,keyboard", "keyboard", "none",
                                            "app,external,keyboard"};
    return line("layers " + c.scene() + " " + c.random().pick(std::span<const char* const>(lists)));
}
Event scene(Context& c) {
    std::string text = "scene " + c.scene();
    const bool frame = c.random().chance(0.6);
    if (frame) {
        // Sizes run from 1 to one and a half times the screen, so 585 at a width of 390. With
        // origins from -100 up to the far edge, a frame can hang over any side.
        const double w = c.random().real(1, c.view.width * 1.5), h = c.random().real(1, c.view.height * 1.5);
        text += " frame=" + n(c.random().real(-100, c.view.width)) + "," + n(c.random().real(-100, c.view.height)) + "," +
                n(w) + "," + n(h);
    }
    // Without a frame the orientation is always added, so the line changes at least one thing.
    if (!frame || c.random().chance(0.4)) text += " orientation=" + std::to_string(c.random().between(1, 4));
    return line(text);
}
Event wait(Context& c) {
    const double seconds = c.random().chance(0.85) ? c.random().real(0.01, 0.5, 2) : c.random().real(0.5, 3, 1);
    return line("wait " + n(seconds));
}
Event file_change(Context& c) {
    FileChange change = random_file_change(c.random(), c.generator.apps(), c.generator.names(), Removal::any);
    // The files travel with the line that names them; whoever runs the line needs both.
    return Event{change.line, std::move(change.files)};
}
// Only writes the line. next() recognises this function by its address and starts the touch there,
// so a row that pressed the finger through another function would not be followed by moves and a
// lift.
Event touch_down(Context& c) { return line("touch down " + c.point()); }

struct WeightedRow {
    Row row;
    int weight;
    // Rows that need a window are left out while none is open.
    bool needs_window;
};

// Weights are relative to the rows in play: they sum to 114 with a window open and to 73 without,
// so tap's 8 goes from about 7 to about 11 percent.
constexpr WeightedRow s_rows[] = {
    {tap, 8, false},
    {doubletap, 3, false},
    {longpress, 3, false},
    {drag, 4, false},
    {tap_window, 6, true},
    {drag_window, 3, true},
    {button, 10, true},
    {title_tap, 3, true},
    {title_drag, 8, true},
    {stretch_drag, 8, true},
    {stretch_doubletap, 3, true},
    {switcher, 6, false},
    {home, 4, false},
    {longpress_card, 10, false},
    {quickaction, 5, false},
    {orientation, 3, false},
    {statusbar, 2, false},
    {launch, 3, false},
    {terminate, 2, false},
    {layers, 4, false},
    {scene, 3, false},
    {wait, 10, false},
    {file_change, 1, false},
    {touch_down, 2, false},
};

}  // namespace

Event EventGenerator::next(const json::Value& state) {
    const View view = view_of(state);
    Context context{*this, view};
    // Handled before the table, so no other kind of event comes between a touch down and its touch
    // up. After eight moves the lift is certain.
    if (m_finger_down) {
        // A raw touch moves a few times, then lifts.
        if (m_touch_moves < 8 && m_random.chance(0.75)) {
            ++m_touch_moves;
            return line("touch move " + context.point());
        }
        m_finger_down = false;
        return line("touch up");
    }
    const bool windows = !view.windows.empty();
    // The total must count exactly the rows that the second loop visits, or the draw could run
    // past the end of the table.
    int total = 0;
    for (const WeightedRow& row : s_rows)
        if (windows || !row.needs_window) total += row.weight;
    long pick = static_cast<long>(m_random.below(static_cast<std::uint64_t>(total)));
    for (const WeightedRow& row : s_rows) {
        if (!windows && row.needs_window) continue;
        // The first row to take the draw below zero wins. Without windows, a draw of 9 loses tap's
        // 8 and is 1, then doubletap's 3 makes it -2, so doubletap is chosen; 0 to 7 give tap.
        pick -= row.weight;
        if (pick >= 0) continue;
        if (row.row == touch_down) {
            m_finger_down = true;
            m_touch_moves = 0;
        }
        return row.row(context);
    }
    // Not reached while the draw is below the total; it gives the function a value on every path.
    return wait(context);
}

}  // namespace sim::monkey
