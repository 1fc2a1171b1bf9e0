#pragma once

// TextPainter: lays text out with pango and draws it into a box. Layouts are kept
// between frames (keyed by text, font, box width and wrapping), since laying text
// out costs far more than drawing it; the cache is bounded and emptied when full.
// Layout happens in user space with hinting off, so text keeps its shape under any
// transform and the same layout serves every scale. One thread uses a painter.

#include <cairo.h>

#include <map>
#include <string>
#include <tuple>

#include "CoreGraphics/CoreGraphics.h"
#include "UIKit/uikit_control.h"

typedef struct _PangoContext PangoContext;
typedef struct _PangoLayout PangoLayout;

namespace render {

struct TextStyle {
    double size = 17;    // points
    double weight = 0;   // UIKit's scale: -1 lightest, 0 regular, 0.4 bold, 1 heaviest
    long alignment = 0;  // NSTextAlignment: 0 left, 1 centre, 2 right, 3 justified, 4 natural
    long lines = 1;      // 0: as many as fit
};

class TextPainter {
public:
    TextPainter();
    ~TextPainter();
    TextPainter(const TextPainter&) = delete;
    TextPainter& operator=(const TextPainter&) = delete;

    // Draws `text` in `box`: aligned horizontally as the style says, the block of
    // lines centred vertically, a line that does not fit truncated with an ellipsis,
    // and everything clipped to the box. Empty text, a size of 0 or below, or an
    // empty box draw nothing.
    void draw(cairo_t* cr, const std::string& text, const TextStyle& style, CGRect box,
              const uikit_control::Rgba& color);

    // How many characters of `text` no installed font has a glyph for (they would
    // show as boxes), laid out as draw() would in a box `width` wide.
    int unknown_glyphs(const std::string& text, const TextStyle& style, double width);

private:
    using Key = std::tuple<std::string, double, int, int, long, long>;
    PangoLayout* layout(const std::string& text, const TextStyle& style, double width);
    PangoContext* context();

    PangoContext* m_context = nullptr;
    std::map<Key, PangoLayout*> m_layouts;
};

// Pango's weight (100 thin ... 1000 ultra-heavy) for a UIKit font weight.
int pango_weight_for(double uikit_weight);

}  // namespace render
