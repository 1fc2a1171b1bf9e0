#pragma once

// Host control of UIKit: the simulated device, the simulator, the renderer, state
// dumpers and tests use this header; product code never does (it is not on the
// product's include path). It sets what a device would decide (screen, idiom,
// orientation), runs the layout pass, finds the view a touch lands on, puts a finger
// on the screen (uikit_touch_control.h, included here), and reads the whole model
// without sending messages, so reading changes nothing and runs no product code.
//
// Thread rule: main thread only, like UIKit itself. Calls that post notifications
// or lay out run product code synchronously; hosts call them inside a main-queue
// turn (dispatch_control::run_as_turn) when the work should be one turn.

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "CoreGraphics/CoreGraphics.h"
#include "UIKit/UIColor.h"
#include "UIKit/UIEvent.h"
#include "UIKit/UIFont.h"
#include "UIKit/UIView.h"
#include "UIKit/UIWindow.h"
#include "UIKit/uikit_touch_control.h"
#include "dispatch/dispatch.h"

namespace uikit_control {

struct Rgba {
    double red = 0, green = 0, blue = 0, alpha = 0;
    friend bool operator==(const Rgba&, const Rgba&) = default;
};

// ---- Screen, device, status bar --------------------------------------------
// The main screen's size in points (its bounds' origin is always 0, 0).
PLATFORM_API void set_screen_size(CGSize size);
PLATFORM_API void set_screen_scale(CGFloat scale);
PLATFORM_API CGRect screen_bounds();
PLATFORM_API void set_user_interface_idiom(long idiom);
// Turns the device. When the orientation changes while the device generates
// orientation notifications, UIDeviceOrientationDidChangeNotification is posted
// (synchronously) with the device as object.
PLATFORM_API void set_device_orientation(long orientation);
// The physical orientation, whether or not notifications are generated.
PLATFORM_API long device_orientation();
PLATFORM_API void set_status_bar_orientation(long orientation);
// The interface orientation the status bar shows (UIApplication's
// statusBarOrientation, 1 to 4): which way up the interface is held.
PLATFORM_API long status_bar_orientation();

// ---- Layout ----------------------------------------------------------------
// Lays out now every view marked as needing layout in a visible window, parents
// first, as the end of each main-queue turn does.
PLATFORM_API void run_layout_pass();
PLATFORM_API bool needs_layout(UIView* view);

// ---- Windows and touches ---------------------------------------------------
// The visible windows in drawing order: back to front, by level, then by when each
// was shown.
PLATFORM_API std::vector<UIWindow*> visible_windows();
PLATFORM_API UIWindow* key_window();
// The view a touch at `screen_point` goes to: the topmost visible window whose
// `hitTest:withEvent:` (sent as a message, with the point in the window's
// coordinates) answers a view; a window that answers nil lets the touch fall to
// the windows below. Nil when none takes it.
PLATFORM_API UIView* touch_target(CGPoint screen_point, UIEvent* event = nullptr);
// Screen coordinates of a point of the view's own coordinates, and back.
PLATFORM_API CGPoint convert_to_screen(UIView* view, CGPoint point);
PLATFORM_API CGPoint convert_from_screen(UIView* view, CGPoint point);

// ---- Reading the model -----------------------------------------------------
// Components of a UIColor or a CGColor; nothing for nil or another object.
PLATFORM_API std::optional<Rgba> color_components(id color);
PLATFORM_API CGFloat font_point_size(UIFont* font);
PLATFORM_API CGFloat font_weight(UIFont* font);

struct ViewInfo {
    std::string class_name;
    CGRect frame{};
    CGRect bounds{};
    CGPoint center{};
    CGAffineTransform transform{1, 0, 0, 1, 0, 0};
    std::optional<Rgba> background_color;  // nothing: no fill
    CGFloat alpha = 1;
    bool hidden = false;
    bool clips_to_bounds = false;
    bool user_interaction_enabled = true;
    CGFloat corner_radius = 0;
    CGFloat border_width = 0;
    std::optional<Rgba> border_color;
    unsigned long autoresizing_mask = 0;
    bool translates_autoresizing_mask = true;
    long tag = 0;
    UIView* superview = nullptr;
    std::vector<UIView*> subviews;  // drawing order
    // Windows.
    bool is_window = false;
    CGFloat window_level = 0;
    bool is_key_window = false;
    // Labels.
    bool is_label = false;
    std::optional<std::string> text;  // nothing: nil text
    std::optional<Rgba> text_color;
    CGFloat font_size = 0;
    CGFloat font_weight = 0;
    long text_alignment = 0;
    // Buttons: the title for the current state, if any.
    std::optional<std::string> title;
};
// Nil gives a default ViewInfo with an empty class name.
PLATFORM_API ViewInfo view_info(UIView* view);

// One line per view, parents first, each indented two spaces per level:
//   <class> <path> frame=(x, y, w, h) [hidden] [alpha=…] [clips] [bg=(r, g, b, a)]
//   [transform=(a, b, c, d, tx, ty)] [radius=…] [border=w (r, g, b, a)] [text="…"]
// where <path> is the chain of subview indices from the root ("0.2.1"; "-" for
// the root itself). Only properties that differ from a plain view's are shown.
PLATFORM_API std::string describe_tree(UIView* root);

// ---- Animations ------------------------------------------------------------
// The values the screen shows at a clock time: the model's, or where an animation
// of a property runs, the linear blend of its from- and to-values at that time.
struct Presentation {
    CGRect frame{};
    CGPoint center{};
    CGRect bounds{};
    CGAffineTransform transform{1, 0, 0, 1, 0, 0};
    CGFloat alpha = 1;
    std::optional<Rgba> background_color;
    CGFloat corner_radius = 0;
    CGFloat border_width = 0;
    std::optional<Rgba> border_color;
};
PLATFORM_API Presentation presentation(UIView* view, dispatch_time_t time);
// At the main queue's current time.
PLATFORM_API Presentation presentation(UIView* view);
// Animations of properties that have not reached their end at the current time.
PLATFORM_API std::size_t running_animation_count();

}  // namespace uikit_control
