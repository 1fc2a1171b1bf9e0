// Text through pango on cairo, with a layout cache.

#include "text_painter.h"

#include <pango/pangocairo.h>

#include <algorithm>
#include <cmath>

#include "paint_helpers.h"

namespace render {

namespace {

// Beyond this many layouts the cache starts again: screens hold a few dozen texts.
constexpr std::size_t max_cached_layouts = 512;

// UIKit's named weights against pango's, in order; between them the weight is
// interpolated.
constexpr struct {
    double uikit;
    double pango;
} weight_points[] = {{-1.0, 100}, {-0.8, 200}, {-0.4, 300}, {0.0, 400},  {0.23, 500},
                     {0.3, 600},  {0.4, 700},  {0.56, 800}, {0.62, 900}, {1.0, 1000}};

}  // namespace

int pango_weight_for(double w) {
    if (!std::isfinite(w)) return PANGO_WEIGHT_NORMAL;
    const auto& first = weight_points[0];
    const auto& last = weight_points[std::size(weight_points) - 1];
    if (w <= first.uikit) return static_cast<int>(first.pango);
    if (w >= last.uikit) return static_cast<int>(last.pango);
    for (std::size_t i = 1; i < std::size(weight_points); ++i) {
        const auto& lo = weight_points[i - 1];
        const auto& hi = weight_points[i];
        if (w <= hi.uikit) {
            const double f = (w - lo.uikit) / (hi.uikit - lo.uikit);
            return static_cast<int>(std::lround(lo.pango + (hi.pango - lo.pango) * f));
        }
    }
    return static_cast<int>(last.pango);
}

TextPainter::TextPainter() = default;

TextPainter::~TextPainter() {
    for (auto& [key, layout] : m_layouts) g_object_unref(layout);
    if (m_context) g_object_unref(m_context);
}

// Made at the first text: finding fonts is the slow part of starting pango.
PangoContext* TextPainter::context() {
    if (m_context) return m_context;
    m_context = pango_font_map_create_context(pango_cairo_font_map_get_default());
    cairo_font_options_t* options = cairo_font_options_create();
    cairo_font_options_set_hint_style(options, CAIRO_HINT_STYLE_NONE);
    cairo_font_options_set_hint_metrics(options, CAIRO_HINT_METRICS_OFF);
    cairo_font_options_set_antialias(options, CAIRO_ANTIALIAS_GRAY);
    pango_cairo_context_set_font_options(m_context, options);
    cairo_font_options_destroy(options);
    return m_context;
}

PangoLayout* TextPainter::layout(const std::string& text, const TextStyle& style, double width) {
    const int weight = pango_weight_for(style.weight);
    const int pango_width = static_cast<int>(std::lround(width * PANGO_SCALE));
    Key key{text, style.size, weight, pango_width, style.alignment, style.lines};
    if (auto it = m_layouts.find(key); it != m_layouts.end()) return it->second;
    if (m_layouts.size() >= max_cached_layouts) {
        for (auto& [old_key, old_layout] : m_layouts) g_object_unref(old_layout);
        m_layouts.clear();
    }

    PangoLayout* layout = pango_layout_new(context());
    PangoFontDescription* font = pango_font_description_new();
    pango_font_description_set_family(font, "Sans");
    pango_font_description_set_weight(font, static_cast<PangoWeight>(weight));
    pango_font_description_set_absolute_size(font, style.size * PANGO_SCALE);
    pango_layout_set_font_description(layout, font);
    pango_font_description_free(font);

    pango_layout_set_width(layout, pango_width);
    pango_layout_set_ellipsize(layout, PANGO_ELLIPSIZE_END);
    if (style.lines == 1) {
        pango_layout_set_single_paragraph_mode(layout, TRUE);
    } else {
        pango_layout_set_wrap(layout, PANGO_WRAP_WORD_CHAR);
        if (style.lines > 1) pango_layout_set_height(layout, static_cast<int>(-std::min(style.lines, 10000L)));
    }
    switch (style.alignment) {
        case 1: pango_layout_set_alignment(layout, PANGO_ALIGN_CENTER); break;
        case 2: pango_layout_set_alignment(layout, PANGO_ALIGN_RIGHT); break;
        case 3: pango_layout_set_justify(layout, TRUE); [[fallthrough]];
        default: pango_layout_set_alignment(layout, PANGO_ALIGN_LEFT); break;
    }
    pango_layout_set_text(layout, text.data(), static_cast<int>(text.size()));
    m_layouts.emplace(std::move(key), layout);
    return layout;
}

int TextPainter::unknown_glyphs(const std::string& text, const TextStyle& style, double width) {
    if (text.empty() || !g_utf8_validate(text.data(), static_cast<gssize>(text.size()), nullptr)) return 0;
    return pango_layout_get_unknown_glyphs_count(layout(text, style, width));
}

void TextPainter::draw(cairo_t* cr, const std::string& text, const TextStyle& style, CGRect box,
                       const uikit_control::Rgba& color) {
    if (text.empty() || !has_area(box) || !std::isfinite(style.size) || style.size <= 0 || !is_visible(color)) return;
    // Pango's units are 1/1024 of a point in an int: larger boxes or fonts overflow.
    constexpr double limit = 1e6;
    if (box.size.width > limit || style.size > limit) return;
    // Pango takes only valid UTF-8 without NUL characters: what follows the first
    // bad byte is not drawn.
    const char* valid_end = nullptr;
    g_utf8_validate(text.data(), static_cast<gssize>(text.size()), &valid_end);
    const std::size_t valid = static_cast<std::size_t>(valid_end - text.data());
    if (valid == 0) return;
    PangoLayout* text_layout =
        layout(valid == text.size() ? text : text.substr(0, valid), style, box.size.width);
    PangoRectangle logical;
    pango_layout_get_extents(text_layout, nullptr, &logical);
    const double text_height = double(logical.height) / PANGO_SCALE;
    const double top = box.origin.y + (box.size.height - text_height) / 2;
    // Lines off the clip are not laid onto the surface; nor are lines whose glyphs
    // or extent in pixels pass what cairo's fixed point holds (no frame shows them).
    const CGRect lines = CGRectIntersection(box, CGRectMake(box.origin.x, top, box.size.width, text_height));
    if (!may_show(cr, lines) || !fits_device(cr, lines, style.size)) return;

    cairo_save(cr);
    rounded_rect_path(cr, box, 0);
    cairo_clip(cr);
    set_source(cr, color);
    cairo_move_to(cr, box.origin.x, top);
    pango_cairo_show_layout(cr, text_layout);
    cairo_restore(cr);
}

}  // namespace render
