#pragma once

// The theme file's key table: the elements a theme names, in the order their
// colours are built, and the keys each element's reading takes. Every other key of
// a theme file is ignored, so a TitleBar.Frame.Width or a FontSize under a button
// has no effect. The main library reads its theme by this table; a tool that
// checks a theme file must apply the same one.
//
// A key path runs from the root dictionary: element, then group ("Color" or
// "Frame") where there is one, then key: TitleBar.Frame.Height,
// StretchButton.Color.Red, CloseButton.RightAnchor. Every element reads its four
// colour keys.

#include <cstddef>
#include <span>

namespace common::theme_keys {

inline constexpr const char* color_group = "Color";
inline constexpr const char* color_keys[] = {"Red", "Green", "Blue", "Alpha"};

inline constexpr const char* frame_group = "Frame";
enum class FrameKey { x, y, width, height };
inline constexpr const char* frame_key_names[] = {"X", "Y", "Width", "Height"};  // by FrameKey

inline constexpr const char* corner_radius_key = "CornerRadius";
inline constexpr const char* right_anchor_key = "RightAnchor";
inline constexpr const char* font_size_key = "FontSize";

// At the root of the default theme file only; the theme file's is ignored.
inline constexpr const char* dark_mode_key = "darkmode";

enum class Element { close_button, min_button, max_button, title_bar, title_label, stretch_button };
enum class Read : bool { no, yes };

inline constexpr FrameKey whole_frame[] = {FrameKey::x, FrameKey::y, FrameKey::width, FrameKey::height};
inline constexpr FrameKey height_only[] = {FrameKey::height};

struct ElementKeys {
    Element element;
    const char* name;
    std::span<const FrameKey> frame;  // the Frame keys read, in reading order
    Read corner_radius;
    Read right_anchor;
    Read font_size;
};

inline constexpr ElementKeys elements[] = {
    // element                  name             Frame         CornerRadius RightAnchor FontSize
    {Element::close_button,   "CloseButton",   whole_frame,  Read::yes,   Read::yes,  Read::no},
    {Element::min_button,     "MinButton",     whole_frame,  Read::yes,   Read::yes,  Read::no},
    {Element::max_button,     "MaxButton",     whole_frame,  Read::yes,   Read::yes,  Read::no},
    {Element::title_bar,      "TitleBar",      height_only,  Read::no,    Read::no,   Read::no},
    {Element::title_label,    "TitleLabel",    whole_frame,  Read::no,    Read::no,   Read::yes},
    {Element::stretch_button, "StretchButton", whole_frame,  Read::yes,   Read::yes,  Read::no},
};

// Each row sits at its element's index, so a reader may keep its values by Element.
constexpr bool rows_in_element_order() {
    for (std::size_t i = 0; i < std::size(elements); ++i)
        if (elements[i].element != Element(i)) return false;
    return true;
}
static_assert(rows_in_element_order());

}  // namespace common::theme_keys
