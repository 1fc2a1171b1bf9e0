// Frames own an ARGB32 cairo image; pixels are read back unpremultiplied.

#include "render/frame.h"

#include <cairo.h>

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <utility>

namespace render {

// A size of zero or less yields nothing here, so a frame that make() hands out always has at least
// one pixel. The new image starts fully transparent.
std::optional<Frame> Frame::make(int width, int height, double scale) {
    if (width <= 0 || height <= 0) return std::nullopt;
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height);
    // Cairo returns an error surface rather than null when it cannot create the image, for
    // instance for too large a size, so the status is what tells. The error surface may be
    // destroyed like any other.
    if (cairo_surface_status(surface) != CAIRO_STATUS_SUCCESS) {
        cairo_surface_destroy(surface);
        return std::nullopt;
    }
    return Frame(surface, width, height, scale);
}

// Nothing comes back for a file that cannot be read as PNG. The decoded surface is only a source
// to copy from and is released whether or not make() succeeds.
std::optional<Frame> Frame::read_png(const std::string& path, double scale) {
    cairo_surface_t* read = cairo_image_surface_create_from_png(path.c_str());
    if (cairo_surface_status(read) != CAIRO_STATUS_SUCCESS) {
        cairo_surface_destroy(read);
        return std::nullopt;
    }
    // Whatever format the file had, frames are ARGB32.
    std::optional<Frame> frame =
        make(cairo_image_surface_get_width(read), cairo_image_surface_get_height(read), scale);
    if (frame) {
        cairo_t* cr = cairo_create(frame->surface());
        cairo_set_source_surface(cr, read, 0, 0);
        // SOURCE replaces the target's colour and alpha with those read instead of blending over
        // them.
        cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
        cairo_paint(cr);
        cairo_destroy(cr);
        cairo_surface_flush(frame->surface());
    }
    cairo_surface_destroy(read);
    return frame;
}

// Cuts the rectangle to the frame first: x = -5 with w = 20 gives columns 0 to 15, a part 15 wide.
// A rectangle wholly outside gives nothing.
std::optional<Frame> Frame::crop(int x, int y, int w, int h) const {
    const int left = std::max(x, 0), top = std::max(y, 0);
    // The sums are taken in long so that, where it is wider than int, a large x + w does not
    // overflow before it is cut to the frame.
    const int right = std::min<long>(static_cast<long>(x) + w, m_width), bottom = std::min<long>(static_cast<long>(y) + h, m_height);
    if (!m_surface || right <= left || bottom <= top) return std::nullopt;
    std::optional<Frame> part = make(right - left, bottom - top, m_scale);
    if (!part) return std::nullopt;
    cairo_t* cr = cairo_create(part->surface());
    // The negative offset brings the source pixel (left, top) to (0, 0) of the part.
    cairo_set_source_surface(cr, m_surface, -left, -top);
    cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
    cairo_paint(cr);
    cairo_destroy(cr);
    cairo_surface_flush(part->surface());
    return part;
}

// Takes over the caller's reference to the surface, which the destructor releases.
Frame::Frame(cairo_surface_t* surface, int width, int height, double scale)
    : m_surface(surface), m_width(width), m_height(height), m_scale(scale) {}

// The source is left with no surface and a size of 0, so its destructor releases nothing and its
// pixel(), crop() and turned() give empty results.
Frame::Frame(Frame&& other) noexcept
    : m_surface(std::exchange(other.m_surface, nullptr)),
      m_width(std::exchange(other.m_width, 0)),
      m_height(std::exchange(other.m_height, 0)),
      m_scale(other.m_scale) {}

Frame& Frame::operator=(Frame&& other) noexcept {
    // Without this test, moving a frame onto itself would destroy the surface it goes on holding.
    if (this != &other) {
        if (m_surface) cairo_surface_destroy(m_surface);
        m_surface = std::exchange(other.m_surface, nullptr);
        m_width = std::exchange(other.m_width, 0);
        m_height = std::exchange(other.m_height, 0);
        m_scale = other.m_scale;
    }
    return *this;
}

