/*
 * Turns words into checked values; each reader that refuses a word records a reason through fail
 * and answers nothing. Decimal values are parsed by number, and the range checks are laid over it,
 * while whole numbers have a parse of their own. The error string belongs to the caller and is not
 * cleared here, so once it holds a reason, later readers still parse and refuse but their reasons
 * are dropped.
 */
#include "scenario/value_reader.h"

#include <charconv>
#include <cmath>

namespace sim::scenario {

// An empty string stands for no mistake so far. The constant false lets a caller record and return
// in one statement.
bool ValueReader::fail(std::string message) {
    if (m_error.empty()) m_error = std::move(message);
    return false;
}

std::optional<double> ValueReader::number(const std::string& word, const char* what) {
    double value = 0;
    const char* begin = word.data();
    const char* end = word.data() + word.size();
    // from_chars takes a minus sign but no plus, so a leading plus is stepped over.
    if (!word.empty() && word[0] == '+') ++begin;
    auto [ptr, error] = std::from_chars(begin, end, value);
    // Comparing ptr with end refuses trailing text: "1.5x" parses as 1.5 but stops at the x. The
    // isfinite test is needed because from_chars also accepts "inf" and "nan".
    if (word.empty() || error != std::errc() || ptr != end || !std::isfinite(value)) {
        fail("bad number \"" + word + "\" for " + what);
        return std::nullopt;
    }
    return value;
}

namespace {

// "10000", "0.5": a bound as people write it.
std::string bound_text(double value) {
    std::string text = std::to_string(value);
    // to_string writes six decimals, so 0.5 comes as 0.500000 and ends as 0.5. For 10000.000000
    // the point stops the stripping, which keeps the zeros of 10000, and is then removed itself.
    text.erase(text.find_last_not_of('0') + 1);
    if (text.back() == '.') text.pop_back();
    return text;
}

}  // namespace

std::optional<double> ValueReader::number_in(const std::string& word, const char* what, double low, double high,
                                             const char* unit) {
    auto value = number(word, what);
    if (!value) return std::nullopt;
    // Both bounds are themselves allowed.
    if (*value < low || *value > high) {
        fail(std::string(what) + " " + word + " is out of range (" + bound_text(low) + " to " + bound_text(high) +
             (*unit ? " " : "") + unit + ")");
        return std::nullopt;
    }
    return value;
}

std::optional<double> ValueReader::coordinate(const std::string& word, const char* what) {
    return number_in(word, what, -max_coordinate, max_coordinate, "points");
}

std::optional<long> ValueReader::integer(const std::string& word, const char* what, long low, long high) {
    long value = 0;
    auto [ptr, error] = std::from_chars(word.data(), word.data() + word.size(), value);
    // "1.5" stops at the point and is refused. A value too large for long sets error, so it is
    // reported as a bad number and not as out of range.
    if (word.empty() || error != std::errc() || ptr != word.data() + word.size()) {
        fail("bad number \"" + word + "\" for " + what + " (a whole number is needed)");
        return std::nullopt;
    }
    if (value < low || value > high) {
        fail(std::string(what) + " " + word + " is out of range (" + std::to_string(low) + " to " +
             std::to_string(high) + ")");
        return std::nullopt;
    }
    return value;
}

std::optional<double> ValueReader::seconds(const std::string& word, const char* what, double high, bool allow_zero) {
    auto value = number(word, what);
    if (!value) return std::nullopt;
    // With allow_zero false, zero is refused too, and the reason then reads "above 0 to 3600
    // seconds" for a high of 3600.
    if (*value < 0 || (!allow_zero && *value == 0) || *value > high) {
        fail(std::string(what) + " " + word + " is out of range (" + (allow_zero ? "0" : "above 0") + " to " +
             std::to_string(static_cast<long>(high)) + " seconds)");
        return std::nullopt;
    }
    return value;
}

std::optional<CGRect> ValueReader::rect(const std::string& text, const char* what) {
    std::vector<std::string> parts = split_commas(text);
    // Empty parts count, so "1,2,3," passes this test and fails below on its empty fourth number.
    if (parts.size() != 4) {
        fail(std::string(what) + " needs four numbers X,Y,W,H, not \"" + text + "\"");
        return std::nullopt;
    }
    double values[4] = {};
    for (std::size_t i = 0; i < 4; ++i) {
        auto value = number(parts[i], what);
        if (!value) return std::nullopt;
        values[i] = *value;
    }
    // Zero has to be refused here, because the range check further down starts at 0 and would let
    // it through.
    if (values[2] <= 0 || values[3] <= 0) {
        fail(std::string(what) + " " + text + " needs a positive width and height");
        return std::nullopt;
    }
    // The full text goes into each label, giving for example "frame 0,0,5,20000: the height 20000
    // is out of range (0 to 10000 points)".
    const std::string name = std::string(what) + " " + text + ":";
    const std::string x = name + " X", y = name + " Y", w = name + " the width", h = name + " the height";
    if (!coordinate(parts[0], x.c_str()) || !coordinate(parts[1], y.c_str()) ||
        !number_in(parts[2], w.c_str(), 0, max_extent, "points") || !number_in(parts[3], h.c_str(), 0, max_extent, "points"))
        return std::nullopt;
    return CGRect{{values[0], values[1]}, {values[2], values[3]}};
}

std::optional<std::vector<springboard::LayerKind>> ValueReader::layer_list(const std::string& text) {
    std::vector<springboard::LayerKind> kinds;
    // An empty list is a valid answer, distinct from nothing. The word counts only when alone:
    // "app,none" is refused below, as is an empty part. Order and repeats are kept.
    if (text == "none") return kinds;
    for (const std::string& part : split_commas(text)) {
        if (part == "app") kinds.push_back(springboard::LayerKind::app);
        else if (part == "external") kinds.push_back(springboard::LayerKind::external);
        else if (part == "keyboard") kinds.push_back(springboard::LayerKind::keyboard);
        else {
            fail("unknown layer kind \"" + part + "\" (app, external, keyboard, or none for no layers)");
            return std::nullopt;
        }
    }
    return kinds;
}

bool split_option(const std::string& word, std::string& key, std::string& value) {
    // The first '=' splits, so a value may hold more of them: a=b=c gives a and b=c. Without one,
    // key and value are left untouched.
    std::size_t eq = word.find('=');
    if (eq == std::string::npos) return false;
    key = word.substr(0, eq);
    value = word.substr(eq + 1);
    return true;
}

std::vector<std::string> split_commas(const std::string& text) {
    std::vector<std::string> parts;
    std::size_t start = 0;
    // The part after the last comma is pushed before returning, so the result has at least one
    // part: "" gives one empty part, and "a," gives "a" and an empty one.
    for (;;) {
        std::size_t comma = text.find(',', start);
        parts.push_back(text.substr(start, comma == std::string::npos ? std::string::npos : comma - start));
        if (comma == std::string::npos) return parts;
        start = comma + 1;
    }
}

}  // namespace sim::scenario
