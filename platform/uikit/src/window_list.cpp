/*
 * Tracks live windows by plain pointer and works out their stacking on each read, from level and a
 * counter stamped at every show. Showing a window also requests layout, whose pass walks the
 * visible list. Destruction must be reported, since nothing here is retained.
 */
#include "window_list.h"

#include <algorithm>

#include "view_layout.h"
#include "view_state.h"
#include "window_state.h"

namespace uikit_impl {

namespace {

struct WindowList {
    std::vector<id> windows;  // creation order; sorted on read
    id key = nullptr;
    std::uint64_t next_shown = 1;
};

WindowList& list() {
    static WindowList* windows = new WindowList;
    return *windows;
}

}  // namespace

void window_created(id window) { list().windows.push_back(window); }

void window_destroyed(id window) {
    WindowList& l = list();
    l.windows.erase(std::remove(l.windows.begin(), l.windows.end(), window), l.windows.end());
    if (l.key == window) l.key = nullptr;
}

void window_shown(id window) {
    // The count starts at 1, so a window never shown (0) lies below shown ones of its level;
    // showing A, B, then A again puts A (3) over B (2).
    window_state(window).shown_order = list().next_shown++;
    // Views marked while the window was hidden are laid out once it shows.
    note_layout_needed();
}

std::vector<id> all_windows_in_order() {
    std::vector<id> windows = list().windows;
    // Stable, so never-shown windows of equal level keep creation order.
    std::stable_sort(windows.begin(), windows.end(), [](id a, id b) {
        const WindowState& wa = window_state(a);
        const WindowState& wb = window_state(b);
        if (wa.level != wb.level) return wa.level < wb.level;
        return wa.shown_order < wb.shown_order;
    });
    return windows;
}

std::vector<id> visible_windows_in_order() {
    std::vector<id> windows = all_windows_in_order();
    windows.erase(std::remove_if(windows.begin(), windows.end(), [](id w) { return view_state(w).hidden; }),
                  windows.end());
    return windows;
}

id key_window() { return list().key; }

void make_key_window(id window) {
    WindowList& l = list();
    if (l.key == window) return;
    id previous = l.key;
    // Stored before the messages go out, so a handler that calls key_window() already sees the new
    // one.
    l.key = window;
    if (previous) objc::send(previous, "resignKeyWindow"_sel);
    if (window) objc::send(window, "becomeKeyWindow"_sel);
}

}  // namespace uikit_impl
