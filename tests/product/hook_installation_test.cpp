/*
 * Checks that loading the main library adds its methods to the home screen's classes, and that a
 * boot with it also creates the overlay. The runtime is queried after a normal boot, after a boot
 * that lacks one of the hooked classes, and around a load done by hand on a device booted without
 * the libraries.
 */
#include <gtest/gtest.h>

#include <dlfcn.h>

#include "Foundation/Foundation.h"
#include "booted_device.h"
#include "objc/message.h"
#include "objc/ref.h"
#include "substrate/loader.h"

using namespace objc;
using namespace objc::literals;
using namespace product_test;

namespace {

// The method lookup also searches superclasses, so the owner is compared to rule out an inherited
// method. A missing class or selector finds no method and gives false.
bool has_own_method(const char* class_name, const char* selector) {
    Method m = class_getInstanceMethod(objc_getClass(class_name), sel_registerName(selector));
    return m && method_getClass(m) == objc_getClass(class_name);
}

}  // namespace

TEST(HookInstallation, EveryRowIsInPlaceAfterBoot) {
    springboard::BootReport report = boot(standard_setup());
    ASSERT_EQ(report.loader.loaded.size(), 1u);
    EXPECT_EQ(report.loader.loaded[0], "/Library/MobileSubstrate/DynamicLibraries/Vantric2.dylib");
    struct Row {
        const char* class_name;
        const char* selector;
    };
    for (Row row : {Row{"SBAppLayout", "FWbundleIdentifier"}, Row{"SBAppLayout", "FWgetSceneIdentifier"},
                    Row{"SBAppSwitcherPageView", "FWlongPressAction:"},
                    Row{"SBAppSwitcherPageView", "FWgetFBmainViewWithBundleID:"},
                    Row{"SBAppSwitcherPageView", "FWgetFBmainView"}})
        EXPECT_TRUE(has_own_method(row.class_name, row.selector)) << row.class_name << " " << row.selector;
    // The encoding stands for a void return, self, the selector and one object argument, the shape
    // of an action that receives its sender.
    EXPECT_STREQ(method_getTypeEncoding(class_getInstanceMethod(objc_getClass("SBAppSwitcherPageView"),
                                                                "FWlongPressAction:"_sel)),
                 "v@:@");
    EXPECT_NE(overlay(), nil) << "the launch hook made the overlay";
    EXPECT_NE(objc_getClass("FWWindowView"), Nil);
    EXPECT_NE(objc_getClass("FWFlexHelper"), Nil);
}

TEST(HookInstallation, AMissingClassIsSkippedAndTheRestIsInstalled) {
    DeviceSetup setup = standard_setup();
    setup.config.absent_classes = {"SBAppSwitcherPageView"};
    boot(setup);
    // Confirms that the class is really absent, without which the checks below would prove nothing
    // about skipping it.
    EXPECT_EQ(objc_getClass("SBAppSwitcherPageView"), Nil);
    EXPECT_TRUE(has_own_method("SBAppLayout", "FWbundleIdentifier"));
    EXPECT_NE(overlay(), nil) << "the row after the missing class is installed";
}

// An app layout the home screen made before the library was loaded answers the
// added methods too.
TEST(HookInstallation, AnInstanceMadeBeforeTheLoadAnswersTheAddedMethods) {
    DeviceSetup setup = standard_setup();
    setup.libraries = Libraries::none;
    boot(setup);
    AutoreleasePool pool;
    id layout = send<id>(objc_getClass("SBAppLayout"), "homeScreenAppLayout"_sel);
    ASSERT_NE(layout, nil);
    // The same instance is asked before and after the load, so the later yes can only come from
    // methods added to its existing class.
    EXPECT_FALSE(send<BOOL>(layout, "respondsToSelector:"_sel, "FWbundleIdentifier"_sel));

    // Load the main library by hand, as the loader would have.
    std::string built = std::string(VANTRIC_DEVICE_TEMPLATE) + "/Library/MobileSubstrate/DynamicLibraries/Vantric2.dylib";
    // The library installs its methods while it is being opened, so they are expected as soon as
    // this returns. A failed load ends the test here with the loader's message.
    ASSERT_NE(::dlopen(built.c_str(), RTLD_NOW), nullptr) << ::dlerror();
    EXPECT_TRUE(send<BOOL>(layout, "respondsToSelector:"_sel, "FWbundleIdentifier"_sel));
    EXPECT_EQ(send<id>(layout, "FWbundleIdentifier"_sel), nil) << "the home-screen layout has no app item";
}
