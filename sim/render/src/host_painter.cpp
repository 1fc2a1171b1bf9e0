// Layer-host views drawn from the home screen's read-out.

#include "host_painter.h"

#include <cstring>

#include "objc/runtime.h"
#include "springboard/device_readout.h"

namespace render {

namespace {

constexpr const char* host_class_names[] = {"_UIContextLayerHostView", "_UIExternalSceneLayerHostView",
                                            "_UIKeyboardLayerHostView"};

bool is_host_class_name(const char* name) {
    for (const char* host : host_class_names)
        if (std::strcmp(name, host) == 0) return true;
    return false;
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
    AppLook look{bundle_identifier, app_color(bundle_identifier)};
    if (auto it = m_names.find(bundle_identifier); it != m_names.end() && !it->second.empty())
        look.display_name = it->second;
    return look;
}

bool HostPainter::paint(cairo_t* cr, UIView* view, CGRect bounds) {
    if (!view || !may_host(object_getClass(view))) return false;
    const std::optional<springboard::HostedLayer> hosted = springboard::hosted_layer(view);
    if (!hosted) return false;
    if (!hosted->scene_in_table) return true;
    const AppLook app = look(hosted->bundle_identifier);
    switch (hosted->kind) {
        case springboard::LayerKind::keyboard: draw_keyboard(cr, bounds); break;
        case springboard::LayerKind::external: draw_external_panel(cr, m_text, app, bounds); break;
        case springboard::LayerKind::app: {
            CGSize size = hosted->scene_frame.size;
            const long o = hosted->interface_orientation;
            if (o != 1 && o != 2) size = CGSizeMake(size.height, size.width);
            draw_app_face(cr, m_text, app, bounds.origin, size);
            break;
        }
    }
    return true;
}

}  // namespace render
