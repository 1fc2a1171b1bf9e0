// Contact sheets: a grid of labelled pictures on a light page.

#include "render/contact_sheet.h"

#include <cairo.h>

#include <algorithm>
#include <cmath>

#include "paint_helpers.h"
#include "text_painter.h"

namespace render {

namespace {

// Measures the whole sheet first, because the image must be created at its final size, then walks
// the rows again to draw them. lay_out gives column widths shared by all rows and a picture height
// for each row; draw_contact_sheet moves x and y along by those same numbers. Both add up the same
// margins, gaps and label lines, so a change to the spacing in one has to be made in the other.
// The context is left unscaled: the constants are multiplied by the text scale, while pictures
// keep their own pixels.
constexpr uikit_control::Rgba page_color{0.96, 0.96, 0.97, 1};
constexpr uikit_control::Rgba ink{0.12, 0.12, 0.14, 1};
constexpr uikit_control::Rgba faint_ink{0.40, 0.40, 0.44, 1};
constexpr uikit_control::Rgba missing_color{0.85, 0.85, 0.88, 1};

// In points of the text scale.
constexpr double margin = 16;
constexpr double gap = 12;
constexpr double title_size = 16, title_line = 30;
constexpr double row_label_size = 13, row_label_line = 22;
constexpr double tile_label_size = 11, tile_label_line = 18;
constexpr double missing_side = 60;

// Column widths are indexed by a tile's place in its row, row heights by the row's place in the
// sheet.
struct Layout {
    std::vector<double> column_widths;  // pixels
    std::vector<double> row_heights;    // pixels, the pictures' part
    double width = 0, height = 0;
};

double picture_width(const SheetTile& tile, double s) {
    return tile.picture ? tile.picture->width() : missing_side * s;
}
double picture_height(const SheetTile& tile, double s) {
    return tile.picture ? tile.picture->height() : missing_side * s;
}

Layout lay_out(const ContactSheet& sheet) {
    const double s = sheet.text_scale;
    Layout layout;
    for (const SheetRow& row : sheet.rows) {
        double height = 0;
        for (std::size_t i = 0; i < row.tiles.size(); ++i) {
            // Rows may differ in length: the list grows by one whenever a row reaches further than
            // those before, so rows of two and three tiles give three columns.
            if (layout.column_widths.size() <= i) layout.column_widths.push_back(0);
            layout.column_widths[i] = std::max(layout.column_widths[i], picture_width(row.tiles[i], s));
            height = std::max(height, picture_height(row.tiles[i], s));
        }
        layout.row_heights.push_back(height);
    }
    double columns = 0;
    for (double w : layout.column_widths) columns += w;
    // The check matters because size() is unsigned, and size() - 1 on an empty list would wrap to
    // a huge number.
    if (!layout.column_widths.empty()) columns += gap * s * static_cast<double>(layout.column_widths.size() - 1);
    // The minimum leaves the title some room over narrow pictures. At scale 2, columns of 300 and
    // 200 make 524 with their gap, above the minimum of 400, and the margins bring the sheet to
    // 588.
    layout.width = std::max(columns, 200 * s) + 2 * margin * s;
    layout.height = margin * s + title_line * s;
    for (double h : layout.row_heights) layout.height += row_label_line * s + h + tile_label_line * s + gap * s;
    // Each row added a gap below itself, and the last one's is taken off again. One row 400 high
    // at scale 1 gives 16 + 30 + 22 + 400 + 18 + 12, then 16 - 12, so 502.
    layout.height += margin * s - gap * s;
    return layout;
}

void text(TextPainter& painter, cairo_t* cr, const std::string& words, double size, double weight, CGRect box,
          const uikit_control::Rgba& color) {
    TextStyle style;
    style.size = size;
    style.weight = weight;
    painter.draw(cr, words, style, box, color);
}

}  // namespace

std::optional<Frame> draw_contact_sheet(const ContactSheet& sheet) {
    const double s = sheet.text_scale > 0 && std::isfinite(sheet.text_scale) ? sheet.text_scale : 1;
    const Layout layout = lay_out(sheet);
    // NaN fails this form of the test as well, and the casts below need values that fit an int.
    if (!(layout.width <= 32767 && layout.height <= 32767)) return std::nullopt;
    std::optional<Frame> frame =
        Frame::make(static_cast<int>(std::ceil(layout.width)), static_cast<int>(std::ceil(layout.height)), s);
    if (!frame) return std::nullopt;
    TextPainter painter;
    cairo_t* cr = cairo_create(frame->surface());
    fill_rounded_rect(cr, CGRectMake(0, 0, frame->width(), frame->height()), 0, page_color);
    const double inner = layout.width - 2 * margin * s;
    text(painter, cr, sheet.title, title_size * s, 0.4, CGRectMake(margin * s, margin * s, inner, title_line * s), ink);
    double y = margin * s + title_line * s;
    for (std::size_t r = 0; r < sheet.rows.size(); ++r) {
        const SheetRow& row = sheet.rows[r];
        text(painter, cr, row.label, row_label_size * s, 0.3, CGRectMake(margin * s, y, inner, row_label_line * s), ink);
        y += row_label_line * s;
        double x = margin * s;
        for (std::size_t i = 0; i < row.tiles.size(); ++i) {
            const SheetTile& tile = row.tiles[i];
            const CGRect box = CGRectMake(x, y, picture_width(tile, s), picture_height(tile, s));
            if (tile.picture) {
                // The offset puts the picture's top-left corner at the box's; beyond its edges the
                // source is transparent, so painting everywhere changes only the box.
                cairo_set_source_surface(cr, tile.picture->surface(), box.origin.x, box.origin.y);
                cairo_paint(cr);
            } else {
                fill_rounded_rect(cr, box, 4 * s, missing_color);
            }
            // Placed below the tallest picture of the row, not below its own, so that the labels
            // of a row stand on one line. A picture 300 high in a row of 400 has its label 100
            // pixels beneath it.
            text(painter, cr, tile.label, tile_label_size * s, 0,
                 CGRectMake(x, y + layout.row_heights[r], layout.column_widths[i], tile_label_line * s), faint_ink);
            x += layout.column_widths[i] + gap * s;
        }
        y += layout.row_heights[r] + tile_label_line * s + gap * s;
    }
    cairo_destroy(cr);
    // Completes any pending drawing, so that code reading the surface's pixels directly sees the
    // finished sheet.
    cairo_surface_flush(frame->surface());
    return frame;
}

}  // namespace render
