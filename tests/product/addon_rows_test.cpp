/*
 * Checks which library supplies the code behind a method once the device has booted. Each case
 * boots an OS version and idiom with both libraries, then asks the runtime for a method's
 * implementation and maps that address back to the file it was loaded from. Comparing the file
 * name with the add-on's shows whether a replacement was installed. A last test renames the add-on
 * so that it loads first and expects the same division of methods.
 */
#include <gtest/gtest.h>

#include <dlfcn.h>

#include <filesystem>
#include <string>

#include "booted_device.h"
#include "objc/message.h"
#include "objc/ref.h"
#include "platform/device_fs.h"

using namespace objc;
using namespace objc::literals;
using namespace product_test;

namespace {

// Which image an implementation lives in, by its file name.
std::string image_of(IMP imp) {
    // dladdr returns zero when no loaded image contains the address. That case, a null
    // implementation and a missing path all give an empty string, which matches neither library
    // name, so a failed lookup cannot pass for an installed row.
    Dl_info info{};
    if (!imp || !::dladdr(reinterpret_cast<void*>(imp), &info) || !info.dli_fname) return "";
    return std::filesystem::path(info.dli_fname).filename().string();
}

std::string instance_image(const char* cls, const char* sel) {
    return image_of(class_getMethodImplementation(objc_getClass(cls), sel_registerName(sel)));
}
std::string class_image(const char* cls, const char* sel) {
    // Class methods are stored on the metaclass; a lookup on the class itself would search its
    // instance methods.
    return image_of(class_getMethodImplementation(objc_getMetaClass(cls), sel_registerName(sel)));
}

const std::string addon = "Vantric2iOS14Fix.dylib";

struct Rows {
    // In the table below each gate is open from the major version in its name upward, so 14.8
    // opens gate14 and gate13 but not gate15.
    bool gate15, gate14, gate13;
};

struct VersionCase {
    device::OSVersion os;
    // Zero stands for a phone and nonzero for a pad, as the names printed for the cases show.
    long idiom;
    Rows rows;
};

// GoogleTest finds this by argument-dependent lookup and uses it to print the parameter of a
// failing case, so it must stay in the same namespace as VersionCase.
void PrintTo(const VersionCase& c, std::ostream* out) {
    *out << c.os.major << "." << c.os.minor << "." << c.os.patch << (c.idiom ? " pad" : " phone");
}

class AddOnGates : public ::testing::TestWithParam<VersionCase> {};

TEST_P(AddOnGates, InstallTheRowsEachVersionNeeds) {
    const VersionCase& c = GetParam();
    DeviceSetup setup = standard_setup(c.os, c.idiom);
    setup.libraries = Libraries::main_and_addon;
    springboard::BootReport report = boot(setup);
    // Both libraries load on all the versions listed, 12.5 included. The gates therefore decide
    // about single methods, not about whether the add-on is loaded.
    EXPECT_EQ(report.loader.loaded.size(), 2u);
    bool g15 = c.rows.gate15, g14 = c.rows.gate14, g13 = c.rows.gate13;
    // Comparing the result with the gate tests both directions: on 15.0 the method must come from
    // the add-on, and on 14.8 it must not.
    EXPECT_EQ(class_image("FWFlexHelper", "getFBScene:") == addon, g15);
    EXPECT_EQ(class_image("FWFlexHelper", "wakeUpScene:") == addon, g15);
    EXPECT_EQ(class_image("FWFlexHelper", "sleepScene:") == addon, g15);
    EXPECT_EQ(class_image("FWFlexHelper", "getFBSceneLayer:"), "Vantric2.dylib") << "never replaced";
    EXPECT_EQ(instance_image("_UISceneLayerHostContainerView", "initWithScene:") == addon, g15);
    EXPECT_EQ(instance_image("SBAppLayout", "rolesToLayoutItemsMap") == addon, g14);
    EXPECT_EQ(instance_image("FWWindowView", "updateLayers") == addon, g14);
    EXPECT_EQ(instance_image("FWWindowView", "closeButtonAction:") == addon, g14);
    EXPECT_EQ(instance_image("FWWindowView", "initWithContentView:identifier:scene:") == addon, g14);
    EXPECT_EQ(instance_image("FWWindowView", "minButtonAction:") == addon, g14);
    EXPECT_EQ(instance_image("SBAppSwitcherPageView", "FWlongPressAction:") == addon, g13);
    EXPECT_EQ(instance_image("SBIconView", "applicationShortcutItems"), addon) << "ungated";
    EXPECT_EQ(class_image("SBIconView", "activateShortcut:withBundleIdentifier:forIconView:"), addon) << "ungated";
    // The main library's own rows are in place on every version.
    EXPECT_EQ(instance_image("SBAppLayout", "FWbundleIdentifier"), "Vantric2.dylib");
    EXPECT_NE(overlay(), nil);
}

const VersionCase version_cases[] = {
    {{12, 5, 0}, 0, {false, false, false}}, {{13, 7, 0}, 0, {false, false, true}},
    {{14, 8, 0}, 0, {false, true, true}},   {{14, 8, 0}, 1, {false, true, true}},
    {{15, 0, 0}, 0, {true, true, true}},    {{15, 0, 0}, 1, {true, true, true}},
    {{16, 2, 0}, 0, {true, true, true}},
};

INSTANTIATE_TEST_SUITE_P(Versions, AddOnGates, ::testing::ValuesIn(version_cases),
                         [](const auto& info) {
                             // Test names may hold only letters, digits and underscores and must
                             // be unique, so dots become underscores and the idiom is part of the
                             // name. The two 14.8 rows become os14_8_phone and os14_8_pad.
                             const VersionCase& c = info.param;
                             return "os" + std::to_string(c.os.major) + "_" + std::to_string(c.os.minor) +
                                    (c.idiom ? "_pad" : "_phone");
                         });

}  // namespace

// The add-on loaded first loads the main library itself; the result is the same.
TEST(AddOnLoading, EitherLibraryMayBeLoadedFirst) {
    DeviceSetup setup = standard_setup({15, 0, 0});
    setup.libraries = Libraries::main_and_addon;
    const std::string folder = "/Library/MobileSubstrate/DynamicLibraries/";
    // "0..." sorts before "Vantric2.dylib".
    setup.moves[folder + "Vantric2iOS14Fix.dylib"] = folder + "0Vantric2iOS14Fix.dylib";
    // A library and its filter list are matched by base name, so both files have to be renamed
    // together.
    setup.moves[folder + "Vantric2iOS14Fix.plist"] = folder + "0Vantric2iOS14Fix.plist";
    springboard::BootReport report = boot(setup);
    ASSERT_EQ(report.loader.loaded.size(), 2u);
    // The order is asserted before the methods are, because without it the test could pass with
    // the libraries loaded in the usual order.
    EXPECT_EQ(report.loader.loaded[0], folder + "0Vantric2iOS14Fix.dylib");
    // The implementation is reported under the new file name, since image_of reads the path the
    // library was loaded from.
    EXPECT_EQ(class_image("FWFlexHelper", "getFBScene:"), "0Vantric2iOS14Fix.dylib");
    EXPECT_EQ(instance_image("SBAppSwitcherPageView", "FWlongPressAction:"), "0Vantric2iOS14Fix.dylib");
    EXPECT_EQ(instance_image("SBAppLayout", "FWbundleIdentifier"), "Vantric2.dylib");
    EXPECT_NE(overlay(), nil) << "the main library's launch hook ran once";
}
