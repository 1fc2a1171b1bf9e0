/*
 * Checks the instance variables of classes built at run time: typed state that an IvarBlock lays
 * into instances, and raw variables added by name, size and alignment. Each test adds its storage
 * first, registers the class, which fixes the layout, and then makes a subclass and reads through
 * it. The two blocks at file scope act as keys: s_settings(object) gives the state of one
 * instance, and expose or add_property lets runtime callers reach a member of it.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "test_classes.h"

using namespace objc;
using namespace objc::literals;

namespace {

struct SettingsState {
    double frame[4] = {0, 0, 0, 0};
    bool foreground = false;
    Ref<> owner;
};
IvarBlock<SettingsState> s_settings;

struct Counted {
    // Goes up on default construction and down on destruction, so a return to zero shows that the
    // storage ran its destructors.
    static inline int live = 0;
    Counted() { ++live; }
    ~Counted() { --live; }
};
struct CountedState {
    Counted counted;
    long is_open = 0;
    Ref<> title;
};
IvarBlock<CountedState> s_counted;

}  // namespace

TEST(Ivar, NamedVariablesAreFoundOnTheClassAndItsSubclasses) {
    Class settings = make_class("Settings");
    s_settings.add_to(settings);
    s_settings.expose(settings, "_foreground", &SettingsState::foreground);
    s_settings.expose(settings, "_owner", &SettingsState::owner);
    objc_registerClassPair(settings);
    Class mutable_settings = make_class("MutableSettings", settings);
    objc_registerClassPair(mutable_settings);

    Ref<> object = adopt(send<id>(send<id>(mutable_settings, "alloc"_sel), "init"_sel));
    Ivar foreground = class_getInstanceVariable(object_getClass(object), "_foreground");
    ASSERT_NE(foreground, nullptr) << "inherited variables are found";
    EXPECT_STREQ(ivar_getTypeEncoding(foreground), "B");
    // The platform's callers write the flag as one byte at the variable's offset.
    *(reinterpret_cast<unsigned char*>(object.get()) + ivar_getOffset(foreground)) = 1;
    // Reads through the typed accessor what was written at the raw offset, so expose must publish
    // the member's real place in the instance.
    EXPECT_TRUE(s_settings(object).foreground);

    Ref<> owner = adopt(send<id>(objc_getClass("NSObject"), "new"_sel));
    s_settings(object).owner = owner;
    Ivar owner_ivar = class_getInstanceVariable(object_getClass(object), "_owner");
    EXPECT_STREQ(ivar_getTypeEncoding(owner_ivar), "@");
    EXPECT_EQ(object_getIvar(object, owner_ivar), owner.get()) << "object variables read as references";

    EXPECT_EQ(class_getInstanceVariable(object_getClass(object), "_missing"), nullptr);
    EXPECT_EQ(class_getInstanceVariable(Nil, "_foreground"), nullptr);
    EXPECT_EQ(object_getIvar(nil, owner_ivar), nil);
    EXPECT_EQ(object_getIvar(object, nullptr), nil);
}

TEST(Ivar, RawVariablesAreLaidOutAfterTheSuperclass) {
    Class base = make_class("RawBase");
    ASSERT_TRUE(class_addIvar(base, "_count", sizeof(long), alignof(long), "q"));
    EXPECT_FALSE(class_addIvar(base, "_count", sizeof(long), alignof(long), "q")) << "names are unique";
    objc_registerClassPair(base);
    EXPECT_FALSE(class_addIvar(base, "_late", 1, 1, "c")) << "layout is fixed at registration";
    Class derived = make_class("RawDerived", base);
    ASSERT_TRUE(class_addIvar(derived, "_flag", 1, 1, "c"));
    objc_registerClassPair(derived);
    // With _count at offset 8 and an 8-byte long, _flag may start at 16 at the earliest; a later
    // start is allowed for alignment.
    EXPECT_GE(ivar_getOffset(class_getInstanceVariable(derived, "_flag")),
              ivar_getOffset(class_getInstanceVariable(derived, "_count")) + std::ptrdiff_t(sizeof(long)));
    EXPECT_GE(class_getInstanceSize(derived), class_getInstanceSize(base) + 1);
}

TEST(Ivar, StorageIsConstructedAndDestroyedWithTheInstance) {
    Class cls = make_class("Counted");
    s_counted.add_to(cls);
    add_property<s_counted, &CountedState::is_open>(cls, "isOpen");
    add_property<s_counted, &CountedState::title>(cls, "title");
    objc_registerClassPair(cls);
    Class child = make_class("CountedChild", cls);
    objc_registerClassPair(child);

    Ref<> title = adopt(send<id>(objc_getClass("NSObject"), "new"_sel));
    {
        // The state was added to the parent, yet an instance of the child must hold one
        // constructed Counted, not none or two.
        Ref<> object = adopt(send<id>(send<id>(child, "alloc"_sel), "init"_sel));
        EXPECT_EQ(Counted::live, 1);
        send(object, "setIsOpen:"_sel, 1L);
        EXPECT_EQ(send<long>(object, "isOpen"_sel), 1);
        send(object, "setTitle:"_sel, title);
        EXPECT_EQ(send<id>(object, "title"_sel), title.get());
        // One reference is the local title, the other the stored one; after the inner scope the
        // local alone is left and the count falls to 1.
        EXPECT_EQ(objc_retainCount(title), 2) << "object properties are strong";
    }
    EXPECT_EQ(Counted::live, 0);
    EXPECT_EQ(objc_retainCount(title), 1) << "disposal releases what the storage held";
}
