/*
 * Reads numbers and truth values from the start of a text and narrows doubles to smaller types.
 * The text parsers skip leading white space, take at most one sign and ignore whatever follows the
 * longest usable prefix; without one they answer zero or false. Results beyond a type's range stop
 * at its limit, or become infinity for floating point, and nothing reports an error.
 */
#include "text_number.h"

#include <charconv>
#include <climits>
#include <cmath>
#include <limits>
#include <string>
#include <system_error>

namespace foundation {

namespace {

bool is_space(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f'; }
bool is_digit(char c) { return c >= '0' && c <= '9'; }

std::string_view skip_space(std::string_view text) {
    std::size_t i = 0;
    while (i < text.size() && is_space(text[i])) ++i;
    return text.substr(i);
}

// Leading sign; answers whether it was a minus and removes it.
bool take_sign(std::string_view& text) {
    // Only one sign goes: "--5" leaves "-5", which then has no leading digit and reads as 0.
    if (!text.empty() && (text.front() == '+' || text.front() == '-')) {
        bool negative = text.front() == '-';
        text.remove_prefix(1);
        return negative;
    }
    return false;
}

}  // namespace

double text_to_double(std::string_view text) {
    text = skip_space(text);
    bool negative = take_sign(text);
    // Longest prefix of the form digits [. digits] [e [sign] digits], with a digit
    // before or after the point.
    std::size_t i = 0, integer_digits = 0, fraction_digits = 0;
    while (i < text.size() && is_digit(text[i])) ++i, ++integer_digits;
    if (i < text.size() && text[i] == '.') {
        std::size_t j = i + 1;
        while (j < text.size() && is_digit(text[j])) ++j, ++fraction_digits;
        // A point counts only with a digit on either side, so "5." and ".5" are numbers and "." is
        // not.
        if (integer_digits + fraction_digits > 0) i = j;
    }
    if (integer_digits + fraction_digits == 0) return 0;
    std::size_t mantissa_end = i;
    if (i < text.size() && (text[i] == 'e' || text[i] == 'E')) {
        std::size_t j = i + 1;
        if (j < text.size() && (text[j] == '+' || text[j] == '-')) ++j;
        std::size_t exponent_start = j;
        while (j < text.size() && is_digit(text[j])) ++j;
        if (j > exponent_start) i = j;  // an "e" without digits is not part of the number
    }
    // The sign is already gone, which from_chars needs because it rejects a leading plus.
    std::string_view number = text.substr(0, i);
    double value = 0;
    auto [end, error] = std::from_chars(number.data(), number.data() + number.size(), value,
                                        std::chars_format::general);
    // from_chars leaves the value untouched here, so the text itself must tell too large from too
    // small.
    if (error == std::errc::result_out_of_range) {
        // Overflow when the first significant digit stands at or above the point once the
        // exponent is applied; underflow otherwise.
        std::string_view mantissa = number.substr(0, mantissa_end);
        // For "0.001e400" the power starts at 1 and drops to -2 at the digit 1; -2 + 400 is
        // positive, so the result is infinity. For "123e-400", 3 - 400 is negative and gives zero.
        long position = 0;  // power of ten of the first significant digit, plus one
        bool found = false;
        long digit_power = static_cast<long>(integer_digits);
        for (char c : mantissa) {
            if (c == '.') continue;
            if (c != '0') {
                position = digit_power;
                found = true;
                break;
            }
            --digit_power;
        }
        long exponent = 0;
        if (mantissa_end < number.size()) {
            std::string_view digits = number.substr(mantissa_end + 1);
            bool exponent_negative = take_sign(digits);
            for (char c : digits) {
                // Also keeps the sum from overflowing, however many exponent digits there are.
                if (exponent > 100000) break;  // far beyond any double already
                exponent = exponent * 10 + (c - '0');
            }
            if (exponent_negative) exponent = -exponent;
        }
        value = found && position + exponent > 0 ? std::numeric_limits<double>::infinity() : 0.0;
    } else if (error != std::errc()) {
        value = 0;
    }
    // Applied last, so "-0" gives negative zero.
    return negative ? -value : value;
}

long text_to_long(std::string_view text) {
    text = skip_space(text);
    bool negative = take_sign(text);
    // Accumulate toward the sign so that LONG_MIN is reachable.
    long value = 0;
    for (char c : text) {
        if (!is_digit(c)) break;
        long digit = c - '0';
        if (negative) {
            // Tested before multiplying, as signed overflow is undefined. With a 64-bit long,
            // -922337203685477580 followed by 8 passes and gives exactly LONG_MIN; followed by 9
            // it stops here.
            if (value < (LONG_MIN + digit) / 10) return LONG_MIN;
            value = value * 10 - digit;
        } else {
            if (value > (LONG_MAX - digit) / 10) return LONG_MAX;
            value = value * 10 + digit;
        }
    }
    return value;
}

int text_to_int(std::string_view text) {
    // Already limited to the range of long, so only the narrower int limits remain to be applied.
    long value = text_to_long(text);
    if (value > INT_MAX) return INT_MAX;
    if (value < INT_MIN) return INT_MIN;
    return static_cast<int>(value);
}

// True when the first character after white space, a sign and zeros is Y, T (either case) or 1 to
// 9. So "007" is true, while "000" and "0.5" are false.
bool text_to_bool(std::string_view text) {
    text = skip_space(text);
    take_sign(text);
    std::size_t i = 0;
    while (i < text.size() && text[i] == '0') ++i;
    if (i == text.size()) return false;
    char c = text[i];
    return c == 'Y' || c == 'y' || c == 'T' || c == 't' || (c >= '1' && c <= '9');
}

long double_to_long(double value) {
    // NaN fails every comparison below and would reach the cast, which is undefined for it.
    if (std::isnan(value)) return 0;
    // 2^63 is exactly representable; LONG_MAX is not.
    if (value >= 9223372036854775808.0) return LONG_MAX;
    if (value <= -9223372036854775808.0) return LONG_MIN;
    // The value now lies strictly between the limits; the cast drops the fraction, so -2.7 gives
    // -2.
    return static_cast<long>(value);
}

int double_to_int(double value) {
    if (std::isnan(value)) return 0;
    // Both int limits are exact as doubles, so 2147483647.5 stops here and never reaches the cast.
    if (value >= 2147483647.0) return INT_MAX;
    if (value <= -2147483648.0) return INT_MIN;
    return static_cast<int>(value);
}

float double_to_float(double value) {
    constexpr double largest = std::numeric_limits<float>::max();
    // Anything above the largest float becomes infinity, even if it would round back down to it.
    // NaN fails both tests and stays NaN through the cast.
    if (value > largest) return std::numeric_limits<float>::infinity();
    if (value < -largest) return -std::numeric_limits<float>::infinity();
    return static_cast<float>(value);
}

}  // namespace foundation