Frame::~Frame() {
    if (m_surface) cairo_surface_destroy(m_surface);
}

// A place outside the frame, or a frame that was moved from, gives a default Pixel.
Pixel Frame::pixel(int x, int y) const {
    if (!m_surface || x < 0 || y < 0 || x >= m_width || y >= m_height) return {};
    // Cairo asks for a flush before the image memory is read directly, so that pending drawing has
    // reached it.
    cairo_surface_flush(m_surface);
    const unsigned char* row = cairo_image_surface_get_data(m_surface) + y * cairo_image_surface_get_stride(m_surface);
    // ARGB32 is a native-endian 32-bit word with premultiplied colour.
    const std::uint32_t word = reinterpret_cast<const std::uint32_t*>(row)[x];
    const std::uint8_t a = word >> 24;
    // Full transparency holds no colour to recover, and the division below would be by zero.
    if (a == 0) return {};
    // Divides the alpha back out, adding a / 2 to round to nearest: a = 128 and c = 64 give (16320
    // + 64) / 128 = 128.
    auto straight = [a](std::uint32_t c) { return static_cast<std::uint8_t>((c * 255 + a / 2) / a); };
    return Pixel{straight((word >> 16) & 0xff), straight((word >> 8) & 0xff), straight(word & 0xff), a};
}

// Floor, not a plain cast, keeps points just left of or above the frame outside: -0.3 becomes -1,
// where a cast would give pixel 0.
Pixel Frame::pixel_at_point(double x, double y) const {
    return pixel(static_cast<int>(std::floor(x * m_scale)), static_cast<int>(std::floor(y * m_scale)));
}

std::optional<Frame> Frame::turned(int quarter_turns) const {
    if (!m_surface) return std::nullopt;
    // The remainder of a negative number is negative in C++, hence the second step: -1 becomes 3,
    // one turn anticlockwise.
    const int turns = ((quarter_turns % 4) + 4) % 4;
    const bool across = turns % 2 == 1;
    std::optional<Frame> out = make(across ? m_height : m_width, across ? m_width : m_height, m_scale);
    if (!out) return std::nullopt;
    cairo_surface_flush(m_surface);
    const unsigned char* from = cairo_image_surface_get_data(m_surface);
    const int from_stride = cairo_image_surface_get_stride(m_surface);
    unsigned char* to = cairo_image_surface_get_data(out->m_surface);
    const int to_stride = cairo_image_surface_get_stride(out->m_surface);
    const int w = m_width, h = m_height;
    for (int y = 0; y < h; ++y) {
        const auto* row = reinterpret_cast<const std::uint32_t*>(from + std::ptrdiff_t(y) * from_stride);
        for (int x = 0; x < w; ++x) {
            // Where (x, y) lands: a clockwise quarter turn takes the left column to
            // the top row.
            int tx = x, ty = y;
            if (turns == 1) tx = h - 1 - y, ty = x;
            if (turns == 2) tx = w - 1 - x, ty = h - 1 - y;
            // With w = 3, the top right pixel (2, 0) lands at (0, 0).
            if (turns == 3) tx = y, ty = w - 1 - x;
            // Whole premultiplied words are moved, so no colour is rounded by a turn.
            reinterpret_cast<std::uint32_t*>(to + std::ptrdiff_t(ty) * to_stride)[tx] = row[x];
        }
    }
    // The pixels were written past cairo, which must be told before it uses the surface again.
    cairo_surface_mark_dirty(out->m_surface);
    return out;
}

// Returns the reason for a failure; an empty optional means the file was written.
std::optional<std::string> write_png(const Frame& frame, const std::string& path) {
    if (!frame.surface()) return "the frame holds no image";
    const cairo_status_t status = cairo_surface_write_to_png(frame.surface(), path.c_str());
    if (status == CAIRO_STATUS_SUCCESS) return std::nullopt;
    return "cannot write " + path + ": " + cairo_status_to_string(status);
}

}  // namespace render
