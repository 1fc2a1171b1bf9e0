/*
 * Repairs and measures UTF-8 in one forward pass each.
 */
#include "text_encoding.h"

namespace foundation {

std::string repaired_utf8(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    const auto* p = reinterpret_cast<const unsigned char*>(text.data());
    const auto* end = p + text.size();
    while (p < end) {
        std::size_t n = platform::utf8_sequence_length(p, end);
        if (n == 0) {
            out += "\xEF\xBF\xBD";
            // Skips a single byte, so a good sequence right after a bad byte survives: 61 FF 62
            // becomes "a", U+FFFD, "b".
            ++p;
        } else {
            out.append(reinterpret_cast<const char*>(p), n);
            p += n;
        }
    }
    return out;
}

std::size_t utf16_length(std::string_view valid_utf8) {
    std::size_t units = 0;
    for (unsigned char c : valid_utf8) {
        if ((c & 0xC0) == 0x80) continue;  // continuation byte
        // Lead bytes from F0 start four-byte sequences, which take a surrogate pair in UTF-16.
        units += c >= 0xF0 ? 2 : 1;
    }
    return units;
}

}  // namespace foundation
