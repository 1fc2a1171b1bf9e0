/*
 * Builds classes at run time, hooks their methods and checks three things: what a send then
 * returns, which functions ran, and what the slot for the previous implementation holds. The
 * fixture registers a base class with two methods and a child that adds none, so a test can hook
 * either an own or an inherited method. Implementations are plain functions and share state
 * through globals: g_calls keeps the order of calls, and each previous pointer links a replacement
 * to what it replaced. A replacement calls through its pointer unchecked, so the hook must have
 * filled it before the first send.
 */
#include <gtest/gtest.h>

#include <map>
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
// Multiplies where outer adds, so a result tells the order of the hooks: for x = 1, replacement
// inside outer gives (1 + 1) * 10 + 5 = 25, the reverse would give (2 + 5) * 10 = 70.
long replacement(id self, SEL sel, long x) {
    g_calls.push_back("replacement");
    return g_previous(self, sel, x) * 10;
}
long (*g_outer_previous)(id, SEL, long) = nullptr;
long outer(id self, SEL sel, long x) {
    g_calls.push_back("outer");
    return g_outer_previous(self, sel, x) + 5;
}
// For a class method self is the class that received the message, so a subclass that inherits this
// gets an instance of itself. The result is autoreleased, so the caller needs a pool in place.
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
        // Gets no methods of its own; the tests of inherited hooks depend on that.
        derived = make_class("HookedChild", base);
        objc_registerClassPair(derived);
        g_calls.clear();
    }
};

}  // namespace

TEST_F(Fixture, TheReplacementRunsAndThePreviousImplementationIsKept) {
    Ref<> object = make(base);
    // This send lets the runtime cache base_value for the selector. A hook that left the cached
    // entry in place would make the later send return 2 again instead of 20.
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
    // A known non-null value, so that a write of either null or the real implementation into the
    // slot would show.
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
    // The first "base" comes from the child's replacement calling up, the second from the send to
    // the parent, which never enters the replacement.
    EXPECT_EQ(g_calls, (std::vector<std::string>{"replacement", "base", "base"}));

    // A later replacement on the superclass is what the slot calls from then on.
    replace_method(base, "value:"_sel, &base_value_v2);
    g_calls.clear();
    // (1 + 100) * 10. A slot that had stored base_value when the hook was made would still give
    // 20.
    EXPECT_EQ(send<long>(child, "value:"_sel, 1L), 1010);
    EXPECT_EQ(g_calls, (std::vector<std::string>{"replacement", "base v2"}));
}

TEST_F(Fixture, ClassMethodsAreHookedOnTheMetaclass) {
    // Class methods live on the metaclass, which object_getClass returns when given a class. The
    // send goes to the child, whose metaclass inherits from the hooked one.
    substrate::hook_message(object_getClass(base), "make"_sel, &counting_make, &g_previous_make);
    AutoreleasePool pool;
    id made = send<id>(derived, "make"_sel);
    EXPECT_EQ(object_getClass(made), derived);
    EXPECT_EQ(g_makes, 1);
}

TEST_F(Fixture, TheTypedHookChecksTheReplacementsSignature) {
    double (*slot)(id, SEL, long) = nullptr;
    // The death test runs the hook in a child process, so this process keeps its class unhooked.
    // The return type leads the encoding, hence q for long against d for double.
    EXPECT_DEATH(substrate::hook_message(base, "value:"_sel, &wrong, &slot), "declared as 'q@:q' but its function type is 'd@:q'");
}

namespace {

std::map<Class, long (*)(id, SEL, long)> g_sibling_previous;
// One function serves all siblings and finds its previous implementation by the receiver's exact
// class; at() throws for a class that was not hooked.
long sibling_replacement(id self, SEL sel, long x) { return g_sibling_previous.at(object_getClass(self))(self, sel, x) * 10; }

TestRect base_rect(id, SEL, double scale, long offset) { return TestRect{scale, 2 * scale, 3 * scale, double(offset)}; }
std::map<Class, TestRect (*)(id, SEL, double, long)> g_rect_previous;
TestRect rect_replacement(id self, SEL sel, double scale, long offset) {
    TestRect r = g_rect_previous.at(object_getClass(self))(self, sel, scale, offset);
    r.h += 1000;
    return r;
}

// Each link of a chain of overrides calls the one above it.
long (*g_middle_previous)(id, SEL, long) = nullptr;
long middle(id self, SEL sel, long x) { return g_middle_previous(self, sel, x) + 20; }
long (*g_leaf_previous)(id, SEL, long) = nullptr;
long leaf(id self, SEL sel, long x) { return g_leaf_previous(self, sel, x) + 300; }

}  // namespace

// The hooking platform makes a trampoline for every hook of an inherited method at run
// time, so there is no fixed number of them per signature; a result too large for
// registers (which moves the selector one argument on) and a chain of such hooks
// reach the right superclass each time.
TEST_F(Fixture, HooksOfInheritedMethodsAreNotLimitedInNumber) {
    // Must come before the loop: a hook for a selector the class cannot find does nothing and
    // would leave the slot null.
    add_method(base, "rect:offset:"_sel, &base_rect);
    constexpr int hooks = 80;
    std::vector<Class> siblings;
    for (int i = 0; i < hooks; ++i) {
        Class sibling = make_class("HookedSibling", base);
        objc_registerClassPair(sibling);
        substrate::hook_message(sibling, "value:"_sel, &sibling_replacement, &g_sibling_previous[sibling]);
        substrate::hook_message(sibling, "rect:offset:"_sel, &rect_replacement, &g_rect_previous[sibling]);
        siblings.push_back(sibling);
    }
    // Sends start only after all 80 hooks exist, so a later hook that disturbed an earlier one
    // would be noticed. For 4 the result is (4 + 1) * 10 = 50.
    for (Class sibling : siblings) {
        Ref<> object = make(sibling);
        EXPECT_EQ(send<long>(object, "value:"_sel, 4L), 50);
        TestRect r = send<TestRect>(object, "rect:offset:"_sel, 1.5, 7L);
        EXPECT_EQ(r.x, 1.5);
        EXPECT_EQ(r.w, 4.5);
        EXPECT_EQ(r.h, 1007);
    }

    Class grandchild = make_class("HookedGrandchild", derived);
    objc_registerClassPair(grandchild);
    substrate::hook_message(derived, "value:"_sel, &middle, &g_middle_previous);
    substrate::hook_message(grandchild, "value:"_sel, &leaf, &g_leaf_previous);
    // Each link adds its own amount: 2 from the base, 20 from middle and 300 from leaf. A skipped
    // or repeated link changes the sum.
    EXPECT_EQ(send<long>(make(grandchild), "value:"_sel, 1L), 322);
    EXPECT_EQ(send<long>(make(derived), "value:"_sel, 1L), 22);
}
