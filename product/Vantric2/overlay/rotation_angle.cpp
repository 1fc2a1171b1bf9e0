#include "overlay/rotation_angle.h"

namespace overlay {

namespace {

std::int32_t g_angle = 0;

struct AngleRow {
    long orientation;
    std::int32_t degrees;
};

constexpr AngleRow device_angles[] = {{1, 0}, {3, 90}, {4, 270}};
constexpr AngleRow status_bar_angles[] = {{1, 0}, {3, 270}, {4, 90}};

template <std::size_t N>
void set_from(const AngleRow (&table)[N], long orientation) {
    for (const AngleRow& row : table)
        if (row.orientation == orientation) g_angle = row.degrees;
}

}  // namespace

void set_angle_from_device(long orientation) { set_from(device_angles, orientation); }
void set_angle_from_status_bar(long orientation) { set_from(status_bar_angles, orientation); }

std::int32_t current_angle_degrees() { return g_angle; }

double current_angle_radians() {
    constexpr double pi = 3.141592653589793;
    return double(g_angle) * pi / 180.0;
}

}  // namespace overlay
