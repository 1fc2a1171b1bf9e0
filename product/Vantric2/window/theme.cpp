// Theme resolution. Values are found by walking key paths from the root: element,
// then group ("Color" or "Frame") where there is one, then key. A missing value
// reads as 0.0 or false; there is no fallback per key to the default theme file.

#include "window/theme.h"

#include <initializer_list>

#include "Foundation/Foundation.h"
#include "dispatch/dispatch.h"
#include "objc/message.h"

using namespace objc::literals;

namespace window {

namespace {

// Kept for the life of the process: never destroyed, so exit order cannot matter.
ThemeValues& g_theme = *new ThemeValues;
dispatch_once_t g_theme_once = 0;

id read_dictionary(const char* path) {
    return objc::send<id>(objc_getClass("NSDictionary"), "dictionaryWithContentsOfFile:"_sel, ns::string(path));
}

bool is_dictionary(id value) { return objc::send<BOOL>(value, "isKindOfClass:"_sel, objc_getClass("NSDictionary")); }

// The value under `keys` (null-terminated path), or nil. A step that meets
// something other than a dictionary finds nothing: a file with a text where a group
// belongs must not be messaged as if it were a dictionary.
id lookup(id root, std::initializer_list<const char*> keys) {
    id value = root;
    for (const char* key : keys) {
        if (!is_dictionary(value)) return nil;
        value = objc::send<id>(value, "objectForKey:"_sel, ns::string(key));
    }
    return value;
}

// Numbers and Booleans go through the platform's conversions; a value that has
// none reads as missing.
double number(id root, std::initializer_list<const char*> keys) {
    id value = lookup(root, keys);
    if (!objc::send<BOOL>(value, "respondsToSelector:"_sel, "doubleValue"_sel)) return 0.0;
    return objc::send<double>(value, "doubleValue"_sel);
}

bool boolean(id root, std::initializer_list<const char*> keys) {
    id value = lookup(root, keys);
    if (!objc::send<BOOL>(value, "respondsToSelector:"_sel, "boolValue"_sel)) return false;
    return objc::send<BOOL>(value, "boolValue"_sel);
}

// Components are used as given: no division by 255, no clamping.
Ref<> color(id root, const char* element) {
    return objc::send<id>(objc_getClass("UIColor"), "colorWithRed:green:blue:alpha:"_sel,
                          number(root, {element, "Color", "Red"}), number(root, {element, "Color", "Green"}),
                          number(root, {element, "Color", "Blue"}), number(root, {element, "Color", "Alpha"}));
}

CGRect frame(id root, const char* element) {
    return CGRectMake(number(root, {element, "Frame", "X"}), number(root, {element, "Frame", "Y"}),
                      number(root, {element, "Frame", "Width"}), number(root, {element, "Frame", "Height"}));
}

UIViewAutoresizing anchor_mask(id root, const char* element) {
    return boolean(root, {element, "RightAnchor"}) ? right_edge_mask : left_edge_mask;
}

void resolve(ThemeValues& t) {
    AutoreleasePool pool;
    id root = read_dictionary(theme_file_path);
    if (!root) root = read_dictionary(default_theme_file_path);

    t.close_button.color = color(root, "CloseButton");
    t.min_button.color = color(root, "MinButton");
    t.max_button.color = color(root, "MaxButton");
    Ref<> title_bar = color(root, "TitleBar");
    Ref<> title_label = color(root, "TitleLabel");
    t.stretch_button.color = color(root, "StretchButton");
    bool dark = objc::send<BOOL>(objc_getClass("FWWindowView"), "isDarkMode"_sel);
    t.title_bar_color = dark ? title_label : title_bar;
    t.title_text_color = dark ? title_bar : title_label;
    t.title_label.color = t.title_text_color;

    t.close_button.frame = frame(root, "CloseButton");
    t.min_button.frame = frame(root, "MinButton");
    t.max_button.frame = frame(root, "MaxButton");
    t.title_bar_height = number(root, {"TitleBar", "Frame", "Height"});
    t.title_font_size = number(root, {"TitleLabel", "FontSize"});
    t.title_label.frame = frame(root, "TitleLabel");
    t.stretch_button.frame = frame(root, "StretchButton");

    t.close_button.corner_radius = number(root, {"CloseButton", "CornerRadius"});
    t.min_button.corner_radius = number(root, {"MinButton", "CornerRadius"});
    t.max_button.corner_radius = number(root, {"MaxButton", "CornerRadius"});
    t.stretch_button.corner_radius = number(root, {"StretchButton", "CornerRadius"});

    t.close_button.anchor_mask = anchor_mask(root, "CloseButton");
    t.min_button.anchor_mask = anchor_mask(root, "MinButton");
    t.max_button.anchor_mask = anchor_mask(root, "MaxButton");
    t.stretch_button.anchor_mask = anchor_mask(root, "StretchButton");
}

}  // namespace

void resolve_theme_once() {
    dispatch_once(&g_theme_once, [] { resolve(g_theme); });
}

const ThemeValues& theme() { return g_theme; }

bool read_dark_mode() {
    AutoreleasePool pool;
    return boolean(read_dictionary(default_theme_file_path), {"darkmode"});
}

}  // namespace window
