// Theme resolution by the key table of common/theme_keys.h: for every element, the
// keys the table gives it and no others, read as common/theme_reading.h reads them.
// A missing value reads as 0.0 or false; there is no fallback per key to the
// default theme file.

#include "window/theme.h"

#include <cstddef>
#include <iterator>
#include <utility>

#include "Foundation/Foundation.h"
#include "common/theme_keys.h"
#include "common/theme_reading.h"
#include "dispatch/dispatch.h"
#include "objc/message.h"

using namespace objc::literals;

namespace window {

namespace {

// Kept for the life of the process: never destroyed, so exit order cannot matter.
ThemeValues& g_theme = *new ThemeValues;
dispatch_once_t g_theme_once = 0;

using common::theme_reading::boolean;
using common::theme_reading::number;
using common::theme_reading::read_dictionary;

namespace theme_keys = common::theme_keys;
using theme_keys::ElementKeys;
using theme_keys::FrameKey;
using theme_keys::Read;

// Where each element's values are kept, by Element.
constexpr ThemedElement ThemeValues::*element_slots[] = {
    &ThemeValues::close_button, &ThemeValues::min_button,  &ThemeValues::max_button,
    &ThemeValues::title_bar,    &ThemeValues::title_label, &ThemeValues::stretch_button,
};
static_assert(std::size(element_slots) == std::size(theme_keys::elements));

ThemedElement& slot(ThemeValues& t, const ElementKeys& element) {
    return t.*element_slots[static_cast<std::size_t>(element.element)];
}

double& field(CGRect& rect, FrameKey key) {
    switch (key) {
    case FrameKey::x: return rect.origin.x;
    case FrameKey::y: return rect.origin.y;
    case FrameKey::width: return rect.size.width;
    case FrameKey::height: return rect.size.height;
    }
    return rect.size.height;  // not reached: every key has its case
}

// Components are used as given: no division by 255, no clamping. A missing group
// gives a fully transparent colour, which is still a colour.
Ref<> color(id root, const ElementKeys& element) {
    double rgba[std::size(theme_keys::color_keys)];
    for (std::size_t i = 0; i < std::size(rgba); ++i)
        rgba[i] = number(root, {element.name, theme_keys::color_group, theme_keys::color_keys[i]});
    return objc::send<id>(objc_getClass("UIColor"), "colorWithRed:green:blue:alpha:"_sel, rgba[0], rgba[1], rgba[2],
                          rgba[3]);
}

// The frame keys the element reads; the others stay 0.
CGRect frame(id root, const ElementKeys& element) {
    CGRect rect{};
    for (FrameKey key : element.frame) {
        const char* name = theme_keys::frame_key_names[static_cast<std::size_t>(key)];
        field(rect, key) = number(root, {element.name, theme_keys::frame_group, name});
    }
    return rect;
}

UIViewAutoresizing anchor_mask(id root, const ElementKeys& element) {
    return boolean(root, {element.name, theme_keys::right_anchor_key}) ? right_edge_mask : left_edge_mask;
}

// The design's reading order: the six colours, then the dark-mode exchange; the
// sizes (an element's font size before its frame, so TitleBar.Frame.Height comes
// after the buttons' frames and TitleLabel.FontSize before TitleLabel's frame);
// the corner radii; the anchor masks.
void resolve(ThemeValues& t) {
    AutoreleasePool pool;
    id root = read_dictionary(theme_file_path);
    if (!root) root = read_dictionary(default_theme_file_path);

    for (const ElementKeys& element : theme_keys::elements) slot(t, element).color = color(root, element);
    if (objc::send<BOOL>(objc_getClass("FWWindowView"), "isDarkMode"_sel))
        std::swap(t.title_bar.color, t.title_label.color);

    for (const ElementKeys& element : theme_keys::elements) {
        ThemedElement& values = slot(t, element);
        if (element.font_size == Read::yes) values.font_size = number(root, {element.name, theme_keys::font_size_key});
        values.frame = frame(root, element);
    }
    for (const ElementKeys& element : theme_keys::elements)
        if (element.corner_radius == Read::yes)
            slot(t, element).corner_radius = number(root, {element.name, theme_keys::corner_radius_key});
    for (const ElementKeys& element : theme_keys::elements)
        if (element.right_anchor == Read::yes) slot(t, element).anchor_mask = anchor_mask(root, element);
}

}  // namespace

void resolve_theme_once() {
    dispatch_once(&g_theme_once, [] { resolve(g_theme); });
}

const ThemeValues& theme() { return g_theme; }

bool read_dark_mode() {
    AutoreleasePool pool;
    return boolean(read_dictionary(default_theme_file_path), {theme_keys::dark_mode_key});
}

}  // namespace window
