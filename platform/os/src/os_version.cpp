/*
 * Keeps one current OS version, 15.0.0 until it is set, and parses dotted text into the same type
 * for comparison.
 */
#include "platform/os_version.h"

#include <charconv>

namespace device {

namespace {
OSVersion& current() {
    static OSVersion version{15, 0, 0};
    return version;
}
}  // namespace

std::optional<OSVersion> parse_os_version(std::string_view text) {
    // Parts not given stay 0, so "15.4" becomes 15, 4, 0.
    long parts[3] = {0, 0, 0};
    int count = 0;
    size_t i = 0;
    while (count < 3) {
        const char* begin = text.data() + i;
        const char* end = text.data() + text.size();
        // from_chars would take a leading minus, so a digit is demanded first; this also refuses
        // an empty part, as in "15..1".
        if (begin == end || *begin < '0' || *begin > '9') return std::nullopt;
        auto [next, ec] = std::from_chars(begin, end, parts[count]);
        if (ec != std::errc() || parts[count] > 1000) return std::nullopt;
        ++count;
        i = size_t(next - text.data());
        if (i == text.size()) break;
        if (text[i] != '.') return std::nullopt;
        ++i;
    }
    if (i != text.size()) return std::nullopt;
    return OSVersion{parts[0], parts[1], parts[2]};
}

void set_os_version(OSVersion version) { current() = version; }
OSVersion os_version() { return current(); }
bool os_version_at_least(OSVersion version) { return current() >= version; }

}  // namespace device
