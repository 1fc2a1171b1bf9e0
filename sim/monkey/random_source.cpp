/*
 * Turns a 64-bit counter into random numbers: next() steps the state and scrambles it, and the
 * other draws are built on next(). Only the state carries over between calls, so the same seed and
 * the same order of calls give the same values. number_text stands apart and only formats.
 */
#include "monkey/random_source.h"

#include <cmath>
#include <cstdio>
#include <cstring>

namespace sim::monkey {
namespace {

std::uint64_t mix(std::uint64_t z) {
    z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ULL;
    z = (z ^ (z >> 27)) * 0x94d049bb133111ebULL;
    return z ^ (z >> 31);
}

constexpr std::uint64_t s_golden = 0x9e3779b97f4a7c15ULL;

}  // namespace

// Without s_golden an index equal to the seed would cancel out in the XOR, and the pairs (1, 1)
// and (2, 2) would share one stream.
std::uint64_t RandomSource::derive(std::uint64_t seed, std::uint64_t index) {
    return mix(mix(seed) ^ mix(index + s_golden));
}

std::uint64_t RandomSource::next() {
    m_state += s_golden;
    return mix(m_state);
}

std::uint64_t RandomSource::below(std::uint64_t n) {
    if (n == 0) return 0;
    // Rejection keeps every value equally likely.
    const std::uint64_t limit = UINT64_MAX - UINT64_MAX % n;
    // limit is a multiple of n. For n = 10 the remainder of UINT64_MAX is 5, so the top six values
    // are drawn again; one call may therefore use several numbers.
    std::uint64_t value = next();
    while (value >= limit) value = next();
    return value % n;
}

long RandomSource::between(long low, long high) {
    if (high <= low) return low;
    return low + static_cast<long>(below(static_cast<std::uint64_t>(high - low) + 1));
}

double RandomSource::real(double low, double high, int decimals) {
    // The upper 53 bits divided by 2^53, which a double holds exactly.
    const double unit = static_cast<double>(next() >> 11) / 9007199254740992.0;  // [0, 1)
    const double scale = std::pow(10.0, decimals);
    double value = std::floor((low + (high - low) * unit) * scale) / scale;
    // Rounding down can fall below low: from 0.25 with one decimal, 0.27 becomes 0.2, and 0.25 is
    // returned.
    return value < low ? low : value;
}

bool RandomSource::chance(double probability) {
    return static_cast<double>(next() >> 11) / 9007199254740992.0 < probability;
}

std::string number_text(double value) {
    char text[64];
    int length = std::snprintf(text, sizeof text, "%.4f", value);
    // A number too long for the buffer is written as 0 rather than cut short.
    if (length <= 0 || length >= static_cast<int>(sizeof text)) return "0";
    // No trailing zeros, no lone point, no negative zero.
    while (length > 0 && text[length - 1] == '0') --length;
    if (length > 0 && text[length - 1] == '.') --length;
    text[length] = '\0';
    if (std::strcmp(text, "-0") == 0 || length == 0) return "0";
    return text;
}

}  // namespace sim::monkey
