/*
 * Turns the views now on screen into one JSON value by walking them recursively. view_tree numbers
 * the floating windows first and hands that map to node for each visible window; node describes
 * one view, asks corners for its place on the screen and calls itself for the subviews. No state
 * is kept, so each call reads the views afresh.
 */
#include "serve/view_tree.h"

#include <map>

#include "UIKit/uikit_control.h"
#include "state/inspector.h"
#include "state/state_dump.h"

namespace sim::serve {

namespace {

// Deeper trees are cut here; the page would not show them usefully anyway.
constexpr int deepest = 64;

// Goes round the bounds from the origin: a 10 by 20 view at (0, 0) gives (0,0), (10,0), (10,20),
// (0,20). Each corner is converted by itself, since a turned view's outline is no upright
// rectangle.
json::Value corners(UIView* view, CGRect bounds) {
    json::Value out = json::Value::array();
    const double xs[] = {bounds.origin.x, bounds.origin.x + bounds.size.width};
    const double ys[] = {bounds.origin.y, bounds.origin.y + bounds.size.height};
    for (CGPoint corner : {CGPoint{xs[0], ys[0]}, CGPoint{xs[1], ys[0]}, CGPoint{xs[1], ys[1]}, CGPoint{xs[0], ys[1]}})
        out.push_back(state::point_value(uikit_control::convert_to_screen(view, corner)));
    return out;
}

json::Value node(UIView* view, const std::map<UIView*, std::size_t>& floating, int depth) {
    const uikit_control::ViewInfo info = uikit_control::view_info(view);
    json::Value out = json::Value::object();
    out["class"] = info.class_name;
    out["frame"] = state::rect_value(info.frame);
    out["corners"] = corners(view, info.bounds);
    out["hidden"] = info.hidden;
    if (info.is_window) out["level"] = info.window_level;
    if (auto it = floating.find(view); it != floating.end()) out["floatingWindow"] = it->second;
    if (info.text) out["text"] = *info.text;
    if (info.title) out["title"] = *info.title;
    json::Value children = json::Value::array();
    // A window is depth 0, so a view at depth 64 is still written, but with an empty children
    // array.
    if (depth < deepest)
        for (UIView* child : info.subviews) children.push_back(node(child, floating, depth + 1));
    out["children"] = std::move(children);
    return out;
}

}  // namespace

json::Value view_tree() {
    std::map<UIView*, std::size_t> floating;
    std::size_t n = 0;
    for (UIView* window : inspect::floating_windows()) floating[window] = n++;
    json::Value windows = json::Value::array();
    for (UIWindow* window : uikit_control::visible_windows()) windows.push_back(node(window, floating, 0));
    json::Value out = json::Value::object();
    out["windows"] = std::move(windows);
    return out;
}

}  // namespace sim::serve
