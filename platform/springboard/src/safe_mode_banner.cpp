// The banner the hooking platform shows on the home screen after it restarted it in
// safe mode: an amber strip under the status bar that says why nothing was loaded.
// It takes no touches, so the icons under it stay usable, as on a device.

#include "home_screen.h"
#include "model.h"
#include "ui_helpers.h"

namespace springboard_impl {

namespace {

constexpr double banner_inset = 12;
constexpr double banner_gap = 2;
constexpr double banner_height = 22;
constexpr double banner_font_size = 12;
constexpr const char* banner_text = "Safe mode: no add-ons loaded after a crash";

Ref<>& banner() {
    static Ref<>* view = new Ref<>();
    return *view;
}

}  // namespace

void add_safe_mode_banner(id window, CGSize screen, long idiom) {
    if (banner()) return;
    const double top = springboard::traits_of(idiom).status_bar_height + banner_gap;
    const CGRect frame = CGRectMake(banner_inset, top, screen.width - 2 * banner_inset, banner_height);
    banner() = adopt(make_label(frame, ns_string(banner_text).get(), banner_font_size));
    id view = banner().get();
    objc::send(view, "setBackgroundColor:"_sel, ui_color(0.85, 0.55, 0.05, 0.95));
    objc::send(objc::send<id>(view, "layer"_sel), "setCornerRadius:"_sel, 6.0);
    objc::send(view, "setUserInteractionEnabled:"_sel, NO);
    objc::send(window, "addSubview:"_sel, view);
}

id safe_mode_banner_view() { return banner().get(); }

}  // namespace springboard_impl
