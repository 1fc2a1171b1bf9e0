#pragma once

// What the simulated home screen models, for tools that describe it (vantric-sim's
// `info`) and for the home screen itself, which reads the same rows: the OS
// versions and how its classes differ between them, and the idioms with what
// differs between a phone's home screen and a pad's. Plain data; no boot needed.
//
// Thread rule: any thread.

#include <cstddef>
#include <string>
#include <vector>

#include "CoreGraphics/CoreGraphics.h"
#include "platform/export.h"
#include "platform/os_version.h"

namespace springboard {

// The oldest system whose home screen is modelled; a version later than every
// difference's has all of them.
inline constexpr device::OSVersion oldest_modelled_version{12, 0, 0};

// One place where the home screen's classes differ from a version on.
struct VersionDifference {
    device::OSVersion since;
    std::string before;  // the older system
    std::string from;    // `since` and later
};
// In the home screen's table order.
PLATFORM_API std::vector<VersionDifference> version_differences();

// What differs between the idioms' home screens.
struct IdiomTraits {
    long idiom = 0;             // UIUserInterfaceIdiom: 0 phone, 1 pad
    const char* name = "";      // "phone", "pad"
    CGSize default_screen{};    // when no screen size is configured
    std::size_t icon_columns = 0;
    std::size_t switcher_columns = 0;
    double status_bar_height = 0;
    bool dock_spans_screen = false;  // else a platter centred at the bottom
    // Turning the device upside down turns the status bar too.
    bool status_bar_follows_upside_down = false;
    // On a screen wider than high, an app with no orientation of its own starts in
    // landscape; otherwise every app starts in portrait.
    bool landscape_screen_starts_apps_landscape = false;
};
// Phone first, then pad.
PLATFORM_API const std::vector<IdiomTraits>& idiom_traits();
// The idiom's row; a phone's for an unknown idiom.
PLATFORM_API const IdiomTraits& traits_of(long idiom);

// An app's scene with no frame of its own fills the screen's portrait space: its
// short side wide, its long side high.
PLATFORM_API CGRect default_scene_frame(CGSize screen);
// An app with no orientation of its own: landscape right (3) where the idiom starts
// apps in landscape on a screen wider than high, else portrait (1).
PLATFORM_API long default_interface_orientation(long idiom, CGSize screen);

}  // namespace springboard
