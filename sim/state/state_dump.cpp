/*
 * Turns the running device into one JSON object. build_state() goes section by section: it reads
 * live views through the inspector and uikit_control, takes apps, scenes, switcher and logs from
 * springboard, and takes the boot facts from its caller. Small helpers give each kind of thing one
 * shape, and window_value() combines most of them for a floating window. An absent object becomes
 * null or an empty list instead of a missing key, so the top-level keys are the same in every
 * state. Nothing is cached here, so each call reads everything afresh.
 */
#include "state/state_dump.h"

#include <algorithm>

#include "Foundation/NSString.h"
#include "UIKit/uikit_control.h"
#include "dispatch/dispatch_control.h"
#include "objc/runtime_control.h"
#include "springboard/device_readout.h"
#include "state/inspector.h"

using namespace objc::literals;

namespace sim::state {
namespace {

using json::Value;

// Classes whose live counts the state always shows (0 when none is alive), so that
// an expectation can name them before the first one exists.
const char* const s_counted_classes[] = {
    "FWWindowView",
    "FWPassthroughWindow",
    "FWPassthroughView",
    "_UISceneLayerHostContainerView",
    "_UIContextLayerHostView",
    "_UIExternalSceneLayerHostView",
    "_UIKeyboardLayerHostView",
    "UIView",
    "UIWindow",
    "UILabel",
    "UIButton",
    "UIPanGestureRecognizer",
    "UITapGestureRecognizer",
    "UILongPressGestureRecognizer",
    "NSLayoutConstraint",
    "SBAppSwitcherPageView",
    "FBScene",
    "FBSceneLayer",
};

Value colour_value(const std::optional<uikit_control::Rgba>& colour) {
    if (!colour) return Value();
    return Value::array({colour->red, colour->green, colour->blue, colour->alpha});
}

const char* layer_kind_name(springboard::LayerKind kind) {
    switch (kind) {
    case springboard::LayerKind::app: return "app";
    case springboard::LayerKind::external: return "external";
    case springboard::LayerKind::keyboard: return "keyboard";
    }
    // Reached only when the kind matches none of the cases above; such a layer reads as "app", and
    // the function never returns null.
    return "app";
}

// A view that hosts no layer still gets its entry, with "layer" and "sceneIdentifier" null. Lists
// built from this therefore keep one entry per subview, in subview order, and a position in the
// list is the position in the view.
Value host_view_value(UIView* view) {
    uikit_control::ViewInfo info = uikit_control::view_info(view);
    Value host = Value::object();
    host["class"] = info.class_name;
    host["frame"] = rect_value(info.frame);
    auto hosted = springboard::hosted_layer(view);
    host["layer"] = hosted ? Value(layer_kind_name(hosted->kind)) : Value();
    host["clipsToBounds"] = info.clips_to_bounds;
    host["sceneIdentifier"] = hosted ? Value(hosted->scene_identifier) : Value();
    host["hidden"] = info.hidden;
    return host;
}

Value subviews_value(const std::vector<UIView*>& views) {
    Value list = Value::array();
    for (UIView* view : views) list.push_back(host_view_value(view));
    return list;
}

// The inspector returns nil when no visible window holds a host view of the wanted kind; that
// becomes null here, so the caller can store the result without testing it.
Value layer_window_value(UIWindow* window) {
    if (!window) return Value();
    uikit_control::ViewInfo info = uikit_control::view_info(window);
    Value value = Value::object();
    value["level"] = info.window_level;
    value["frame"] = rect_value(info.frame);
    value["subviews"] = subviews_value(info.subviews);
    return value;
}

// Without with_border the two border keys are left out entirely, not set to null. window_value()
// asks for them only for sizeChanger, so a reader should expect them on that button alone.
Value button_value(id button, bool with_border) {
    if (!button) return Value();
    uikit_control::ViewInfo info = uikit_control::view_info(static_cast<UIView*>(button));
    Value value = Value::object();
    value["frame"] = rect_value(info.frame);
    value["backgroundColor"] = colour_value(info.background_color);
    if (with_border) {
        value["borderWidth"] = info.border_width;
        value["borderColor"] = colour_value(info.border_color);
    }
    value["cornerRadius"] = info.corner_radius;
    value["autoresizingMask"] = info.autoresizing_mask;
    value["class"] = info.class_name;
    return value;
}

// Null means the receiver has no such getter or one of another type, since get() compares
// encodings first. A getter that really returns an empty rectangle gives [0, 0, 0, 0], so the two
// cases stay apart.
Value optional_rect(id receiver, const char* selector) {
    auto rect = inspect::get<CGRect>(receiver, selector);
    return rect ? rect_value(*rect) : Value();
}

Value optional_point(id receiver, const char* selector) {
    auto point = inspect::get<CGPoint>(receiver, selector);
    return point ? point_value(*point) : Value();
}

// The condition tests whether there was an answer, not what it was: a getter returning false gives
// false, and only a missing or differently typed getter gives null.
Value optional_bool(id receiver, const char* selector) {
    auto flag = inspect::get<bool>(receiver, selector);
    return flag ? Value(*flag) : Value();
}

// Geometry and looks come from view_info, while the window's own properties are asked for by
// selector with a checked encoding. A property the class no longer answers makes just its own key
// null and leaves the rest of the entry intact.
Value window_value(UIView* window) {
    uikit_control::ViewInfo info = uikit_control::view_info(window);
    id title_label = inspect::object(window, "titleLabel");
    // The title label may be nil at this point. Both later uses of `label`, for "title" and for
    // "titleLabel", test title_label first, and new uses need the same test.
    uikit_control::ViewInfo label = uikit_control::view_info(static_cast<UIView*>(title_label));

    Value w = Value::object();
    auto bundle = inspect::text(window, "bundleIdentifier");
    w["bundleIdentifier"] = bundle ? Value(*bundle) : Value();
    // "title" repeats the label's text at the top of the entry; it is null both when there is no
    // label and when the label has no text.
    w["title"] = title_label && label.text ? Value(*label.text) : Value();
    w["frame"] = rect_value(info.frame);
    w["transform"] = transform_value(info.transform);
    w["isOpen"] = optional_bool(window, "isOpen");
    w["isAspectLock"] = optional_bool(window, "isAspectLock");
    w["borderWidth"] = info.border_width;
    w["offset"] = optional_point(window, "offset");
    w["prevPos"] = optional_point(window, "prevPos");
    w["oldFrame"] = optional_rect(window, "oldFrame");
    w["prevFrame"] = optional_rect(window, "prevFrame");
    w["saveTitleLabelFrame"] = optional_rect(window, "saveTitleLabelFrame");
    w["saveMinButtonFrame"] = optional_rect(window, "saveMinButtonFrame");

    id main_view = inspect::object(window, "mainView");
    if (main_view) {
        Value main = Value::object();
        main["frame"] = rect_value(uikit_control::view_info(static_cast<UIView*>(main_view)).frame);
        w["mainView"] = std::move(main);
    } else {
        w["mainView"] = Value();
    }

    id content_view = inspect::object(window, "contentView");
    if (content_view) {
        auto* content = static_cast<UIView*>(content_view);
        uikit_control::ViewInfo content_info = uikit_control::view_info(content);
        Value c = Value::object();
        c["class"] = content_info.class_name;
        c["frame"] = rect_value(content_info.frame);
        c["transform"] = transform_value(content_info.transform);
        c["subviews"] = subviews_value(content_info.subviews);
        // The final test of main_view matters when both pointers are nil: a content view without a
        // superview, in a window without a main view, would otherwise compare equal and read as
        // being in the window.
        c["inWindow"] = content_info.superview == static_cast<UIView*>(main_view) && main_view;
        c["invalidated"] = springboard::container_invalidated(content);
        w["contentView"] = std::move(c);
    } else {
        w["contentView"] = Value();
    }

    id title_bar = inspect::object(window, "titleBar");
    if (title_bar) {
        uikit_control::ViewInfo bar = uikit_control::view_info(static_cast<UIView*>(title_bar));
        Value t = Value::object();
        t["frame"] = rect_value(bar.frame);
        t["backgroundColor"] = colour_value(bar.background_color);
        w["titleBar"] = std::move(t);
    } else {
        w["titleBar"] = Value();
    }

    if (title_label) {
        Value l = Value::object();
        l["frame"] = rect_value(label.frame);
        l["text"] = label.text ? Value(*label.text) : Value();
        l["textColor"] = colour_value(label.text_color);
        l["fontSize"] = label.font_size;
        l["fontWeight"] = label.font_weight;
        w["titleLabel"] = std::move(l);
    } else {
        w["titleLabel"] = Value();
    }

    w["closeButton"] = button_value(inspect::object(window, "closeButton"), false);
    w["minButton"] = button_value(inspect::object(window, "minButton"), false);
    w["maxButton"] = button_value(inspect::object(window, "maxButton"), false);
    w["sizeChanger"] = button_value(inspect::object(window, "sizeChanger"), true);

    uikit_control::Presentation shown = uikit_control::presentation(window);
    w["presentationFrame"] = rect_value(shown.frame);
    // A window without a superview has nothing to convert from, so its own frame is reported as
    // the screen frame.
    CGRect screen_rect = info.frame;
    if (UIView* superview = info.superview) {
        CGPoint origin = uikit_control::convert_to_screen(superview, info.frame.origin);
        CGPoint corner = uikit_control::convert_to_screen(
            superview, CGPoint{info.frame.origin.x + info.frame.size.width, info.frame.origin.y + info.frame.size.height});
        // Conversion through a rotated overlay can swap which corner is leftmost or topmost, so
        // the rectangle is rebuilt from the smaller coordinates and the absolute differences. A
        // 100 by 200 window whose corners land at (300, 20) and (100, 120) gives [100, 20, 200,
        // 100]: width and height trade places and neither goes negative.
        screen_rect = CGRect{{std::min(origin.x, corner.x), std::min(origin.y, corner.y)},
                             {std::abs(corner.x - origin.x), std::abs(corner.y - origin.y)}};
    }
    w["screenFrame"] = rect_value(screen_rect);
    return w;
}

Value overlay_value(UIWindow* overlay) {
    if (!overlay) return Value();
    uikit_control::ViewInfo info = uikit_control::view_info(overlay);
    Value o = Value::object();
    o["level"] = info.window_level;
    o["frame"] = rect_value(info.frame);
    o["transform"] = transform_value(info.transform);
    o["class"] = info.class_name;
    // Every subview's class, so that whatever else the overlay comes to hold shows.
    Value subviews = Value::array();
    // Only the class names are listed, in subview order; the floating windows among them are
    // described in full under "windows".
    for (UIView* view : info.subviews) subviews.push_back(uikit_control::view_info(view).class_name);
    o["subviews"] = std::move(subviews);
    return o;
}

// The windowed-id registry answers only `isWindowed:`, so it is probed with every
// identifier the device knows of: each app's bundle identifier, each scene's
// identifier and each floating window's bundle identifier, in that order.
Value windowed_ids() {
    Value ids = Value::array();
    Class cls = objc_getClass("FWPassthroughWindow");
    id receiver = reinterpret_cast<id>(cls);
    SEL query = "isWindowed:"_sel;
    // The receiver is the class itself, so this checks for a class method. Without the class, or
    // with a method of another signature, the list is empty and nothing is sent.
    if (!cls || !inspect::answers(receiver, query, objc::method_encoding<bool, id>())) return ids;
    std::vector<std::string> candidates;
    for (const auto& app : springboard::apps()) candidates.push_back(app.bundle_identifier);
    for (const auto& scene : springboard::scenes()) candidates.push_back(scene.identifier);
    for (UIView* window : inspect::floating_windows())
        if (auto bundle = inspect::text(window, "bundleIdentifier")) candidates.push_back(*bundle);
    std::vector<std::string> seen;
    for (const std::string& candidate : candidates) {
        // The same identifier can come from several sources, and each is asked about once, at its
        // first position. Candidates a, b, a, c lead to three queries, and if a and c are windowed
        // the result is [a, c].
        if (std::find(seen.begin(), seen.end(), candidate) != seen.end()) continue;
        seen.push_back(candidate);
        // The Ref holds the string for the length of the query. A candidate that cannot be made
        // into a string is skipped and does not appear in the result.
        Ref<NSString> text = ns::string(candidate);
        if (text && objc::send<bool>(receiver, query, text.get())) ids.push_back(candidate);
    }
    return ids;
}

Value live_counts() {
    Value live = Value::object();
    // The fixed names go in first, so the contains() test below leaves their entries alone and
    // adds only further classes. rfind with position 0 is a prefix test: "FW" has to start the
    // name, not merely occur in it.
    for (const char* name : s_counted_classes) live[name] = objc::live_instance_count(name);
    // Any other class of the product that has instances alive.
    for (const auto& [name, count] : objc::live_instances())
        if (name.rfind("FW", 0) == 0 && !live.contains(name)) live[name] = count;
    return live;
}

}  // namespace

Value rect_value(CGRect rect) {
    return Value::array({rect.origin.x, rect.origin.y, rect.size.width, rect.size.height});
}

Value point_value(CGPoint point) { return Value::array({point.x, point.y}); }

Value transform_value(const CGAffineTransform& t) { return Value::array({t.a, t.b, t.c, t.d, t.tx, t.ty}); }

// Sections are independent and could be built in another order, except that the counts read for
// the switcher are used again further down.
Value build_state(const BootFacts& facts) {
    Value state = Value::object();
    state["os"] = Value::array({facts.os.major, facts.os.minor, facts.os.patch});
    // Only idiom 1 reads as "pad"; any other value, including the default 0, reads as "phone".
    state["idiom"] = facts.idiom == 1 ? "pad" : "phone";
    state["screen"] = rect_value(uikit_control::screen_bounds());
    // Nanoseconds to seconds. Subtracting before the cast to double keeps the precision of a large
    // clock value: a difference of 2,500,000,000 gives 2.5.
    state["clock"] = static_cast<double>(dispatch_control::now() - facts.boot_time) / 1e9;
    state["rotationAngle"] = inspect::rotation_angle_degrees();
    // Whether what was started has run its course: no animation running and no
    // one-shot work waiting on the main queue (repeating timers do not count).
    state["animations"] = uikit_control::running_animation_count();
    state["idle"] = uikit_control::running_animation_count() == 0 && !dispatch_control::next_one_shot_due();
    state["windowedIds"] = windowed_ids();

    Value switcher = Value::object();
    switcher["visible"] = springboard::switcher_visible();
    Value cards = Value::array();
    for (const auto& card : springboard::switcher_cards()) {
        Value c = Value::object();
        c["bundleIdentifier"] = card.bundle_identifier;
        c["frame"] = rect_value(card.screen_rect);
        cards.push_back(std::move(c));
    }
    switcher["cards"] = std::move(cards);
    // Read once and shared by "dismissals", "keepAliveCount" and "invalidationCount", so the three
    // come from the same moment.
    const springboard::LogCounts counts = springboard::log_counts();
    switcher["dismissals"] = counts.dismissals;
    state["switcher"] = std::move(switcher);

    UIWindow* overlay = inspect::overlay_window();
    state["overlay"] = overlay_value(overlay);
    Value windows = Value::array();
    // floating_windows() looks the overlay up itself, so without one "overlay" is null and this
    // list is empty. The order is that of the overlay's subviews, backmost first.
    for (UIView* window : inspect::floating_windows()) windows.push_back(window_value(window));
    state["windows"] = std::move(windows);
    state["externalLayerWindow"] = layer_window_value(inspect::external_layer_window());
    state["keyboardLayerWindow"] = layer_window_value(inspect::keyboard_layer_window());

    Value scenes = Value::array();
    for (const auto& scene : springboard::scenes()) {
        Value s = Value::object();
        s["identifier"] = scene.identifier;
        s["bundleIdentifier"] = scene.bundle_identifier;
        s["frame"] = rect_value(scene.frame);
        s["interfaceOrientation"] = scene.interface_orientation;
        s["foreground"] = scene.foreground;
        Value layers = Value::array();
        // These are the same names that a host view reports under "layer", so a scene's layers can
        // be matched with the views showing them.
        for (auto kind : scene.layers) layers.push_back(layer_kind_name(kind));
        s["layers"] = std::move(layers);
        s["updateCount"] = scene.update_count;
        scenes.push_back(std::move(s));
    }
    state["scenes"] = std::move(scenes);

    Value apps = Value::array();
    for (const auto& app : springboard::apps()) {
        Value a = Value::object();
        a["bundleIdentifier"] = app.bundle_identifier;
        a["displayName"] = app.display_name;
        a["running"] = app.running;
        a["hasRun"] = app.has_run;
        apps.push_back(std::move(a));
    }
    state["apps"] = std::move(apps);

    Value keep_alive = Value::array();
    for (const auto& call : springboard::keep_alive_log()) {
        Value k = Value::object();
        k["sceneID"] = call.scene_identifier;
        k["foreground"] = call.foreground;
        keep_alive.push_back(std::move(k));
    }
    state["keepAlive"] = std::move(keep_alive);
    // Taken from the counts read earlier, not from the length of the list above.
    state["keepAliveCount"] = counts.keep_alive;

    Value menu = Value::object();
    menu["visible"] = springboard::quick_action_menu_visible();
    // The identifier and the rows are written whether or not the menu is showing, so "visible" is
    // the key that tells if it is on screen.
    menu["bundleIdentifier"] = springboard::quick_action_menu_bundle_identifier();
    Value rows = Value::array();
    for (const auto& row : springboard::quick_action_rows()) {
        Value r = Value::object();
        r["title"] = row.title;
        r["type"] = row.type;
        rows.push_back(std::move(r));
    }
    menu["rows"] = std::move(rows);
    state["quickActionMenu"] = std::move(menu);

    Value invalidations = Value::array();
    // Only the scene identifier of each record is kept, in log order, and a scene invalidated
    // twice in the log appears twice.
    for (const auto& record : springboard::invalidate_log()) invalidations.push_back(record.scene_identifier);
    state["invalidations"] = std::move(invalidations);
    state["invalidationCount"] = counts.invalidations;

    Value libraries = Value::array();
    for (const std::string& path : facts.loaded_libraries) libraries.push_back(path);
    state["loadedLibraries"] = std::move(libraries);
    state["safeMode"] = facts.safe_mode;
    // Constant in every state built here, along with the null "crash" below: the two keys are
    // present, but no reading stands behind them.
    state["crashed"] = false;
    state["crash"] = Value();

    state["live"] = live_counts();
    return state;
}

}  // namespace sim::state
