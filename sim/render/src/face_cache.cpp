#include "face_cache.h"

#include <algorithm>
#include <cmath>

#include "paint_helpers.h"

namespace render {

namespace {

// Device coordinates an image is copied to, well within cairo's fixed point (as
// visible_path.cpp keeps its paths).
constexpr double max_device_coordinate = 1 << 20;

}  // namespace

FaceCache::~FaceCache() {
    for (auto& [key, entry] : m_faces) cairo_surface_destroy(entry.image);
}

void FaceCache::begin_frame() {
    ++m_frame;
    for (auto it = m_faces.begin(); it != m_faces.end();) {
        auto next = std::next(it);
        if (it->second.last_frame + 1 < m_frame) drop(it);
        it = next;
    }
}

std::size_t FaceCache::kept() const { return m_faces.size(); }

void FaceCache::drop(std::map<Key, Entry>::iterator it) {
    cairo_surface_destroy(it->second.image);
    m_kept_pixels -= it->second.pixels;
    m_faces.erase(it);
}

// Frees the images that this frame has not shown, least recently shown first, until
// `pixels` more fit.
bool FaceCache::make_room(double pixels) {
    if (pixels > m_max_kept_pixels) return false;
    while (m_kept_pixels + pixels > m_max_kept_pixels) {
        auto oldest = m_faces.end();
        for (auto it = m_faces.begin(); it != m_faces.end(); ++it)
            if (it->second.last_frame < m_frame &&
                (oldest == m_faces.end() || it->second.last_frame < oldest->second.last_frame))
                oldest = it;
        if (oldest == m_faces.end()) return false;
        drop(oldest);
    }
    return true;
}

cairo_surface_t* FaceCache::make_image(TextPainter& text, const AppLook& app, CGPoint origin, CGSize size,
                                       const cairo_matrix_t& placed, double width, double height) {
    cairo_surface_t* image = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, int(width), int(height));
    if (cairo_surface_status(image) != CAIRO_STATUS_SUCCESS) {
        cairo_surface_destroy(image);
        return nullptr;
    }
    cairo_t* cr = cairo_create(image);
    cairo_set_matrix(cr, &placed);
    draw_app_face(cr, text, app, origin, size);
    cairo_destroy(cr);
    cairo_surface_flush(image);
    return image;
}

void FaceCache::draw(cairo_t* cr, TextPainter& text, const AppLook& app, CGPoint origin, CGSize size) {
    cairo_matrix_t m;
    cairo_get_matrix(cr, &m);
    double ox = origin.x, oy = origin.y;
    cairo_matrix_transform_point(&m, &ox, &oy);
    const double ix = std::floor(ox), iy = std::floor(oy);
    // Turned other than by quarters, the face's slanted edges would be blended once
    // instead of per shape, a few steps of 8 bits away from a trace: it is traced.
    if (!std::isfinite(ix) || !std::isfinite(iy) || !(axis_slack(m, size) <= max_axis_slack))
        return draw_app_face(cr, text, app, origin, size);

    // The face placed with its origin within the pixel at (0, 0), and the device box
    // it covers from there.
    cairo_matrix_t placed = m;
    placed.x0 -= ix;
    placed.y0 -= iy;
    double x0 = HUGE_VAL, y0 = HUGE_VAL, x1 = -HUGE_VAL, y1 = -HUGE_VAL;
    for (double x : {origin.x, origin.x + size.width})
        for (double y : {origin.y, origin.y + size.height}) {
            double dx = x, dy = y;
            cairo_matrix_transform_point(&placed, &dx, &dy);
            x0 = std::min(x0, dx), y0 = std::min(y0, dy), x1 = std::max(x1, dx), y1 = std::max(y1, dy);
        }
    x0 = std::floor(x0), y0 = std::floor(y0), x1 = std::ceil(x1), y1 = std::ceil(y1);
    const double width = x1 - x0, height = y1 - y0, pixels = width * height;
    const double left = ix + x0, top = iy + y0;
    const bool in_reach = std::fabs(left) <= max_device_coordinate && std::fabs(top) <= max_device_coordinate &&
                          std::fabs(left + width) <= max_device_coordinate &&
                          std::fabs(top + height) <= max_device_coordinate;
    if (!(width >= 1 && height >= 1 && pixels <= max_face_pixels) || !in_reach)
        return draw_app_face(cr, text, app, origin, size);
    double clip_x0, clip_y0, clip_x1, clip_y1;
    cairo_save(cr);
    cairo_identity_matrix(cr);
    cairo_clip_extents(cr, &clip_x0, &clip_y0, &clip_x1, &clip_y1);
    cairo_restore(cr);
    if (left >= clip_x1 || top >= clip_y1 || left + width <= clip_x0 || top + height <= clip_y0) return;

    const Key key{app.display_name, app.color.red, app.color.green, app.color.blue, app.color.alpha, size.width,
                  size.height, m.xx, m.yx, m.xy, m.yy, ox - ix, oy - iy};
    auto it = m_faces.find(key);
    if (it == m_faces.end()) {
        if (!make_room(pixels)) return draw_app_face(cr, text, app, origin, size);
        cairo_matrix_t into = placed;
        into.x0 -= x0;
        into.y0 -= y0;
        cairo_surface_t* image = make_image(text, app, origin, size, into, width, height);
        if (!image) return draw_app_face(cr, text, app, origin, size);
        it = m_faces.emplace(key, Entry{image, pixels, 0}).first;
        m_kept_pixels += pixels;
    }
    Entry& entry = it->second;
    entry.last_frame = m_frame;

    // Whole pixels onto whole pixels: a copy, through the frame's clip.
    cairo_save(cr);
    cairo_identity_matrix(cr);
    cairo_set_source_surface(cr, entry.image, left, top);
    cairo_pattern_set_filter(cairo_get_source(cr), CAIRO_FILTER_NEAREST);
    cairo_rectangle(cr, left, top, width, height);
    cairo_fill(cr);
    cairo_restore(cr);
}

}  // namespace render
