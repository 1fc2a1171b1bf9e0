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
inline constexpr UIViewAutoresizing right_edge_mask = UIViewAutoresizingFlexibleLeftMargin | UIViewAutoresizingFlexibleTopMargin;
inline constexpr UIViewAutoresizing left_edge_mask = UIViewAutoresizingFlexibleRightMargin | UIViewAutoresizingFlexibleTopMargin;

// The element whose frame, colour, radius and anchor a theme gives.
struct ThemedElement {
    Ref<> color;                  // UIColor, never nil once resolved
    CGRect frame{};               // in the title bar's coordinates
    double corner_radius = 0;
    UIViewAutoresizing anchor_mask = left_edge_mask;
};

struct ThemeValues {
    ThemedElement close_button;
    ThemedElement min_button;
    ThemedElement max_button;
    ThemedElement stretch_button;
    ThemedElement title_label;   // frame and colour only
    Ref<> title_bar_color;       // after the dark-mode exchange
    Ref<> title_text_color;      // after the dark-mode exchange
    double title_bar_height = 0;
    double title_font_size = 0;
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
