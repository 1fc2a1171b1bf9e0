#pragma once

// The process-wide theme values of floating windows: colours, frames, corner radii,
// anchor masks, the title bar's height and the title's font size.
//
// They are resolved once, on the first use of FWWindowView (its +initialize, under
// a once-only guard), from the theme file, or from the default theme file when the
// theme file cannot be read. Afterwards they are only read, on the main thread.

#include "CoreGraphics/CoreGraphics.h"
#include "UIKit/UIView.h"
#include "objc/ref.h"

namespace window {

// The autoresizing masks a theme element's RightAnchor selects. The vertical flag
// has no effect: the title bar's height never changes.
inline constexpr UIViewAutoresizing right_edge_mask =
    UIViewAutoresizingFlexibleLeftMargin | UIViewAutoresizingFlexibleTopMargin;
inline constexpr UIViewAutoresizing left_edge_mask =
    UIViewAutoresizingFlexibleRightMargin | UIViewAutoresizingFlexibleTopMargin;

// What a theme gives one element. A value whose key the element does not read
// (common/theme_keys.h) keeps the zero value below.
struct ThemedElement {
    Ref<> color;      // UIColor, never nil once resolved
    CGRect frame{};   // in the title bar's coordinates
    double corner_radius = 0;
    UIViewAutoresizing anchor_mask = left_edge_mask;
    double font_size = 0;
};

// One ThemedElement per element of the key table. After the dark-mode exchange,
// title_bar.color is the title-bar colour and title_label.color the title-text
// colour.
struct ThemeValues {
    ThemedElement close_button;
    ThemedElement min_button;
    ThemedElement max_button;
    ThemedElement title_bar;  // colour and TitleBar.Frame.Height only
    ThemedElement title_label;
    ThemedElement stretch_button;

    double title_bar_height() const { return title_bar.frame.size.height; }
};

inline constexpr const char* theme_file_path = "/var/mobile/Library/Preferences/lodrel.vantrictheme.plist";
inline constexpr const char* default_theme_file_path = "/var/mobile/Library/Preferences/lodrel.vantricthemedefault.plist";

// Resolves the theme; runs once per process whatever the number of calls.
void resolve_theme_once();
// The resolved values. Valid after resolve_theme_once().
const ThemeValues& theme();
// The default theme file's dark-mode flag, read anew on each call.
bool read_dark_mode();

}  // namespace window
