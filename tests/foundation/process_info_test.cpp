/*
 * Sets a known device version, then checks that NSProcessInfo reports it and compares it with
 * asked-for versions by major, then minor, then patch number.
 */
#include <gtest/gtest.h>

#include "Foundation/Foundation.h"
#include "platform/os_version.h"

using namespace objc;
using namespace objc::literals;

TEST(ProcessInfo, ComparesAgainstTheDevicesVersionMajorFirst) {
    device::set_os_version({14, 4, 2});
    id info = send<id>(objc_getClass("NSProcessInfo"), "processInfo"_sel);
    ASSERT_NE(info, nil);
    EXPECT_EQ(send<id>(objc_getClass("NSProcessInfo"), "processInfo"_sel), info) << "one object for the process";

    NSOperatingSystemVersion running = send<NSOperatingSystemVersion>(info, "operatingSystemVersion"_sel);
    EXPECT_EQ(running.majorVersion, 14);
    EXPECT_EQ(running.minorVersion, 4);
    EXPECT_EQ(running.patchVersion, 2);

    struct Case {
        NSOperatingSystemVersion asked;
        bool expected;
        const char* label;
    };
    // The first part that differs decides. For 14.3.9 against 14.4.2 the minor 3 is below 4, so
    // the answer is yes and patch 9 is not weighed against 2.
    const Case cases[] = {
        {{14, 4, 2}, true, "equal"},
        {{14, 4, 1}, true, "lower patch"},
        {{14, 4, 3}, false, "higher patch"},
        {{14, 5, 0}, false, "higher minor"},
        {{14, 3, 9}, true, "lower minor, higher patch"},
        {{13, 9, 9}, true, "lower major, higher minor"},
        {{15, 0, 0}, false, "higher major"},
        {{15, 0, -1}, false, "major first, whatever follows"},
        {{0, 0, 0}, true, "zero"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(send<BOOL>(info, "isOperatingSystemAtLeastVersion:"_sel, c.asked), c.expected) << c.label;
    // B is the BOOL result, @ the receiver, : the selector, and the braces hold the struct's name
    // and its three 64-bit integers.
    EXPECT_EQ((objc::method_encoding<BOOL, NSOperatingSystemVersion>()), "B@:{NSOperatingSystemVersion=qqq}");
}
