#pragma once

// The page's files, built into the binary from sim/serve/page/: the only files
// the server ever sends.
//
// Thread rule: constant data.

#include <string_view>

namespace sim::serve {

struct PageAsset {
    std::string_view path;          // "/", "/page.js", "/page.css"
    std::string_view content_type;
    std::string_view text;
};

// The asset at this request path, or null.
const PageAsset* find_page_asset(std::string_view path);

}  // namespace sim::serve
