#pragma once

// Frame: one drawn picture of the screen, an ARGB32 image of width × height pixels
// that stands for the screen's points at `scale` pixels per point. The frame owns
// its cairo surface; it is moved, never copied. A frame holds no reference to the
// platform, so it may be handed to another thread (for PNG encoding, say) once
// drawing is done; one thread at a time uses it.

#include <cstdint>
#include <optional>
#include <string>

typedef struct _cairo_surface cairo_surface_t;

namespace render {

// A pixel with straight (not premultiplied) alpha, 0-255 per channel.
struct Pixel {
    std::uint8_t red = 0, green = 0, blue = 0, alpha = 0;
    friend bool operator==(const Pixel&, const Pixel&) = default;
};

class Frame {
public:
    // A transparent image; nothing when cairo cannot make one of this size (zero,
    // negative or beyond its limit of 32767 pixels a side) or runs out of memory.
    static std::optional<Frame> make(int width, int height, double scale);
    // The picture of a PNG file, standing for points at `scale` pixels each; nothing
    // when the file cannot be read as a PNG.
    static std::optional<Frame> read_png(const std::string& path, double scale = 1);

    Frame(Frame&& other) noexcept;
    Frame& operator=(Frame&& other) noexcept;
    Frame(const Frame&) = delete;
    Frame& operator=(const Frame&) = delete;
    ~Frame();

    int width() const { return m_width; }
    int height() const { return m_height; }
    double scale() const { return m_scale; }
    cairo_surface_t* surface() const { return m_surface; }

    // The pixel at (x, y); transparent outside the image.
    Pixel pixel(int x, int y) const;
    // The pixel that covers the screen point (x, y) in points.
    Pixel pixel_at_point(double x, double y) const;
    // A copy of the pixels of the rectangle at (x, y) of w × h pixels, cut to the
    // image; nothing when nothing of it lies inside.
    std::optional<Frame> crop(int x, int y, int w, int h) const;

    // A copy turned by `quarter_turns` quarter turns clockwise (negative ones turn
    // anticlockwise), pixel for pixel: an odd number exchanges width and height.
    // Nothing when cairo cannot make the image.
    std::optional<Frame> turned(int quarter_turns) const;

private:
    Frame(cairo_surface_t* surface, int width, int height, double scale);

    cairo_surface_t* m_surface = nullptr;
    int m_width = 0;
    int m_height = 0;
    double m_scale = 1;
};

// Encodes the frame as a PNG file at `path`, replacing what is there. Nothing on
// success, otherwise the reason (the folder is missing, the disk is full...). This
// is the slow part of a screenshot; drawing never does it.
std::optional<std::string> write_png(const Frame& frame, const std::string& path);

}  // namespace render
