/*
 * Maps a request path to one of the page's texts linked into the binary, by exact comparison, so a
 * path with a query string finds nothing.
 */
#include "serve/page_assets.h"

#include <cstddef>

namespace sim {
extern const char page_html_text[];
extern const std::size_t page_html_text_size;
extern const char page_js_text[];
extern const std::size_t page_js_text_size;
extern const char page_css_text[];
extern const std::size_t page_css_text_size;
}  // namespace sim

namespace sim::serve {

const PageAsset* find_page_asset(std::string_view path) {
    // Static, because callers get a pointer into this table and it must stay valid after the
    // return.
    static const PageAsset assets[] = {
        {"/", "text/html; charset=utf-8", {page_html_text, page_html_text_size}},
        {"/page.js", "text/javascript; charset=utf-8", {page_js_text, page_js_text_size}},
        {"/page.css", "text/css; charset=utf-8", {page_css_text, page_css_text_size}},
    };
    for (const PageAsset& asset : assets)
        if (asset.path == path) return &asset;
    return nullptr;
}

}  // namespace sim::serve
