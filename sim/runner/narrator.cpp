#include "runner/narrator.h"

#include <cmath>
#include <cstdio>

#include "UIKit/uikit_control.h"
#include "json/json_writer.h"
#include "state/inspector.h"

namespace sim::runner {
namespace {

using scenario::Verb;

const char* orientation_name(long orientation) {
    switch (orientation) {
    case 1: return "portrait";
    case 2: return "upside down";
    case 3: return "landscape left";
    case 4: return "landscape right";
    case 5: return "face up";
    case 6: return "face down";
    default: return "unknown";
    }
}

std::string point_words(CGPoint p) { return "(" + number_words(p.x) + ", " + number_words(p.y) + ")"; }

std::string layer_words(const std::vector<springboard::LayerKind>& kinds) {
    if (kinds.empty()) return "none";
    std::string text;
    for (auto kind : kinds) {
        if (!text.empty()) text += ", ";
        text += kind == springboard::LayerKind::app ? "app" : kind == springboard::LayerKind::external ? "external" : "keyboard";
    }
    return text;
}

bool same_rect(CGRect a, CGRect b) {
    return a.origin.x == b.origin.x && a.origin.y == b.origin.y && a.size.width == b.size.width &&
           a.size.height == b.size.height;
}

std::string window_words(std::size_t index, const std::string& title) {
    std::string words = "window " + std::to_string(index);
    if (!title.empty()) words += " " + json::quote(title);
    return words;
}

}  // namespace

std::string number_words(double value) {
    if (!std::isfinite(value)) return json::format_number(value);
    double rounded = std::round(value * 100) / 100;
    if (rounded == 0) rounded = 0;  // no "-0"
    char buffer[48];
    std::snprintf(buffer, sizeof buffer, "%.2f", rounded);
    std::string text = buffer;
    while (text.back() == '0') text.pop_back();
    if (text.back() == '.') text.pop_back();
    return text;
}

std::string rect_words(CGRect r) {
    return "(" + number_words(r.origin.x) + ", " + number_words(r.origin.y) + ", " + number_words(r.size.width) + ", " +
           number_words(r.size.height) + ")";
}

std::string app_name(const std::string& bundle_identifier) {
    for (const auto& app : springboard::apps())
        if (app.bundle_identifier == bundle_identifier) return app.display_name;
    return bundle_identifier;
}

std::string Narrator::describe(const scenario::Command& c) {
    auto window = [&] {
        std::vector<UIView*> windows = inspect::floating_windows();
        std::string title;
        if (c.window >= 0 && static_cast<std::size_t>(c.window) < windows.size()) {
            id label = inspect::object(windows[static_cast<std::size_t>(c.window)], "titleLabel");
            title = uikit_control::view_info(static_cast<UIView*>(label)).text.value_or("");
        }
        return window_words(static_cast<std::size_t>(c.window), title);
    };
    auto part = [&] {
        switch (c.part) {
        case scenario::WindowPart::close: return "close";
        case scenario::WindowPart::min: return "minimise";
        case scenario::WindowPart::max: return "maximise";
        }
        return "close";
    };
    switch (c.verb) {
    case Verb::boot: return "boot";
    case Verb::wait: return "wait " + number_words(c.seconds) + " s";
    case Verb::touch_down: return "finger down at " + point_words(c.point);
    case Verb::touch_move: return "finger moves to " + point_words(c.point);
    case Verb::touch_up: return "finger lifts";
    case Verb::tap: return "tap at " + point_words(c.point);
    case Verb::doubletap: return "double tap at " + point_words(c.point);
    case Verb::longpress: return "long press at " + point_words(c.point) + " for " + number_words(c.seconds) + " s";
    case Verb::drag: return "drag from " + point_words(c.point) + " to " + point_words(c.to);
    case Verb::switcher: return "open the app switcher";
    case Verb::home: return "go home";
    case Verb::longpress_card: return "long press on the " + app_name(c.name) + " card";
    case Verb::quickaction:
        return "quick action " + json::quote(c.title) + " on the " + app_name(c.name) + " icon";
    case Verb::button: return std::string("tap on the ") + part() + " button of " + window();
    case Verb::title_tap: return "tap on the title bar of " + window();
    case Verb::title_drag: return "drag " + window() + " by its title bar by " + point_words(c.to);
    case Verb::stretch_drag: return "stretch " + window() + " by " + point_words(c.to);
    case Verb::stretch_doubletap: return "double tap on the stretch handle of " + window();
    case Verb::orientation:
        return "turn the device to " + std::string(orientation_name(c.orientation)) + " (" + std::to_string(c.orientation) + ")";
    case Verb::statusbar:
        return "the status bar turns to " + std::string(orientation_name(c.orientation)) + " (" +
               std::to_string(c.orientation) + ")";
    case Verb::layers: return "the system sets the layers of " + app_name(c.name) + " to " + layer_words(c.layers);
    case Verb::scene: {
        std::string words = "the system changes the scene of " + app_name(c.name) + ":";
        if (c.frame) words += " frame " + rect_words(*c.frame);
        if (c.scene_orientation) words += std::string(" orientation ") + orientation_name(*c.scene_orientation);
        return words;
    }
    case Verb::launch: return std::string(c.suspended ? "launch " : "open ") + app_name(c.name) + (c.suspended ? " in the background" : "");
    case Verb::terminate: return "quit " + app_name(c.name);
    default: return c.source;
    }
}

Narrator::Snapshot Narrator::take() {
    Snapshot s;
    s.overlay = inspect::overlay_window() != nullptr;
    for (UIView* view : inspect::floating_windows()) {
        WindowSnap w;
        w.view = view;
        w.raw = view;
        id label = inspect::object(view, "titleLabel");
        w.title = uikit_control::view_info(static_cast<UIView*>(label)).text.value_or("");
        w.frame = uikit_control::view_info(view).frame;
        w.open = inspect::get<bool>(view, "isOpen").value_or(true);
        w.aspect_lock = inspect::get<bool>(view, "isAspectLock").value_or(true);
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

std::vector<std::string> Narrator::changes(const Snapshot& before, const Snapshot& after) {
    std::vector<std::string> lines;
    if (!before.overlay && after.overlay) lines.push_back("the overlay window is shown");
    for (const auto& app : after.apps) {
        for (const auto& old : before.apps) {
            if (old.bundle_identifier != app.bundle_identifier || old.running == app.running) continue;
            lines.push_back(app.display_name + (app.running ? " started" : " ended"));
        }
    }
    if (!before.switcher && after.switcher)
        lines.push_back("the switcher opened with " + std::to_string(after.cards) + (after.cards == 1 ? " card" : " cards"));
    if (before.switcher && !after.switcher) lines.push_back("the switcher closed");
    if (after.menu && (!before.menu || before.menu_app != after.menu_app))
        lines.push_back("the quick-action menu of " + app_name(after.menu_app) + " opened with " +
                        std::to_string(after.menu_rows) + (after.menu_rows == 1 ? " entry" : " entries"));
    if (before.menu && !after.menu) lines.push_back("the quick-action menu closed");

    auto alive_in_after = [&](const WindowSnap& w) -> const WindowSnap* {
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
        if (b->open && !a.open) lines.push_back(name + " minimised to " + rect_words(a.frame));
        else if (!b->open && a.open) lines.push_back(name + " restored to " + rect_words(a.frame));
        else if (!same_rect(b->frame, a.frame)) {
            bool same_size = b->frame.size.width == a.frame.size.width && b->frame.size.height == a.frame.size.height;
            bool same_origin = b->frame.origin.x == a.frame.origin.x && b->frame.origin.y == a.frame.origin.y;
            if (same_rect(a.frame, screen)) lines.push_back(name + " maximised to " + rect_words(a.frame));
            else if (same_size) lines.push_back(name + " moved to " + rect_words(a.frame));
            else if (same_origin) lines.push_back(name + " resized to " + rect_words(a.frame));
            else lines.push_back(name + " now at " + rect_words(a.frame));
        }
        if (a.open && (b->content_scale.width != a.content_scale.width || b->content_scale.height != a.content_scale.height))
            lines.push_back(name + " shows its app at " + number_words(a.content_scale.width) + " x " +
                            number_words(a.content_scale.height));
        if (b->aspect_lock != a.aspect_lock) lines.push_back(name + (a.aspect_lock ? " aspect lock on" : " aspect lock off"));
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
        if (!old) {
            lines.push_back(name + " appeared" + (scene.foreground ? " in the foreground" : " in the background"));
            continue;
        }
        if (old->foreground != scene.foreground)
            lines.push_back(name + (scene.foreground ? " moved to the foreground" : " moved to the background"));
        if (!same_rect(old->frame, scene.frame)) lines.push_back(name + " is now " + rect_words(scene.frame));
        if (old->interface_orientation != scene.interface_orientation)
            lines.push_back(name + " turned to " + orientation_name(scene.interface_orientation));
        if (old->layers != scene.layers) lines.push_back(name + " has layers " + layer_words(scene.layers));
    }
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

void Narrator::before(const scenario::Command& command) {
    m_words = describe(command);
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
    auto rect_of = [](const json::Value& v) {
        const auto& items = v.items();
        if (items.size() != 4) return CGRect{};
        return CGRect{{items[0].as_number(), items[1].as_number()}, {items[2].as_number(), items[3].as_number()}};
    };
    m_out << "\nfinal state at " << number_words(state.find("clock") ? state.find("clock")->as_number() : 0)
          << " s after boot:\n";
    const json::Value* windows = state.find("windows");
    std::size_t count = windows ? windows->size() : 0;
    if (count == 0) m_out << "  no floating windows\n";
    for (std::size_t i = 0; i < count; ++i) {
        const json::Value& w = windows->items()[i];
        const json::Value* title = w.find("title");
        const json::Value* open = w.find("isOpen");
        m_out << "  " << window_words(i, title && title->is_string() ? title->as_string() : "")
              << (open && open->is_bool() && !open->as_bool() ? " minimised at " : " open at ")
              << rect_words(rect_of(*w.find("frame")));
        if (const json::Value* content = w.find("contentView"); content && content->is_object()) {
            const auto& t = content->find("transform")->items();
            std::size_t hosts = content->find("subviews")->size();
            m_out << ", content scaled " << number_words(t[0].as_number()) << " x " << number_words(t[3].as_number())
                  << ", " << hosts << (hosts == 1 ? " host view" : " host views");
        }
        m_out << "\n";
    }
    const json::Value* switcher = state.find("switcher");
    bool visible = switcher && switcher->find("visible") && switcher->find("visible")->as_bool();
    m_out << "  switcher " << (visible ? "open" : "closed") << ", overlay turned "
          << (state.find("rotationAngle") ? state.find("rotationAngle")->as_number() : 0) << "°\n";
    if (const json::Value* scenes = state.find("scenes"); scenes && scenes->size()) {
        std::string list;
        for (const json::Value& scene : scenes->items()) {
            const json::Value* bundle = scene.find("bundleIdentifier");
            const json::Value* foreground = scene.find("foreground");
            list += (list.empty() ? "" : ", ") + app_name(bundle ? bundle->as_string() : "") +
                    (foreground && foreground->as_bool() ? " in the foreground" : " in the background");
        }
        m_out << "  scenes: " << list << "\n";
    }
    if (const json::Value* live = state.find("live")) {
        std::string counts;
        for (const auto& [name, value] : live->members()) {
            if (value.as_number() == 0) continue;
            if (name.rfind("FW", 0) != 0 && name.rfind("_UI", 0) != 0) continue;
            counts += (counts.empty() ? "" : ", ") + name + " " + json::format_number(value.as_number());
        }
        m_out << "  live: " << (counts.empty() ? "no product or hosting objects" : counts) << "\n";
    }
}

}  // namespace sim::runner
