// Each app's own colour, which its icon, its switcher card and a renderer's picture
// of its face share. A fixed hash of the bundle identifier picks the hue, so an app
// has the same colour in every run and on every host.

#include <cmath>
#include <cstdint>

#include "springboard/device_readout.h"

namespace springboard {

namespace {

AppColor from_hsv(double hue, double saturation, double value) {
    const double c = value * saturation;
    const double h = std::fmod(hue, 360.0) / 60.0;
    const double x = c * (1 - std::fabs(std::fmod(h, 2.0) - 1));
    double r = 0, g = 0, b = 0;
    if (h < 1)
        r = c, g = x;
    else if (h < 2)
        r = x, g = c;
    else if (h < 3)
        g = c, b = x;
    else if (h < 4)
        g = x, b = c;
    else if (h < 5)
        r = x, b = c;
    else
        r = c, b = x;
    const double m = value - c;
    return {r + m, g + m, b + m};
}

}  // namespace

AppColor app_color(const std::string& bundle_identifier) {
    // FNV-1a, then mixed so that its low bits (the hue) depend on every byte:
    // neighbouring identifiers ("...maps", "...music") land far apart.
    std::uint32_t hash = 2166136261u;
    for (unsigned char c : bundle_identifier) {
        hash ^= c;
        hash *= 16777619u;
    }
    hash = (hash ^ (hash >> 15)) * 0x2c1b3c6du;
    return from_hsv(hash % 360, 0.55 + 0.1 * ((hash >> 9) % 3), 0.72 + 0.08 * ((hash >> 12) % 3));
}

}  // namespace springboard
