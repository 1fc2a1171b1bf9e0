/*
 * Tells what a command did by comparing two snapshots of the live device. before() stores the
 * command's words and a first snapshot; after() takes a second one, hands both to changes() and
 * prints the resulting phrases on one line, so the two belong around the command as a pair.
 * Windows are matched by view pointer, scenes by identifier and apps by bundle identifier.
 * final_state() uses no snapshot and prints its summary from a JSON value alone.
 */
#include "runner/narrator.h"

#include "UIKit/uikit_control.h"
#include "json/json_writer.h"
#include "runner/words.h"
#include "state/inspector.h"

namespace sim::runner {
namespace {

// Members of the final state, read as the summary needs them: missing or of
// another kind, a member reads as nothing, 0, false or "".
const json::Value* member(const json::Value& object, const char* key) {
    // The result points into `object`, so it is usable only while that value lives. A parent that
    // is not an object gives null, as a missing key does.
    if (!object.is_object()) return nullptr;
    auto found = object.find(key);
    return found == object.end() ? nullptr : &*found;
}
double number_of(const json::Value* value) { return value && value->is_number() ? value->get<double>() : 0; }
bool flag_of(const json::Value* value) { return value && value->is_boolean() && value->get<bool>(); }
std::string text_of(const json::Value* value) { return value && value->is_string() ? value->get<std::string>() : ""; }

// Exact comparison with no tolerance: a frame that differs by a fraction of a point counts as
// changed.
bool same_rect(CGRect a, CGRect b) {
    return a.origin.x == b.origin.x && a.origin.y == b.origin.y && a.size.width == b.size.width &&
           a.size.height == b.size.height;
}

}  // namespace

Narrator::Snapshot Narrator::take() {
    Snapshot s;
    s.overlay = inspect::overlay_window() != nullptr;
    for (UIView* view : inspect::floating_windows()) {
        WindowSnap w;
        // The weak reference tells whether the window still lives, and the raw pointer is its
        // identity when two snapshots are compared.
        w.view = view;
        w.raw = view;
        id label = inspect::object(view, "titleLabel");
        w.title = uikit_control::view_info(static_cast<UIView*>(label)).text.value_or("");
        w.frame = uikit_control::view_info(view).frame;
        // A window that gives no answer counts as open and aspect-locked, so two such readings
        // compare equal and report no change.
        w.open = inspect::get<bool>(view, "isOpen").value_or(true);
        w.aspect_lock = inspect::get<bool>(view, "isAspectLock").value_or(true);
        // Without a content view the scale stays 0 x 0, which changes() takes as the sign to leave
        // the scale out of the opening line.
        if (id content = inspect::object(view, "contentView")) {
            CGAffineTransform t = uikit_control::view_info(static_cast<UIView*>(content)).transform;
            w.content_scale = CGSize{t.a, t.d};
        }
        s.windows.push_back(std::move(w));
    }
    s.switcher = springboard::switcher_visible();
    s.cards = springboard::switcher_cards().size();
    s.menu = springboard::quick_action_menu_visible();
    s.menu_app = springboard::quick_action_menu_bundle_identifier();
    s.menu_rows = springboard::quick_action_rows().size();
    s.rotation = inspect::rotation_angle_degrees();
    s.external_window = inspect::external_layer_window() != nullptr;
    s.keyboard_window = inspect::keyboard_layer_window() != nullptr;
    s.scenes = springboard::scenes();
    s.apps = springboard::apps();
    return s;
}

// Phrases come out in a fixed order: overlay, apps, switcher, menu, closed windows, the windows
// there now, rotation, layer windows, scenes. An empty result means that nothing compared here
// differs, and after() then prints "no visible change".
std::vector<std::string> Narrator::changes(const Snapshot& before, const Snapshot& after) {
    std::vector<std::string> lines;
    if (!before.overlay && after.overlay) lines.push_back("the overlay window is shown");
    // An app gets a line only when both snapshots list it and its running flag flipped; one listed
    // in just one of them is passed over.
    for (const auto& app : after.apps) {
        for (const auto& old : before.apps) {
            if (old.bundle_identifier != app.bundle_identifier || old.running == app.running) continue;
            lines.push_back(app.display_name + (app.running ? " started" : " ended"));
        }
    }
    if (!before.switcher && after.switcher)
        lines.push_back("the switcher opened with " + std::to_string(after.cards) + (after.cards == 1 ? " card" : " cards"));
    if (before.switcher && !after.switcher) lines.push_back("the switcher closed");
    // A menu that went straight from one app to another is told as opened, although it was visible
    // in both snapshots.
    if (after.menu && (!before.menu || before.menu_app != after.menu_app))
        lines.push_back("the quick-action menu of " + app_name(after.menu_app) + " opened with " +
                        std::to_string(after.menu_rows) + (after.menu_rows == 1 ? " entry" : " entries"));
    if (before.menu && !after.menu) lines.push_back("the quick-action menu closed");

    auto alive_in_after = [&](const WindowSnap& w) -> const WindowSnap* {
        // A zeroed weak reference means the old window is gone, even if a new one now sits at the
        // same address, so this test must come before the pointer comparison. Without it the new
        // window would pass for the old one, and neither the closing nor the opening would be
        // told.
        if (!w.view.get()) return nullptr;
        for (const WindowSnap& a : after.windows)
            if (a.raw == w.raw) return &a;
        return nullptr;
    };
    for (const WindowSnap& w : before.windows)
        if (!alive_in_after(w)) lines.push_back("window " + (w.title.empty() ? std::string("(untitled)") : json::quote(w.title)) + " closed");

    CGRect screen = uikit_control::screen_bounds();
    for (std::size_t i = 0; i < after.windows.size(); ++i) {
        const WindowSnap& a = after.windows[i];
        const WindowSnap* b = nullptr;
        std::size_t before_index = 0;
        for (std::size_t j = 0; j < before.windows.size(); ++j) {
            if (before.windows[j].raw == a.raw && before.windows[j].view.get()) {
                b = &before.windows[j];
                before_index = j;
            }
        }
        std::string name = window_words(i, a.title);
        if (!b) {
            std::string line = name + " opened at " + rect_words(a.frame);
            if (a.content_scale.width != 0 || a.content_scale.height != 0)
                line += ", showing its app at " + number_words(a.content_scale.width) + " x " +
                        number_words(a.content_scale.height);
            lines.push_back(line);
            continue;
        }
        if (b->title != a.title) lines.push_back(name + " is now titled " + json::quote(a.title));
        // The open flag is tested before the frame, so a minimise or restore that also changes the
        // frame gives one phrase, not two.
        if (b->open && !a.open) lines.push_back(name + " minimised to " + rect_words(a.frame));
        else if (!b->open && a.open) lines.push_back(name + " restored to " + rect_words(a.frame));
        else if (!same_rect(b->frame, a.frame)) {
            bool same_size = b->frame.size.width == a.frame.size.width && b->frame.size.height == a.frame.size.height;
            bool same_origin = b->frame.origin.x == a.frame.origin.x && b->frame.origin.y == a.frame.origin.y;
            // Full screen is tested first because such a window may also have kept its origin:
            // with screen bounds of (0, 0, 390, 844), a change from (0, 0, 195, 422) to the full
            // bounds would otherwise be told as resized.
            if (same_rect(a.frame, screen)) lines.push_back(name + " maximised to " + rect_words(a.frame));
            else if (same_size) lines.push_back(name + " moved to " + rect_words(a.frame));
            else if (same_origin) lines.push_back(name + " resized to " + rect_words(a.frame));
            else lines.push_back(name + " now at " + rect_words(a.frame));
        }
        if (a.open && (b->content_scale.width != a.content_scale.width || b->content_scale.height != a.content_scale.height))
            lines.push_back(name + " shows its app at " + number_words(a.content_scale.width) + " x " +
                            number_words(a.content_scale.height));
        if (b->aspect_lock != a.aspect_lock) lines.push_back(name + (a.aspect_lock ? " aspect lock on" : " aspect lock off"));
        // The last window in the list is taken as the front one. With A, B, C before and A, C, B
        // after, B has before_index 1, and 1 + 1 is not 3, so it came to the front. The same holds
        // for B when C closes and A, B remain. A lone window is left out.
        if (i + 1 == after.windows.size() && after.windows.size() > 1 && before_index + 1 != before.windows.size())
            lines.push_back(name + " came to the front");
    }

    if (before.rotation != after.rotation) lines.push_back("the overlay turned to " + std::to_string(after.rotation) + "°");
    if (!before.external_window && after.external_window) lines.push_back("the external-layer window appeared");
    if (!before.keyboard_window && after.keyboard_window) lines.push_back("the keyboard-layer window appeared");

    for (const auto& scene : after.scenes) {
        const springboard::SceneInfo* old = nullptr;
        for (const auto& candidate : before.scenes)
            if (candidate.identifier == scene.identifier) old = &candidate;
        std::string name = "the " + app_name(scene.bundle_identifier) + " scene";
        // A new scene gets one phrase saying where it started; the comparisons below need an old
        // scene, and each of them can add its own phrase.
        if (!old) {
            lines.push_back(name + " appeared" + (scene.foreground ? " in the foreground" : " in the background"));
            continue;
        }
        if (old->foreground != scene.foreground)
            lines.push_back(name + (scene.foreground ? " moved to the foreground" : " moved to the background"));
        if (!same_rect(old->frame, scene.frame)) lines.push_back(name + " is now " + rect_words(scene.frame));
        if (old->interface_orientation != scene.interface_orientation)
            lines.push_back(name + " turned to " + interface_orientation_name(scene.interface_orientation));
        if (old->layers != scene.layers) lines.push_back(name + " has layers " + layer_words(scene.layers));
    }
    // The loop above walks only the scenes that exist now, so the ones that went away need this
    // second pass.
    for (const auto& old : before.scenes) {
        bool still = false;
        for (const auto& scene : after.scenes) still = still || scene.identifier == old.identifier;
        if (!still) lines.push_back("the " + app_name(old.bundle_identifier) + " scene ended");
    }
    return lines;
}

void Narrator::begin_step(int number, const std::string& text) {
    m_out << "\nstep " << number << ": " << text << "\n";
}

void Narrator::before(std::string words) {
    m_words = std::move(words);
    m_before = take();
}

void Narrator::after() {
    std::vector<std::string> lines = changes(m_before, take());
    m_out << "  " << m_words << " → ";
    if (lines.empty()) {
        m_out << "no visible change\n";
        return;
    }
    for (std::size_t i = 0; i < lines.size(); ++i) m_out << (i ? "; " : "") << lines[i];
    m_out << "\n";
}

void Narrator::note(const std::string& text) { m_out << "  " << text << "\n"; }

void Narrator::final_state(const json::Value& state) {
    // Anything but an array of four gives the zero rectangle, so a window without a usable frame
    // still gets its line.
    auto rect_of = [](const json::Value* v) {
        if (!v || !v->is_array() || v->size() != 4) return CGRect{};
        return CGRect{{number_of(&(*v)[0]), number_of(&(*v)[1])}, {number_of(&(*v)[2]), number_of(&(*v)[3])}};
    };
    m_out << "\nfinal state at " << number_words(number_of(member(state, "clock"))) << " s after boot:\n";
    const json::Value* windows = member(state, "windows");
    std::size_t count = windows && windows->is_array() ? windows->size() : 0;
    if (count == 0) m_out << "  no floating windows\n";
    for (std::size_t i = 0; i < count; ++i) {
        const json::Value& w = (*windows)[i];
        const json::Value* open = member(w, "isOpen");
        // Only an explicit false prints as minimised; a missing isOpen reads as open, the same
        // default that take() uses.
        m_out << "  " << window_words(i, text_of(member(w, "title")))
              << (open && open->is_boolean() && !open->get<bool>() ? " minimised at " : " open at ")
              << rect_words(rect_of(member(w, "frame")));
        if (const json::Value* content = member(w, "contentView"); content && content->is_object()) {
            // Elements 0 and 3 are the x and y scale, matching the a and d that take() reads. A
            // contentView object must carry both transform and subviews, since they are looked up
            // directly and not through member().
            const json::Value& t = content->at("transform");
            std::size_t hosts = content->at("subviews").size();
            m_out << ", content scaled " << number_words(number_of(&t[0])) << " x " << number_words(number_of(&t[3]))
                  << ", " << hosts << (hosts == 1 ? " host view" : " host views");
        }
        m_out << "\n";
    }
    const json::Value* switcher = member(state, "switcher");
    bool visible = switcher && flag_of(member(*switcher, "visible"));
    m_out << "  switcher " << (visible ? "open" : "closed") << ", overlay turned "
          << number_of(member(state, "rotationAngle")) << "°\n";
    if (const json::Value* scenes = member(state, "scenes"); scenes && scenes->is_array() && scenes->size()) {
        std::string list;
        for (const json::Value& scene : *scenes)
            list += (list.empty() ? "" : ", ") + app_name(text_of(member(scene, "bundleIdentifier"))) +
                    (flag_of(member(scene, "foreground")) ? " in the foreground" : " in the background");
        m_out << "  scenes: " << list << "\n";
    }
    if (const json::Value* live = member(state, "live"); live && live->is_object()) {
        std::string counts;
        for (const auto& [name, value] : live->items()) {
            if (number_of(&value) == 0) continue;
            // rfind(prefix, 0) can match only at position 0, so this keeps names that begin with
            // FW or _UI; UIView, for example, is dropped.
            if (name.rfind("FW", 0) != 0 && name.rfind("_UI", 0) != 0) continue;
            counts += (counts.empty() ? "" : ", ") + name + " " + json::format_number(number_of(&value));
        }
        m_out << "  live: " << (counts.empty() ? "no product or hosting objects" : counts) << "\n";
    }
}

}  // namespace sim::runner
