#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "substrate/substrate.h"
#include "test_classes.h"

using namespace objc;
using namespace objc::literals;

namespace {

std::vector<std::string> g_calls;

long base_value(id, SEL, long x) {
    g_calls.push_back("base");
    return x + 1;
}
long base_value_v2(id, SEL, long x) {
    g_calls.push_back("base v2");
    return x + 100;
}
long (*g_previous)(id, SEL, long) = nullptr;
long replacement(id self, SEL sel, long x) {
    g_calls.push_back("replacement");
    return g_previous(self, sel, x) * 10;
}
long (*g_outer_previous)(id, SEL, long) = nullptr;
long outer(id self, SEL sel, long x) {
    g_calls.push_back("outer");
    return g_outer_previous(self, sel, x) + 5;
}
id class_make(id self, SEL) { return objc_autorelease(class_createInstance(reinterpret_cast<Class>(self), 0)); }
id (*g_previous_make)(id, SEL) = nullptr;
int g_makes = 0;
id counting_make(id self, SEL sel) {
    ++g_makes;
    return g_previous_make(self, sel);
}
double wrong(id, SEL, long) { return 0; }

Ref<> make(Class cls) { return adopt(send<id>(send<id>(cls, "alloc"_sel), "init"_sel)); }

struct Fixture : ::testing::Test {
    Class base = make_class("Hooked");
    Class derived = nullptr;
    void SetUp() override {
        add_method(base, "value:"_sel, &base_value);
        add_class_method(base, "make"_sel, &class_make);
        objc_registerClassPair(base);
        derived = make_class("HookedChild", base);
        objc_registerClassPair(derived);
        g_calls.clear();
    }
};

}  // namespace

TEST_F(Fixture, TheReplacementRunsAndThePreviousImplementationIsKept) {
    Ref<> object = make(base);
    EXPECT_EQ(send<long>(object, "value:"_sel, 1L), 2) << "warm the cache first";
    g_calls.clear();
    substrate::hook_message(base, "value:"_sel, &replacement, &g_previous);
    EXPECT_EQ(g_previous, &base_value);
    EXPECT_EQ(send<long>(object, "value:"_sel, 1L), 20);
    EXPECT_EQ(g_calls, (std::vector<std::string>{"replacement", "base"})) << "previous runs exactly once per call";
    EXPECT_STREQ(method_getTypeEncoding(class_getInstanceMethod(base, "value:"_sel)), "q@:q") << "encoding kept";
}

TEST_F(Fixture, HooksStackInOrder) {
    substrate::hook_message(base, "value:"_sel, &replacement, &g_previous);
    substrate::hook_message(base, "value:"_sel, &outer, &g_outer_previous);
    Ref<> object = make(derived);
    EXPECT_EQ(send<long>(object, "value:"_sel, 1L), 25);
    EXPECT_EQ(g_calls, (std::vector<std::string>{"outer", "replacement", "base"}));
}

TEST_F(Fixture, AMissingClassOrSelectorDoesNothingAndLeavesTheSlot) {
    auto sentinel = reinterpret_cast<long (*)(id, SEL, long)>(&base_value_v2);
    g_previous = sentinel;
    MSHookMessageEx(Nil, "value:"_sel, reinterpret_cast<IMP>(&replacement), reinterpret_cast<IMP*>(&g_previous));
    EXPECT_EQ(g_previous, sentinel);
    substrate::hook_message(objc_getClass("NoSuchClass"), "value:"_sel, &replacement, &g_previous);
    EXPECT_EQ(g_previous, sentinel);
    substrate::hook_message(base, "noSuchSelector:"_sel, &replacement, &g_previous);
    EXPECT_EQ(g_previous, sentinel);
    Ref<> object = make(base);
    EXPECT_EQ(send<long>(object, "value:"_sel, 1L), 2);
}

TEST_F(Fixture, HookingAnInheritedMethodFollowsTheSuperclassAtEachCall) {
    Ref<> child = make(derived);
    Ref<> parent = make(base);
    EXPECT_EQ(send<long>(child, "value:"_sel, 1L), 2);
    substrate::hook_message(derived, "value:"_sel, &replacement, &g_previous);
    EXPECT_EQ(method_getClass(class_getInstanceMethod(derived, "value:"_sel)), derived) << "an override was added";
    g_calls.clear();
    EXPECT_EQ(send<long>(child, "value:"_sel, 1L), 20);
    EXPECT_EQ(send<long>(parent, "value:"_sel, 1L), 2) << "the superclass is untouched";
    EXPECT_EQ(g_calls, (std::vector<std::string>{"replacement", "base", "base"}));

    // A later replacement on the superclass is what the slot calls from then on.
    replace_method(base, "value:"_sel, &base_value_v2);
    g_calls.clear();
    EXPECT_EQ(send<long>(child, "value:"_sel, 1L), 1010);
    EXPECT_EQ(g_calls, (std::vector<std::string>{"replacement", "base v2"}));
}

TEST_F(Fixture, ClassMethodsAreHookedOnTheMetaclass) {
    substrate::hook_message(object_getClass(base), "make"_sel, &counting_make, &g_previous_make);
    AutoreleasePool pool;
    id made = send<id>(derived, "make"_sel);
    EXPECT_EQ(object_getClass(made), derived);
    EXPECT_EQ(g_makes, 1);
}

TEST_F(Fixture, TheTypedHookChecksTheReplacementsSignature) {
    double (*slot)(id, SEL, long) = nullptr;
    EXPECT_DEATH(substrate::hook_message(base, "value:"_sel, &wrong, &slot), "declared as 'q@:q' but its function type is 'd@:q'");
}
