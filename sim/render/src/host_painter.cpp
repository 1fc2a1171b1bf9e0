// Layer-host views drawn from the home screen's read-out.

#include "host_painter.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "UIKit/UIKit.h"
#include "objc/runtime.h"
#include "paint_helpers.h"
#include "springboard/device_readout.h"

namespace render {

namespace {

constexpr const char* host_class_names[] = {"_UIContextLayerHostView", "_UIExternalSceneLayerHostView",
                                            "_UIKeyboardLayerHostView", "SBAppSwitcherPageView"};

bool is_host_class_name(const char* name) {
    for (const char* host : host_class_names)
        if (std::strcmp(name, host) == 0) return true;
    return false;
}

// The face's size in its own points: width and height exchanged for the landscape
// orientations, as the window layout does.
CGSize oriented_size(CGRect scene_frame, long orientation) {
    const CGSize size = scene_frame.size;
    if (orientation != UIInterfaceOrientationPortrait && orientation != UIInterfaceOrientationPortraitUpsideDown)
        return CGSizeMake(size.height, size.width);
    return size;
}

}  // namespace

// Most views are no host views: the answer per class is kept (classes live for
// the process), so the read-out is asked only for views that may be one.
bool HostPainter::may_host(Class cls) {
    auto it = m_host_classes.find(cls);
    if (it != m_host_classes.end()) return it->second;
    bool found = false;
    for (Class c = cls; c && !found; c = class_getSuperclass(c)) found = is_host_class_name(class_getName(c));
    m_host_classes.emplace(cls, found);
    return found;
}

AppLook HostPainter::look(const std::string& bundle_identifier) {
    if (!m_apps_read) {
        m_names.clear();
        for (const springboard::AppInfo& app : springboard::apps()) m_names[app.bundle_identifier] = app.display_name;
        m_apps_read = true;
    }
    // An app the home screen does not list (a scene added for any bundle) shows its
    // bundle identifier as its name.
    const springboard::AppColor c = springboard::app_color(bundle_identifier);
    AppLook look{bundle_identifier, {c.red, c.green, c.blue, 1}};
    if (auto it = m_names.find(bundle_identifier); it != m_names.end() && !it->second.empty())
        look.display_name = it->second;
    return look;
}

// The whole face, shrunk to fit the card and centred on it, inside its corners.
void HostPainter::paint_card(cairo_t* cr, const springboard::CardPicture& picture, CGRect bounds, double radius) {
    const CGSize size = oriented_size(picture.scene_frame, picture.interface_orientation);
    if (!has_area(bounds) || !(size.width > 0 && size.height > 0)) return;
    const double scale = std::min(bounds.size.width / size.width, bounds.size.height / size.height);
    if (!(scale > 0) || !std::isfinite(scale)) return;
    cairo_save(cr);
    rounded_rect_path(cr, bounds, radius);
    cairo_clip(cr);
    cairo_translate(cr, bounds.origin.x + (bounds.size.width - size.width * scale) / 2,
                    bounds.origin.y + (bounds.size.height - size.height * scale) / 2);
    cairo_scale(cr, scale, scale);
    m_faces.draw(cr, m_text, look(picture.bundle_identifier), CGPointZero, size);
    cairo_restore(cr);
}

std::optional<HostedArea> HostPainter::area(UIView* view, CGRect bounds) {
    if (!view || !may_host(object_getClass(view))) return std::nullopt;
    if (springboard::card_picture(view)) return HostedArea{bounds, std::nullopt};
    const std::optional<springboard::HostedLayer> hosted = springboard::hosted_layer(view);
    if (!hosted || !hosted->scene_in_table) return std::nullopt;
    if (hosted->kind != springboard::LayerKind::app) return HostedArea{bounds, std::nullopt};
    const CGRect face{bounds.origin, oriented_size(hosted->scene_frame, hosted->interface_orientation)};
    return HostedArea{face, face};
}

bool HostPainter::paint(cairo_t* cr, UIView* view, CGRect bounds, double radius) {
    if (!view || !may_host(object_getClass(view))) return false;
    if (const std::optional<springboard::CardPicture> picture = springboard::card_picture(view)) {
        paint_card(cr, *picture, bounds, radius);
        return true;
    }
    const std::optional<springboard::HostedLayer> hosted = springboard::hosted_layer(view);
    if (!hosted) return false;
    if (!hosted->scene_in_table) return true;
    const AppLook app = look(hosted->bundle_identifier);
    switch (hosted->kind) {
        case springboard::LayerKind::keyboard: draw_keyboard(cr, bounds); break;
        case springboard::LayerKind::external: draw_external_panel(cr, m_text, app, bounds); break;
        case springboard::LayerKind::app:
            m_faces.draw(cr, m_text, app, bounds.origin,
                         oriented_size(hosted->scene_frame, hosted->interface_orientation));
            break;
    }
    return true;
}

}  // namespace render
