#pragma once

// ValueReader: the values of scenario words (numbers, whole numbers in a range,
// durations, rectangles "X,Y,W,H", layer lists "app,external,keyboard"), each
// answering nothing on a bad word after recording why. The first reason recorded
// is kept, so a line reports its first mistake.
//
// Thread rule: one thread; the reader writes the error string it was given.

#include <optional>
#include <string>
#include <vector>

#include "CoreGraphics/CoreGraphics.h"
#include "springboard/device.h"

namespace sim::scenario {

// The language's geometry, which the help states: positions and distances (touch
// points, drag distances, a frame's X and Y) from -max_coordinate to max_coordinate,
// sizes (a frame's width and height, the screen's sides) up to max_extent: ten
// thousand points, far beyond any screen and far inside what layout arithmetic
// carries without overflowing.
inline constexpr double max_coordinate = 10'000;
inline constexpr double max_extent = 10'000;

class ValueReader {
public:
    explicit ValueReader(std::string& error) : m_error(error) {}

    // A finite decimal number ("1.5", "-2", "+3", "1e2").
    std::optional<double> number(const std::string& word, const char* what);
    // A number from low to high; `unit` ends the range in the reason ("points").
    std::optional<double> number_in(const std::string& word, const char* what, double low, double high,
                                    const char* unit);
    // A position or distance in points, within max_coordinate either way.
    std::optional<double> coordinate(const std::string& word, const char* what);
    // A whole number from low to high.
    std::optional<long> integer(const std::string& word, const char* what, long low, long high);
    // Seconds from 0 (or above 0) to high.
    std::optional<double> seconds(const std::string& word, const char* what, double high, bool allow_zero);
    // "X,Y,W,H": X and Y coordinates, a width and height above 0 up to max_extent.
    std::optional<CGRect> rect(const std::string& text, const char* what);
    // "app,external,keyboard" in any order and number, or "none".
    std::optional<std::vector<springboard::LayerKind>> layer_list(const std::string& text);

    // Records a reason (unless one is recorded already); answers false.
    bool fail(std::string message);

private:
    std::string& m_error;
};

// Splits "key=value"; false when the word has no '='.
bool split_option(const std::string& word, std::string& key, std::string& value);
// The parts of a comma-separated list, empty parts included.
std::vector<std::string> split_commas(const std::string& text);

}  // namespace sim::scenario
