/*
 * Checks how an Objective-C runtime makes classes, finds them by name and links them to their
 * metaclasses, and that selectors are unique. A class is first allocated under its superclass,
 * then registered, and only then can a lookup by name return it. The class table is shared by the
 * whole process and nothing here removes a class from it, so the tests take fresh names for those
 * they look up. One test reads the table from several threads while another thread adds to it.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "test_classes.h"

using namespace objc;
using namespace objc::literals;

TEST(ClassTable, ClassesAreFoundByNameOnceRegistered) {
    std::string name = unique_class_name("Widget");
    Class cls = objc_allocateClassPair(objc_getClass("NSObject"), name.c_str(), 0);
    ASSERT_NE(cls, nullptr);
    EXPECT_EQ(objc_getClass(name.c_str()), nullptr) << "not usable before registration";
    objc_registerClassPair(cls);
    EXPECT_EQ(objc_getClass(name.c_str()), cls);
    EXPECT_STREQ(class_getName(cls), name.c_str());
    // Once the name is registered, allocation itself refuses it with null, so no second class
    // reaches registration.
    EXPECT_EQ(objc_allocateClassPair(objc_getClass("NSObject"), name.c_str(), 0), nullptr) << "a name is taken once";
    EXPECT_EQ(objc_getClass("NoSuchClassAnywhere"), nullptr);
    EXPECT_EQ(objc_getClass(nullptr), nullptr);
}

// Lookups take no lock: they run while other threads register classes and the
// table grows under them, and find every class registered before they began.
TEST(ClassTable, LookupsRaceRegistrationsAndGrowth) {
    // These are registered before a reader thread starts, so the readers must find each of them on
    // every pass.
    std::vector<std::string> early;
    for (int i = 0; i < 100; ++i) {
        early.push_back(unique_class_name("Early"));
        objc_registerClassPair(objc_allocateClassPair(objc_getClass("NSObject"), early.back().c_str(), 0));
    }
    std::atomic<bool> registering{true};
    std::atomic<int> misses{0};
    std::vector<std::thread> readers;
    for (int r = 0; r < 3; ++r)
        readers.emplace_back([&] {
            // The body runs before the flag is tested, so each reader makes at least one full pass
            // even if the main thread has already finished registering.
            do {
                for (const std::string& name : early)
                    if (!objc_getClass(name.c_str())) ++misses;
                // An unknown name that yields a class is as wrong as a known one that yields none,
                // so it adds to the same count.
                if (objc_getClass("NoSuchClassAnywhere")) ++misses;
            } while (registering);
        });
    std::vector<std::pair<std::string, Class>> late;
    for (int i = 0; i < 2000; ++i) {
        std::string name = unique_class_name("Late");
        Class cls = objc_allocateClassPair(objc_getClass("NSObject"), name.c_str(), 0);
        objc_registerClassPair(cls);
        late.emplace_back(name, cls);
    }
    // Must come before the joins, since the readers loop until they see it cleared.
    registering = false;
    for (std::thread& reader : readers) reader.join();
    EXPECT_EQ(misses, 0);
    // Compares the class itself and not just its presence, to catch entries lost or mixed up while
    // the table grew.
    for (const auto& [name, cls] : late) EXPECT_EQ(objc_getClass(name.c_str()), cls) << name;
}

// Two classes allocated under one name before either is registered: the name finds
// the one registered last.
TEST(ClassTable, ANameRegisteredTwiceFindsTheLaterClass) {
    std::string name = unique_class_name("Twice");
    Class first = objc_allocateClassPair(objc_getClass("NSObject"), name.c_str(), 0);
    // Has to come before the first registration, because a name already registered cannot be
    // allocated again.
    Class second = objc_allocateClassPair(objc_getClass("NSObject"), name.c_str(), 0);
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    objc_registerClassPair(first);
    objc_registerClassPair(second);
    EXPECT_EQ(objc_getClass(name.c_str()), second);
}

// Builds a chain of three, NSObject, Base and Derived, and registers each class before the next is
// derived from it. Metaclasses have a parallel superclass chain, but the class of each is the root
// metaclass, which is also its own class.
TEST(ClassTable, MetaclassesFollowThePlatformShape) {
    Class root = objc_getClass("NSObject");
    Class base = make_class("Base");
    objc_registerClassPair(base);
    Class derived = make_class("Derived", base);
    objc_registerClassPair(derived);

    Class meta = object_getClass(derived);
    EXPECT_TRUE(class_isMetaClass(meta));
    EXPECT_EQ(class_getSuperclass(meta), object_getClass(base));
    EXPECT_EQ(object_getClass(meta), object_getClass(root)) << "every metaclass's class is the root metaclass";
    EXPECT_EQ(class_getSuperclass(object_getClass(root)), root) << "the root metaclass inherits from the root class";
    EXPECT_EQ(object_getClass(object_getClass(root)), object_getClass(root));
    EXPECT_EQ(objc_getMetaClass(class_getName(derived)), meta);
}

TEST(ClassTable, RootMethodsAnswerForClassesAndInstances) {
    Class base = make_class("Kind");
    objc_registerClassPair(base);
    Class derived = make_class("KindChild", base);
    objc_registerClassPair(derived);
    // alloc and new return a reference the caller owns, so adopt takes it over without another
    // retain.
    Ref<> object = adopt(send<id>(send<id>(derived, "alloc"_sel), "init"_sel));

    EXPECT_EQ(send<Class>(object, "class"_sel), derived);
    EXPECT_EQ(send<Class>(derived, "class"_sel), derived) << "a class answers itself";
    EXPECT_TRUE(send<BOOL>(object, "isKindOfClass:"_sel, base)) << "subclasses count";
    EXPECT_FALSE(send<BOOL>(object, "isMemberOfClass:"_sel, base));
    Ref<> plain = adopt(send<id>(base, "new"_sel));
    EXPECT_FALSE(send<BOOL>(plain, "isKindOfClass:"_sel, derived));
    // A class's own class is its metaclass, so the search climbs the metaclasses. It reaches
    // NSObject only because the root metaclass has the root class as its superclass, and
    // respondsToSelector: finds isKindOfClass: below by the same link.
    EXPECT_TRUE(send<BOOL>(derived, "isKindOfClass:"_sel, objc_getClass("NSObject"))) << "classes are objects too";
    EXPECT_TRUE(send<BOOL>(object, "respondsToSelector:"_sel, "init"_sel));
    EXPECT_FALSE(send<BOOL>(object, "respondsToSelector:"_sel, "alloc"_sel)) << "alloc is a class method";
    EXPECT_TRUE(send<BOOL>(derived, "respondsToSelector:"_sel, "alloc"_sel));
    EXPECT_TRUE(send<BOOL>(derived, "respondsToSelector:"_sel, "isKindOfClass:"_sel))
        << "classes answer the root class's instance methods";
}

// Selectors are compared as pointers, so code may test them with == only if equal names give the
// same one, whether they come from the literal or from registration.
TEST(ClassTable, SelectorsAreInterned) {
    EXPECT_EQ(sel_registerName("frame"), sel_registerName("frame"));
    EXPECT_NE(sel_registerName("frame"), sel_registerName("bounds"));
    EXPECT_EQ("frame"_sel, sel_registerName("frame"));
    EXPECT_STREQ(sel_getName("setFrame:"_sel), "setFrame:");
}
