/*
 * Checks, repairs and measures UTF-8 text. Checking and repairing walk the bytes with the same
 * sequence decoder, so they agree on what is well formed: repaired text passes the check, and
 * valid text comes through repair unchanged. Measuring does no checking and relies on its input
 * being valid already.
 */
#include "utf8.h"

namespace foundation {

namespace {

// Bytes in the well-formed sequence at p, or 0 when none begins there.
std::size_t sequence_length(const unsigned char* p, const unsigned char* end) {
    unsigned char lead = *p;
    if (lead < 0x80) return 1;
    std::size_t extra;
    unsigned low = 0x80, high = 0xBF;  // bounds of the byte after the lead
    if (lead >= 0xC2 && lead <= 0xDF) {
        extra = 1;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        extra = 2;
        if (lead == 0xE0) low = 0xA0;   // overlong
        if (lead == 0xED) high = 0x9F;  // surrogates
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        extra = 3;
        if (lead == 0xF0) low = 0x90;   // overlong
        if (lead == 0xF4) high = 0x8F;  // above U+10FFFF
    } else {
        return 0;
    }
    // A sequence cut off by the end is refused before its later bytes are read: C3 as the last
    // byte gives 1 <= 1, so 0.
    if (static_cast<std::size_t>(end - p) <= extra) return 0;
    if (p[1] < low || p[1] > high) return 0;
    for (std::size_t i = 2; i <= extra; ++i)
        if (p[i] < 0x80 || p[i] > 0xBF) return 0;
    return extra + 1;
}

}  // namespace

bool is_valid_utf8(std::string_view text) {
    const auto* p = reinterpret_cast<const unsigned char*>(text.data());
    const auto* end = p + text.size();
    while (p < end) {
        std::size_t n = sequence_length(p, end);
        if (n == 0) return false;
        p += n;
    }
    return true;
}

std::string repaired_utf8(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    const auto* p = reinterpret_cast<const unsigned char*>(text.data());
    const auto* end = p + text.size();
    while (p < end) {
        std::size_t n = sequence_length(p, end);
        if (n == 0) {
            out += "\xEF\xBF\xBD";
            // Moves one byte, not the length the lead promised, so in E2 82 41 both stray bytes
            // are replaced and the 41 survives.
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
        // Leads from F0 on begin characters above U+FFFF, which take a surrogate pair.
        units += c >= 0xF0 ? 2 : 1;
    }
    return units;
}

}  // namespace foundation
