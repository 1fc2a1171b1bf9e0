// The window's layout step: every pass chooses the resized layout (the scene is given
// the content area's size) or the scaled layout (the content view keeps the scene's
// frame and is scaled to the content area). Nothing is cached: each pass reads the
// scale-mode file once and asks the app record anew.

#include <algorithm>
#include <cmath>

#include "UIKit/UIKit.h"
#include "objc/message.h"
#include "window/scale_mode.h"
#include "window/window_view.h"

using namespace objc;
using namespace objc::literals;

namespace window {

namespace {

// A scale factor; a degenerate screen gives 0 rather than a non-finite transform.
double ratio(double part, double whole) {
    double value = part / whole;
    return std::isfinite(value) ? value : 0.0;
}

bool uses_resized_layout(id bundle_identifier, id scale_modes) {
    id controller = send<id>(objc_getClass("SBApplicationController"), "sharedInstance"_sel);
    id app = send<id>(controller, "applicationWithBundleIdentifier:"_sel, bundle_identifier);
    if (!send<BOOL>(app, "isMedusaCapable"_sel)) return false;
    return scale_mode_entry(scale_modes, bundle_identifier);
}

// Replaces the scale of the content view's transform, keeping its translation.
void set_content_scale(id content_view, double sx, double sy) {
    CGAffineTransform t = send<CGAffineTransform>(content_view, "transform"_sel);
    t.a = sx;
    t.b = 0;
    t.c = 0;
    t.d = sy;
    send(content_view, "setTransform:"_sel, t);
}

// The scene's frame from before any window resized it: what a window of the same
// scene saved already (the scene has been resized since), else the frame it has now.
void remember_scene_frame(id self, WindowRecord& r) {
    if (!CGRectIsEmpty(r.sceneFrameBeforeResize)) return;
    for (id other : other_windows_of_scene(self)) {
        CGRect saved = record(other).sceneFrameBeforeResize;
        if (CGRectIsEmpty(saved)) continue;
        r.sceneFrameBeforeResize = saved;
        return;
    }
    r.sceneFrameBeforeResize = send<CGRect>(self, "contentViewFrame"_sel);
}

void resized_layout(id self, WindowRecord& r, UIInterfaceOrientation orientation) {
    set_content_scale(r.contentView, 1, 1);
    CGRect f = send<CGRect>(r.contentView, "frame"_sel);
    send(r.contentView, "setFrame:"_sel, CGRectMake(0, 0, f.size.width, f.size.height));
    // A minimised window's content area is the tab's strip: the scene keeps the frame
    // it has, and restoring lays out again.
    if (!r.isOpen) return;
    remember_scene_frame(self, r);
    CGSize area = send<CGRect>(r.mainView, "frame"_sel).size;
    CGRect scene_frame = orientation == UIInterfaceOrientationPortrait ? CGRectMake(0, 0, area.width, area.height)
                                                                       : CGRectMake(0, 0, area.height, area.width);
    send(self, "updateContentViewFrame:"_sel, scene_frame);
}

void scaled_layout(id self, const WindowRecord& r, UIInterfaceOrientation orientation, double short_side,
                   double long_side) {
    CGSize area = send<CGRect>(r.mainView, "frame"_sel).size;
    bool portrait = orientation == UIInterfaceOrientationPortrait;
    double sx = ratio(area.width, portrait ? short_side : long_side);
    double sy = ratio(area.height, portrait ? long_side : short_side);
    set_content_scale(r.contentView, sx, sy);
    CGRect s = send<CGRect>(self, "contentViewFrame"_sel);
    bool keep = orientation == UIInterfaceOrientationPortrait || orientation == UIInterfaceOrientationPortraitUpsideDown;
    send(r.contentView, "setFrame:"_sel, keep ? s : CGRectMake(s.origin.x, s.origin.y, s.size.height, s.size.width));
}

void layout_subviews(id self, SEL) {
    AutoreleasePool pool;
    WindowRecord& r = record(self);
    // The app record's capability query below answers from this same read.
    ScaleModePass pass;
    id scale_modes = pass.scale_modes();
    UIInterfaceOrientation orientation = send<UIInterfaceOrientation>(self, "contentViewOrientation"_sel);
    CGSize screen = send<CGRect>(send<id>(objc_getClass("UIScreen"), "mainScreen"_sel), "bounds"_sel).size;
    double short_side = std::min(screen.width, screen.height);
    double long_side = std::max(screen.width, screen.height);
    if (uses_resized_layout(r.bundleIdentifier, scale_modes))
        resized_layout(self, r, orientation);
    else
        scaled_layout(self, r, orientation, short_side, long_side);
}

}  // namespace

void add_layout_methods(Class cls) { add_method(cls, "layoutSubviews"_sel, &layout_subviews); }

}  // namespace window

extern "C" __attribute__((visibility("default"))) bool isPortrait(UIView* view) {
    CGRect frame = send<CGRect>(view, "frame"_sel);
    return frame.size.width <= frame.size.height;
}
