#include "scenario/value_reader.h"

#include <charconv>
#include <cmath>

namespace sim::scenario {

bool ValueReader::fail(std::string message) {
    if (m_error.empty()) m_error = std::move(message);
    return false;
}

std::optional<double> ValueReader::number(const std::string& word, const char* what) {
    double value = 0;
    const char* begin = word.data();
    const char* end = word.data() + word.size();
    if (!word.empty() && word[0] == '+') ++begin;
    auto [ptr, error] = std::from_chars(begin, end, value);
    if (word.empty() || error != std::errc() || ptr != end || !std::isfinite(value)) {
        fail("bad number \"" + word + "\" for " + what);
        return std::nullopt;
    }
    return value;
}

std::optional<long> ValueReader::integer(const std::string& word, const char* what, long low, long high) {
    long value = 0;
    auto [ptr, error] = std::from_chars(word.data(), word.data() + word.size(), value);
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
    if (*value < 0 || (!allow_zero && *value == 0) || *value > high) {
        fail(std::string(what) + " " + word + " is out of range (" + (allow_zero ? "0" : "above 0") + " to " +
             std::to_string(static_cast<long>(high)) + " seconds)");
        return std::nullopt;
    }
    return value;
}

std::optional<CGRect> ValueReader::rect(const std::string& text, const char* what) {
    std::vector<double> parts;
    for (const std::string& part : split_commas(text)) {
        auto value = number(part, what);
        if (!value) return std::nullopt;
        parts.push_back(*value);
    }
    if (parts.size() != 4) {
        fail(std::string(what) + " needs four numbers X,Y,W,H, not \"" + text + "\"");
        return std::nullopt;
    }
    if (parts[2] <= 0 || parts[3] <= 0) {
        fail(std::string(what) + " " + text + " needs a positive width and height");
        return std::nullopt;
    }
    return CGRect{{parts[0], parts[1]}, {parts[2], parts[3]}};
}

std::optional<std::vector<springboard::LayerKind>> ValueReader::layer_list(const std::string& text) {
    std::vector<springboard::LayerKind> kinds;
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
    std::size_t eq = word.find('=');
    if (eq == std::string::npos) return false;
    key = word.substr(0, eq);
    value = word.substr(eq + 1);
    return true;
}

std::vector<std::string> split_commas(const std::string& text) {
    std::vector<std::string> parts;
    std::size_t start = 0;
    for (;;) {
        std::size_t comma = text.find(',', start);
        parts.push_back(text.substr(start, comma == std::string::npos ? std::string::npos : comma - start));
        if (comma == std::string::npos) return parts;
        start = comma + 1;
    }
}

}  // namespace sim::scenario
