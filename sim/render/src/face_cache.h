#pragma once

// FaceCache: app faces kept as images between frames, so that a frame showing a face
// that an earlier frame showed copies its pixels instead of tracing its ~160 shapes
// anew.
//
// An image is kept per look (name and colour), size and device placement: the
// matrix's scale and quarter turn, and where within a pixel the face's origin falls.
// Traced under that placement and copied onto whole pixels, the image holds the
// pixels a trace in the frame would give: exactly where the face's edges fall on
// whole pixels, within one step of 8 bits where an edge cuts a pixel (the image
// blends it once where the trace blends each shape); where the frame's clip cuts a
// pixel, the copy blends the face once, as a layer would be. Every showing goes
// through the image, the first included, so that a screen looks the same in every
// frame. An image is dropped after a frame that does not show it, so a face that
// moves or scales in every frame keeps two at most. Faces turned other than by
// quarters, whose image would lie far beyond the surface or pass max_face_pixels,
// or that do not fit the budget besides the images this frame shows, are traced.
//
// Thread rule: one thread, like the renderer that owns it.

#include <cairo.h>

#include <cstdint>
#include <map>
#include <string>
#include <tuple>

#include "CoreGraphics/CoreGraphics.h"
#include "app_face.h"
#include "text_painter.h"

namespace render {

class FaceCache {
public:
    // A face image at most 4 million pixels (a pad's screen at scale 2); by default
    // all of them at most 16 million (64 MiB).
    static constexpr double max_face_pixels = 4 << 20;
    static constexpr double default_kept_pixels = 16 << 20;

    // With a budget of 0, every face is traced.
    explicit FaceCache(double max_kept_pixels = default_kept_pixels) : m_max_kept_pixels(max_kept_pixels) {}
    ~FaceCache();
    FaceCache(const FaceCache&) = delete;
    FaceCache& operator=(const FaceCache&) = delete;

    // Starts a frame: faces the frame before did not show are dropped.
    void begin_frame();

    // Draws the face as draw_app_face() does, from a kept image where it can.
    void draw(cairo_t* cr, TextPainter& text, const AppLook& app, CGPoint origin, CGSize size);

    // How many faces are kept as images now.
    std::size_t kept() const;

private:
    // Look, size, the matrix's linear part and the origin's place within a pixel.
    using Key = std::tuple<std::string, double, double, double, double, double, double, double, double, double, double,
                           double, double>;
    struct Entry {
        cairo_surface_t* image = nullptr;
        double pixels = 0;
        std::uint64_t last_frame = 0;
    };
    cairo_surface_t* make_image(TextPainter& text, const AppLook& app, CGPoint origin, CGSize size,
                                const cairo_matrix_t& placed, double width, double height);
    bool make_room(double pixels);
    void drop(std::map<Key, Entry>::iterator it);

    std::map<Key, Entry> m_faces;
    double m_max_kept_pixels;
    double m_kept_pixels = 0;
    std::uint64_t m_frame = 1;
};

}  // namespace render
