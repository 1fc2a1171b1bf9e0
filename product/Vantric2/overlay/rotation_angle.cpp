/*
 * Looks an orientation up in one of two tables and keeps the angle found in a single variable,
 * which both setters write and both getters read.
 */
#include "overlay/rotation_angle.h"

#include <numbers>

namespace overlay {

namespace {

std::int32_t g_angle = 0;

struct AngleRow {
    long orientation;
    std::int32_t degrees;
};

constexpr AngleRow device_angles[] = {
    {UIDeviceOrientationPortrait, 0},
    {UIDeviceOrientationLandscapeLeft, 90},
    {UIDeviceOrientationLandscapeRight, 270},
};
constexpr AngleRow status_bar_angles[] = {
    {UIInterfaceOrientationPortrait, 0},
    {UIInterfaceOrientationLandscapeRight, 270},
    {UIInterfaceOrientationLandscapeLeft, 90},
};

// A phone turned to landscape left and then laid flat matches no row the second time and stays at
// 90.
template <std::size_t N>
void set_from(const AngleRow (&table)[N], long orientation) {
    for (const AngleRow& row : table)
        if (row.orientation == orientation) g_angle = row.degrees;
}

}  // namespace

void set_angle_from_device(UIDeviceOrientation orientation) { set_from(device_angles, orientation); }
void set_angle_from_status_bar(UIInterfaceOrientation orientation) { set_from(status_bar_angles, orientation); }

std::int32_t current_angle_degrees() { return g_angle; }

// Widened before the arithmetic; 270 gives about 4.712.
double current_angle_radians() { return double(g_angle) * std::numbers::pi / 180.0; }

}  // namespace overlay
