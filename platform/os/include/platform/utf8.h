#pragma once

// Strict UTF-8, as the platform's text APIs accept it: shortest forms only, no
// surrogates, nothing above U+10FFFF. One definition for the property-list reader
// and writers and for Foundation's strings. Assumes nothing about the input.

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>

namespace platform {

// Bytes in the well-formed sequence that begins at `p` (before `end`), or 0 when
// none begins there.
inline std::size_t utf8_sequence_length(const unsigned char* p, const unsigned char* end) {
    unsigned char lead = *p;
    if (lead < 0x80) return 1;
    std::size_t length;
    unsigned char low = 0x80, high = 0xBF;  // range of the second byte
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        if (lead == 0xE0) low = 0xA0;   // overlong
        if (lead == 0xED) high = 0x9F;  // surrogates
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        if (lead == 0xF0) low = 0x90;   // overlong
        if (lead == 0xF4) high = 0x8F;  // above U+10FFFF
    } else {
        return 0;
    }
    if (std::size_t(end - p) < length) return 0;
    if (p[1] < low || p[1] > high) return 0;
    for (std::size_t i = 2; i < length; ++i)
        if (p[i] < 0x80 || p[i] > 0xBF) return 0;
    return length;
}

// Whether the whole text is well-formed. Runs of ASCII go eight bytes at a time:
// property-list files are mostly ASCII keys.
inline bool is_valid_utf8(std::string_view text) {
    const auto* p = reinterpret_cast<const unsigned char*>(text.data());
    const auto* end = p + text.size();
    while (p < end) {
        if (end - p >= 8) {
            std::uint64_t chunk;
            std::memcpy(&chunk, p, sizeof chunk);
            if ((chunk & 0x8080808080808080ull) == 0) {
                p += 8;
                continue;
            }
        }
        std::size_t n = utf8_sequence_length(p, end);
        if (n == 0) return false;
        p += n;
    }
    return true;
}

}  // namespace platform
