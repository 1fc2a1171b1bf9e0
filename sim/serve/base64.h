#pragma once

// Base64 (RFC 4648, with padding) for files that travel inside JSON: a theme the
// page uploads, on its way to the next device process.
//
// Thread rule: pure functions.

#include <optional>
#include <string>
#include <string_view>

namespace sim::serve {

std::string base64_encode(std::string_view bytes);
// Nothing for text that is not strict base64 (a wrong length, a stray character,
// bits left over after the padding).
std::optional<std::string> base64_decode(std::string_view text);

}  // namespace sim::serve
