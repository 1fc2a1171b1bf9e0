#pragma once

// How the summary writes what it tells: numbers rounded to two decimals, points
// and rectangles in parentheses, windows by number and title, orientations and
// layer kinds by name, apps by their display names.
//
// Thread rule: main thread only (app_name reads the home screen).

#include <string>
#include <vector>

#include "CoreGraphics/CoreGraphics.h"
#include "springboard/device.h"

namespace sim::runner {

// "12.35", "446", never "-0".
std::string number_words(double value);
// "(0, 100)"
std::string point_words(CGPoint point);
// "(0, 100, 195, 446)"
std::string rect_words(CGRect rect);
// "window 0 \"Notes\"", or "window 0" without a title.
std::string window_words(std::size_t index, const std::string& title);
// A device orientation (0 to 6: unknown, portrait, upside down, landscape left,
// landscape right, face up, face down) by name; "unknown" out of range.
const char* device_orientation_name(long orientation);
// An interface orientation (1 to 4) by name: its landscape values are the device's
// the other way round (the interface turns against the device), so 3 is landscape
// right; "unknown" otherwise.
const char* interface_orientation_name(long orientation);
// "app, keyboard", or "none".
std::string layer_words(const std::vector<springboard::LayerKind>& kinds);
// A step's text as a file name (step screenshots, a matrix's contact sheets):
// lower-case letters and digits, each run of anything else one '-', at most 40
// characters; "step" when nothing is left.
std::string step_slug(const std::string& text);
// The app's display name, or the identifier when it is not installed.
std::string app_name(const std::string& bundle_identifier);

}  // namespace sim::runner
