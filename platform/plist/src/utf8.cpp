/*
 * Checks a string for well-formed UTF-8 in one forward pass, skipping ASCII in blocks and
 * otherwise letting the lead byte fix the sequence's length and the range of its second byte.
 */
#include <cstdint>
#include <cstring>

#include "utf8.h"

namespace plist::detail {

bool valid_utf8(std::string_view text) {
    auto p = reinterpret_cast<const std::uint8_t*>(text.data());
    auto end = p + text.size();
    while (p < end) {
        // Plain ASCII, eight bytes at a time.
        if (end - p >= 8) {
            std::uint64_t chunk;
            // The copy avoids an unaligned read, as p can stand at any address.
            std::memcpy(&chunk, p, sizeof chunk);
            if ((chunk & 0x8080808080808080ull) == 0) {
                p += 8;
                continue;
            }
        }
        std::uint8_t lead = *p;
        if (lead < 0x80) {
            ++p;
            continue;
        }
        std::size_t length;
        std::uint8_t low = 0x80, high = 0xBF;  // range of the second byte
        // C0 and C1 could start nothing but overlong forms, so two-byte leads begin at C2. A stray
        // continuation byte such as 0x80 falls through to the refusal.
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
            return false;
        }
        // A sequence cut off by the end of the text is refused before its later bytes are read.
        if (std::size_t(end - p) < length) return false;
        if (p[1] < low || p[1] > high) return false;
        for (std::size_t i = 2; i < length; ++i) {
            if (p[i] < 0x80 || p[i] > 0xBF) return false;
        }
        p += length;
    }
    return true;
}

}  // namespace plist::detail
