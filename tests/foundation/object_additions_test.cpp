/*
 * Checks what plain objects and classes answer to description and isEqual:, and that the functions
 * turning names into classes or selectors and back answer null for null input and for names they
 * can't resolve.
 */
#include <gtest/gtest.h>

#include <cstdio>

#include "Foundation/Foundation.h"

using namespace objc;
using namespace objc::literals;

TEST(ObjectAdditions, DescriptionsAndNameLookups) {
    AutoreleasePool pool;
    Class root = objc_getClass("NSObject");
    Ref<> plain = adopt(send<id>(root, "new"_sel));
    char expected[64];
    std::snprintf(expected, sizeof expected, "<NSObject: %p>", static_cast<void*>(plain.get()));
    EXPECT_EQ(ns::to_string(send<id>(plain, "description"_sel)), expected);
    EXPECT_EQ(ns::to_string(send<id>(objc_getClass("NSMutableArray"), "description"_sel)), "NSMutableArray");
    EXPECT_FALSE(send<BOOL>(plain, "isEqual:"_sel, adopt(send<id>(root, "new"_sel)))) << "identity for plain objects";

    EXPECT_EQ(NSClassFromString(ns::string("NSDictionary")), objc_getClass("NSDictionary"));
    EXPECT_EQ(NSClassFromString(ns::string("SBNoSuchClass")), Nil);
    // The view is 10 characters long: "NSString", a NUL and "x". A lookup that went through a C
    // string would stop at the NUL and wrongly find NSString.
    EXPECT_EQ(NSClassFromString(ns::string(std::string_view("NSString\0x", 10))), Nil);
    EXPECT_EQ(NSClassFromString(nullptr), Nil);
    EXPECT_EQ(ns::to_string(NSStringFromClass(objc_getClass("NSNumber"))), "NSNumber");
    EXPECT_EQ(NSStringFromClass(Nil), nullptr);
    EXPECT_EQ(ns::to_string(NSStringFromSelector("setObject:forKey:"_sel)), "setObject:forKey:");
    EXPECT_EQ(NSStringFromSelector(nullptr), nullptr);
    EXPECT_EQ(NSSelectorFromString(ns::string("count")), "count"_sel);
    EXPECT_EQ(NSSelectorFromString(ns::string("")), nullptr);
    EXPECT_EQ(NSSelectorFromString(nullptr), nullptr);
}
