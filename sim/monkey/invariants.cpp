/*
 * Judges a device's state JSON against fixed rules and returns the first one broken, with a
 * message and the `expect` lines that state what should have held. check_state runs the table's
 * checks in order on the current state and the one taken at boot, which serves as the baseline for
 * object counts. check_close stands apart because it needs the state from before a tap and whether
 * the window survived it. The checks keep nothing between calls.
 */
#include "monkey/invariants.h"

#include <cmath>

#include "json/json_writer.h"
#include "monkey/random_source.h"

namespace sim::monkey {
namespace {

using json::Value;

std::string text(const Value& value) { return json::write(value, json::Style::compact); }

// A missing key, or a value that is not an object, gives a shared null instead of an error, so
// lookups can be chained through absent parts. Otherwise the reference points into the value
// passed in and must not outlive it.
const Value& member(const Value& value, const char* key) {
    static const Value none;
    if (!value.is_object()) return none;
    auto found = value.find(key);
    return found == value.end() ? none : *found;
}

// A class that is not listed, or whose count is not a number, counts as 0 alive.
long count_of(const Value& live, const std::string& name) {
    const Value& count = member(live, name.c_str());
    return count.is_number() ? count.get<long>() : 0;
}

std::optional<Violation> window_frames(const Value& state, const Value&) {
    const Value& windows = member(state, "windows");
    // No window list means nothing to judge, whereas a listed window without a proper frame is a
    // violation.
    if (!windows.is_array()) return std::nullopt;
    for (std::size_t i = 0; i < windows.size(); ++i) {
        const Value& frame = member(windows[i], "frame");
        const std::string path = "windows." + std::to_string(i) + ".frame";
        if (!frame.is_array() || frame.size() != 4)
            return Violation{"window-frames", path + " is " + text(frame), {"expect " + path + ".length == 4"}};
        for (std::size_t k = 0; k < 4; ++k) {
            // An entry that is not a number becomes NAN, so the one finite test below catches it
            // too.
            const double value = frame[k].is_number() ? frame[k].get<double>() : NAN;
            const std::string at = path + "." + std::to_string(k);
            const std::string message = "window " + std::to_string(i) + "'s frame is " + text(frame);
            if (!std::isfinite(value))
                return Violation{"window-frames", message, {"expect " + at + " > -1e300", "expect " + at + " < 1e300"}};
            // Only width and height must be positive; an origin may be negative. A first window at
            // 10,-20,0,300 fails at index 2 with "expect windows.0.frame.2 > 0".
            if (k >= 2 && value <= 0) return Violation{"window-frames", message, {"expect " + at + " > 0"}};
        }
    }
    return std::nullopt;
}

std::optional<Violation> overlay_contents(const Value& state, const Value&) {
    const Value& subviews = member(member(state, "overlay"), "subviews");
    if (!subviews.is_array()) return std::nullopt;
    const bool pad = member(state, "idiom") == "pad";
    for (std::size_t i = 0; i < subviews.size(); ++i) {
        // The passthrough view is accepted only on a pad; with any other idiom, or none given, it
        // is a violation like any foreign view.
        if (subviews[i] == "FWWindowView" || (pad && subviews[i] == "FWPassthroughView")) continue;
        const std::string path = "overlay.subviews." + std::to_string(i);
        return Violation{"overlay-contents", "the overlay holds a " + text(subviews[i]),
                         {pad ? "expect " + path + " matches \"^FW(WindowView|PassthroughView)$\""
                              : "expect " + path + " == \"FWWindowView\""}};
    }
    return std::nullopt;
}

std::optional<Violation> live_windows(const Value& state, const Value&) {
    // Judged only when idle is exactly true; an absent flag counts as not idle and passes.
    if (member(state, "idle") != true) return std::nullopt;
    const std::size_t windows = member(state, "windows").size();
    const long live = count_of(member(state, "live"), "FWWindowView");
    // Both directions fail: a window object left over and one missing. Three alive for two open
    // windows gives "expect live.FWWindowView == 2".
    if (live == static_cast<long>(windows)) return std::nullopt;
    return Violation{"live-windows",
                     std::to_string(live) + " FWWindowView alive for " + std::to_string(windows) + " open windows",
                     {"expect idle == true", "expect live.FWWindowView == " + std::to_string(windows)}};
}

// Objects a window makes that nothing else on the device does.
constexpr const char* s_window_only[] = {"FWWindowView", "_UISceneLayerHostContainerView", "_UIContextLayerHostView",
                                         "_UIExternalSceneLayerHostView", "_UIKeyboardLayerHostView"};
// Objects a window makes among others of the home screen: no more than at boot.
constexpr const char* s_window_made[] = {"UIButton", "UIPanGestureRecognizer", "UITapGestureRecognizer",
                                         "NSLayoutConstraint"};

std::optional<Violation> closed_windows_freed(const Value& state, const Value& boot) {
    // Counts are compared only at rest with no window open, since an open window accounts for
    // objects of its own.
    if (member(state, "idle") != true || !member(state, "windows").empty()) return std::nullopt;
    // Without an overlay (a device without its application class never finishes
    // launching) no window opens, so none closes; the layer windows keep what the
    // product hands them there.
    if (member(state, "overlay").is_null()) return std::nullopt;
    // An open switcher or menu can have live objects that the boot counts do not cover, so the
    // check waits until both are hidden.
    if (member(member(state, "switcher"), "visible") == true) return std::nullopt;
    if (member(member(state, "quickActionMenu"), "visible") == true) return std::nullopt;
    const Value& live = member(state, "live");
    const Value& at_boot = member(boot, "live");
    const std::vector<std::string> settled = {"expect idle == true", "expect windows.length == 0"};
    // The allowed number is itself still fine. With 4 UIButton at boot and 6 now, the result
    // carries the two settled lines and then "expect live.UIButton <= 4".
    auto leaked = [&](const std::string& name, long allowed) -> std::optional<Violation> {
        const long count = count_of(live, name);
        if (count <= allowed) return std::nullopt;
        std::vector<std::string> lines = settled;
        lines.push_back("expect live." + name + " <= " + std::to_string(allowed));
        return Violation{"closed-windows-freed",
                         std::to_string(count) + " " + name + " alive with every window closed (" +
                             std::to_string(allowed) + " at most)",
                         lines};
    };
    // These must be at zero whatever the boot count was. They go first, so a leaked window is
    // reported by its own class and not by the buttons it holds.
    for (const char* name : s_window_only)
        if (auto found = leaked(name, 0)) return found;
    for (const char* name : s_window_made)
        if (auto found = leaked(name, count_of(at_boot, name))) return found;
    // The counts above read a missing object as zeros, but the loop below needs real entries to
    // walk through.
    if (!live.is_object()) return std::nullopt;
    // The overlay's own classes stay; the layer windows are kept once made.
    for (const auto& [name, count] : live.items()) {
        // The rfind at position 0 tests for the prefix. A class with it that was absent at boot is
        // allowed 0, so a newly added class that stays alive by design has to be excepted here.
        if (name.rfind("FW", 0) != 0 || name == "FWPassthroughWindow" || name == "FWPassthroughView") continue;
        if (auto found = leaked(name, count_of(at_boot, name))) return found;
    }
    return std::nullopt;
}

// The name is what invariant_names() lists, while each check writes its own name into the
// Violation, so the two must be kept the same by hand.
struct InvariantRow {
    const char* name;
    std::optional<Violation> (*check)(const Value& state, const Value& boot);
};

// When several rules are broken, the order here decides which one is reported.
constexpr InvariantRow s_invariants[] = {
    {"window-frames", window_frames},
    {"overlay-contents", overlay_contents},
    {"live-windows", live_windows},
    {"closed-windows-freed", closed_windows_freed},
};

}  // namespace

std::vector<std::string> invariant_names() {
    std::vector<std::string> names;
    for (const InvariantRow& row : s_invariants) names.push_back(row.name);
    // Added by hand because check_close is not a row of the table.
    names.push_back("close-button");
    return names;
}

std::optional<Violation> check_state(const Value& state, const Value& boot) {
    for (const InvariantRow& row : s_invariants)
        if (auto violation = row.check(state, boot)) return violation;
    return std::nullopt;
}

// The window number refers to the list from before the tap. A number outside that list gives no
// violation, even when the caller says the window is still open.
std::optional<Violation> check_close(const Value& before, long window, bool still_open) {
    const Value& windows = member(before, "windows");
    if (!still_open || !windows.is_array() || window < 0 || static_cast<std::size_t>(window) >= windows.size())
        return std::nullopt;
    const Value& title = member(windows[static_cast<std::size_t>(window)], "title");
    // The list holds at least the tapped window here, so the subtraction cannot wrap: three
    // windows before the tap give "expect windows.length == 2".
    return Violation{"close-button",
                     "a tap on the close button of window " + std::to_string(window) + " " + text(title) + " left it open",
                     {"expect windows.length == " + std::to_string(windows.size() - 1)}};
}

}  // namespace sim::monkey
