// The hosted apps' look. Sizes are in scene points and stay fixed when the scene is
// resized, as an app's bars do; the content rows reflow to the width and stop where
// the height ends.

#include "app_face.h"

#include <algorithm>
#include <cmath>

#include "paint_helpers.h"
#include "springboard/device_readout.h"

namespace render {

namespace {

using uikit_control::Rgba;

// Builds hosted app scenes out of rounded rectangles, with the app's name as the only text,
// straight into the caller's cairo context. The three drawing functions keep no state between
// calls: each works its geometry out from the rectangle it is given and returns early when there
// is nothing to show. The app face is laid out from top to bottom, the title and rows starting
// below the height of the bar above them. Its marks and title are ink or white, whichever
// contrasts with the app's colour.
constexpr Rgba white{1, 1, 1, 1};
constexpr Rgba ink{0.1, 0.1, 0.12, 1};

Rgba with_alpha(Rgba color, double alpha) {
    color.alpha = alpha;
    return color;
}

// The weights add up to 1, so components within 0...1 give a result from 0 for black to 1 for
// white, the range that the 0.6 threshold in text_on counts on.
double luminance(const Rgba& c) { return 0.2126 * c.red + 0.7152 * c.green + 0.0722 * c.blue; }

// Text that reads on the colour.
Rgba text_on(const Rgba& background) { return luminance(background) > 0.6 ? ink : white; }

void draw_status_bar(cairo_t* cr, CGRect bar, const Rgba& color) {
    fill_rounded_rect(cr, bar, 0, shaded(color, -0.25));
    const Rgba mark = text_on(shaded(color, -0.25));
    const double mid = bar.origin.y + bar.size.height / 2;
    const double left = bar.origin.x + 16, right = bar.origin.x + bar.size.width - 16;
    // Where the clock would be, then the signal bars and the battery at the right.
    fill_rounded_rect(cr, CGRectMake(left, mid - 5, 38, 10), 5, with_alpha(mark, 0.9));
    const double battery_w = 24, battery_h = 11;
    fill_rounded_rect(cr, CGRectMake(right - battery_w, mid - battery_h / 2, battery_w, battery_h), 3,
                      with_alpha(mark, 0.9));
    // Four bars 4, 6, 8 and 10 points high share a bottom edge at mid + 5, as the top moves up by
    // the height. They span right - 54 to right - 36, which leaves 12 points before the battery.
    for (int i = 0; i < 4; ++i) {
        const double h = 4 + 2 * i;
        fill_rounded_rect(cr, CGRectMake(right - battery_w - 30 + i * 5, mid + 5 - h, 3, h), 1, with_alpha(mark, 0.9));
    }
}

void draw_content_rows(cairo_t* cr, CGRect area, const Rgba& color) {
    const double row_h = 56, gap = 12, inset = 16;
    const Rgba mark = text_on(color);
    const double w = area.size.width - 2 * inset;
    if (w <= 0) return;
    double y = area.origin.y;
    // A row is drawn only when it fits whole, so none is cut at the bottom; rows repeat every 68
    // points. An area 720 high takes 10 rows (668 points), as an eleventh would need 736. A
    // negative height draws none, and the count stops at 40 however tall the scene is.
    for (int i = 0; i < 40 && y + row_h <= area.origin.y + area.size.height; ++i, y += row_h + gap) {
        const double x = area.origin.x + inset;
        fill_rounded_rect(cr, CGRectMake(x, y, w, row_h), 12, with_alpha(white, 0.2));
        fill_rounded_rect(cr, CGRectMake(x + 10, y + 10, 36, 36), 18, with_alpha(mark, 0.55));
        // The lines start 58 points into the row, past the round mark, and a full one would end 12
        // before its right edge. The upper line cycles through 80, 73 and 66 percent of that
        // width.
        const double line_w = std::max(0.0, w - 70);
        fill_rounded_rect(cr, CGRectMake(x + 58, y + 15, line_w * (0.8 - 0.07 * (i % 3)), 10), 5,
                          with_alpha(mark, 0.6));
        fill_rounded_rect(cr, CGRectMake(x + 58, y + 32, line_w * 0.5, 8), 4, with_alpha(mark, 0.35));
    }
}

}  // namespace

void draw_app_face(cairo_t* cr, TextPainter& text, const AppLook& app, CGPoint origin, CGSize size) {
    const CGRect face = CGRectMake(origin.x, origin.y, size.width, size.height);
    // This comes before cairo_save, so that the early return leaves the context's state stack
    // balanced.
    if (!may_show(cr, face)) return;
    const Rgba color = clamped(app.color);
    cairo_save(cr);
    // The bar and title have fixed sizes and may be larger than a small scene; this clip cuts them
    // at its edges until cairo_restore lifts it.
    rounded_rect_path(cr, face, 0);
    cairo_clip(cr);
    fill_rounded_rect(cr, face, 0, color);

    const bool landscape = size.width > size.height;
    const double bar_h = landscape ? 24 : 44;
    draw_status_bar(cr, CGRectMake(origin.x, origin.y, size.width, bar_h), color);

    const double title_y = origin.y + bar_h + 12;
    const double title_size = 34;
    text.draw(cr, app.display_name, TextStyle{title_size, 0.4, 0, 1},
              CGRectMake(origin.x + 16, title_y, std::max(0.0, size.width - 32), 44), text_on(color));

    // In portrait at origin 0 the title starts at 44 + 12 = 56 and the rows at 56 + 44 + 16 = 116.
    // A face 852 high leaves the rows 852 - 116 - 16 = 720 points.
    const double rows_y = title_y + 44 + 16;
    draw_content_rows(cr, CGRectMake(origin.x, rows_y, size.width, origin.y + size.height - rows_y - 16), color);
    cairo_restore(cr);
}

void draw_keyboard(cairo_t* cr, CGRect area) {
    if (!has_area(area)) return;
    const double w = area.size.width;
    // About two thirds of the width, at least 120 points, but never more than the area has. A
    // width of 390 gives 257.4, placed against the bottom edge.
    const double h = std::min(area.size.height, std::max(120.0, w * 0.66));
    const CGRect panel = CGRectMake(area.origin.x, area.origin.y + area.size.height - h, w, h);
    fill_rounded_rect(cr, panel, 0, Rgba{0.82, 0.83, 0.86, 1});

    const double gap = std::max(2.0, w * 0.016);
    // Four rows of keys have five gaps around them. A panel too low for that stays a plain slab
    // without keys.
    const double key_h = (h - 5 * gap) / 4;
    if (key_h <= 0) return;
    // Ten keys and eleven gaps fill the width exactly; the other rows take their measures from
    // this key width.
    const double unit = (w - 11 * gap) / 10;
    const double radius = std::min(5.0, key_h / 4);
    const Rgba key{1, 1, 1, 1}, special{0.67, 0.69, 0.73, 1};
    auto row_y = [&](int row) { return panel.origin.y + gap + row * (key_h + gap); };
    auto keys = [&](int row, int count, double indent) {
        for (int i = 0; i < count; ++i)
            fill_rounded_rect(cr, CGRectMake(panel.origin.x + indent + i * (unit + gap), row_y(row), unit, key_h),
                              radius, key);
    };
    keys(0, 10, gap);
    // Half a key's step of indent centres nine keys under the ten. The seven of the next row start
    // one and a half steps in, which centres them too and leaves room for a special key 1.4 units
    // wide on either side.
    keys(1, 9, gap + (unit + gap) / 2);
    const double side = unit * 1.4;
    fill_rounded_rect(cr, CGRectMake(panel.origin.x + gap, row_y(2), side, key_h), radius, special);
    keys(2, 7, gap + 1.5 * (unit + gap));
    fill_rounded_rect(cr, CGRectMake(panel.origin.x + w - gap - side, row_y(2), side, key_h), radius, special);
    const double wide = unit * 2.4;
    fill_rounded_rect(cr, CGRectMake(panel.origin.x + gap, row_y(3), wide, key_h), radius, special);
    // The middle key takes what the two wide keys and the four gaps leave, so the row ends flush
    // with those above.
    fill_rounded_rect(cr, CGRectMake(panel.origin.x + 2 * gap + wide, row_y(3), w - 4 * gap - 2 * wide, key_h), radius,
                      key);
    fill_rounded_rect(cr, CGRectMake(panel.origin.x + w - gap - wide, row_y(3), wide, key_h), radius, special);
}

void draw_external_panel(cairo_t* cr, TextPainter& text, const AppLook& app, CGRect area) {
    if (!has_area(area)) return;
    // Where the home screen says the external scene floats (and takes touches).
    const CGRect panel = springboard::external_panel_rect(area);
    const double w = panel.size.width, h = panel.size.height;
    if (w <= 0 || h <= 0) return;
    const Rgba color = shaded(app.color, -0.35);
    fill_rounded_rect(cr, panel, 14, color);
    // A hairline rim inside the edge, filled as a ring so that it is cut like
    // every other shape.
    cairo_save(cr);
    // Under the even-odd rule the area inside both outlines counts as outside, so only the 1 point
    // band between them is filled. The inner radius is 1 less than the outer to keep that band
    // even around the corners. The rule is part of the saved state and goes back with
    // cairo_restore.
    cairo_set_fill_rule(cr, CAIRO_FILL_RULE_EVEN_ODD);
    rounded_rect_path(cr, panel, 14);
    rounded_rect_path(cr, CGRectInset(panel, 1, 1), 13);
    set_source(cr, with_alpha(white, 0.35));
    cairo_fill(cr);
    cairo_restore(cr);
    text.draw(cr, app.display_name, TextStyle{15, 0.4, 1, 1},
              CGRectMake(panel.origin.x + 8, panel.origin.y + 10, std::max(0.0, w - 16), 22), white);
    fill_rounded_rect(cr, CGRectMake(panel.origin.x + 16, panel.origin.y + h - 22, std::max(0.0, w - 32), 6), 3,
                      with_alpha(white, 0.5));
}

}  // namespace render
