/*
 * Turns raw values into the short texts a reader sees. Points, rectangles and windows are
 * assembled from smaller pieces, with number_words wording each coordinate so that rounding stays
 * the same throughout. The functions keep no state of their own; app_name looks through the
 * springboard's app list at the moment of the call.
 */
#include "runner/words.h"

#include <cctype>
#include <cmath>
#include <cstdio>

#include "UIKit/UIApplication.h"
#include "UIKit/UIDevice.h"
#include "json/json_writer.h"
#include "springboard/device_readout.h"

namespace sim::runner {

std::string number_words(double value) {
    // Infinity and NaN have no decimals to round or strip, so they leave here.
    if (!std::isfinite(value)) return json::format_number(value);
    double rounded = std::round(value * 100) / 100;
    // -0.001 rounds to negative zero, which equals 0 and is replaced by the plain one before
    // printing.
    if (rounded == 0) rounded = 0;  // no "-0"
    char buffer[48];
    std::snprintf(buffer, sizeof buffer, "%.2f", rounded);
    // "446.00" loses its zeros and then its point; "100.00" stops at "100.", so the zeros of the
    // whole part survive.
    std::string text = buffer;
    while (text.back() == '0') text.pop_back();
    if (text.back() == '.') text.pop_back();
    return text;
}

std::string point_words(CGPoint p) { return "(" + number_words(p.x) + ", " + number_words(p.y) + ")"; }

std::string rect_words(CGRect r) {
    return "(" + number_words(r.origin.x) + ", " + number_words(r.origin.y) + ", " + number_words(r.size.width) + ", " +
           number_words(r.size.height) + ")";
}

std::string window_words(std::size_t index, const std::string& title) {
    std::string words = "window " + std::to_string(index);
    if (!title.empty()) words += " " + json::quote(title);
    return words;
}

const char* device_orientation_name(long orientation) {
    switch (orientation) {
    case UIDeviceOrientationPortrait: return "portrait";
    case UIDeviceOrientationPortraitUpsideDown: return "upside down";
    case UIDeviceOrientationLandscapeLeft: return "landscape left";
    case UIDeviceOrientationLandscapeRight: return "landscape right";
    case UIDeviceOrientationFaceUp: return "face up";
    case UIDeviceOrientationFaceDown: return "face down";
    default: return "unknown";
    }
}

// The value 4 is "landscape left" here but "landscape right" in device_orientation_name, so the
// two functions cannot stand in for each other.
const char* interface_orientation_name(long orientation) {
    switch (orientation) {
    case UIInterfaceOrientationPortrait: return "portrait";
    case UIInterfaceOrientationPortraitUpsideDown: return "upside down";
    case UIInterfaceOrientationLandscapeLeft: return "landscape left";
    case UIInterfaceOrientationLandscapeRight: return "landscape right";
    default: return "unknown";
    }
}

std::string layer_words(const std::vector<springboard::LayerKind>& kinds) {
    if (kinds.empty()) return "none";
    std::string text;
    for (auto kind : kinds) {
        if (!text.empty()) text += ", ";
        // Whatever is neither app nor external reads as keyboard; a new kind needs its own branch.
        text += kind == springboard::LayerKind::app ? "app" : kind == springboard::LayerKind::external ? "external" : "keyboard";
    }
    return text;
}

std::string app_name(const std::string& bundle_identifier) {
    for (const auto& app : springboard::apps())
        if (app.bundle_identifier == bundle_identifier) return app.display_name;
    return bundle_identifier;
}

std::string step_slug(const std::string& text) {
    std::string out;
    for (char c : text) {
        unsigned char u = static_cast<unsigned char>(c);
        // The cast to unsigned char above matters: isalnum is undefined for negative char values.
        if (std::isalnum(u)) out += static_cast<char>(std::tolower(u));
        else if (!out.empty() && out.back() != '-') out += '-';
        // The cut can fall right after a '-', which is why trailing dashes are trimmed after the
        // loop: "Tap OK!" becomes "tap-ok-", then "tap-ok".
        if (out.size() >= 40) break;
    }
    while (!out.empty() && out.back() == '-') out.pop_back();
    return out.empty() ? "step" : out;
}

}  // namespace sim::runner
