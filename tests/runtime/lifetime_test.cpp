/*
 * Checks how long objects live under strong references, autorelease pools and weak references,
 * mostly by watching retain counts and live instance counts fall as C++ scopes close. The inner
 * braces are therefore part of the tests: an expectation after a brace runs once the references
 * inside are gone. make hands out an object with one reference, and the two dealloc functions pass
 * on to the superclass so that disposal completes.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "objc/runtime_control.h"
#include "test_classes.h"

using namespace objc;
using namespace objc::literals;

namespace {

// alloc returns a reference the caller owns and adopt takes it over without another retain, so a
// new object starts with a count of 1.
Ref<> make(Class cls) { return adopt(send<id>(send<id>(cls, "alloc"_sel), "init"_sel)); }

int g_deallocs = 0;
// Suits classes without subclasses: object_getClass gives the exact class, and for an instance of
// a subclass the super send would find this function again.
void counting_dealloc(id self, SEL sel) {
    ++g_deallocs;
    send_super(objc_getClass(class_getName(object_getClass(self))), self, sel);
}

}  // namespace

TEST(Lifetime, RefsCountAndTheLastReleaseDisposes) {
    Class cls = make_class("Life");
    add_method(cls, "dealloc"_sel, &counting_dealloc);
    objc_registerClassPair(cls);
    {
        Ref<> a = make(cls);
        EXPECT_EQ(live_instance_count(cls), 1);
        Ref<> b = a;
        EXPECT_EQ(objc_retainCount(a), 2);
        Ref<> c = std::move(b);
        EXPECT_EQ(objc_retainCount(a), 2) << "a move transfers, it does not retain";
        c.reset(a.get());
        EXPECT_EQ(objc_retainCount(a), 2) << "resetting to the same object keeps it";
        // c now holds the last reference, since b was emptied by the move, so nothing is disposed
        // before the brace.
        a = nullptr;
        EXPECT_EQ(g_deallocs, 0);
    }
    EXPECT_EQ(g_deallocs, 1);
    EXPECT_EQ(live_instance_count(cls), 0);
    EXPECT_EQ(live_instance_count(class_getName(cls)), 0);
}

TEST(Lifetime, LiveCountsArePerExactClass) {
    Class base = make_class("Tally");
    objc_registerClassPair(base);
    Class child = make_class("TallyChild", base);
    objc_registerClassPair(child);
    Ref<> one = make(base), two = make(child), three = make(child);
    EXPECT_EQ(live_instance_count(base), 1);
    EXPECT_EQ(live_instance_count(child), 2);
    auto table = live_instances();
    EXPECT_NE(std::find(table.begin(), table.end(), std::pair<std::string, std::int64_t>{class_getName(child), 2}),
              table.end());
    EXPECT_EQ(live_instance_count("NoSuchClass"), 0);
}

TEST(Lifetime, AutoreleasePoolsReleaseWhenTheyEnd) {
    Class cls = make_class("Pooled");
    objc_registerClassPair(cls);
    {
        AutoreleasePool outer;
        id kept = nullptr;
        {
            AutoreleasePool inner;
            objc_autorelease(send<id>(send<id>(cls, "alloc"_sel), "init"_sel));
            kept = objc_autorelease(send<id>(send<id>(cls, "alloc"_sel), "init"_sel));
            // The inner pool owns the reference from alloc; this one outlives it and is handed to
            // the outer pool below, so the live count goes 2, 1, 0.
            objc_retain(kept);
            EXPECT_EQ(live_instance_count(cls), 2);
        }
        EXPECT_EQ(live_instance_count(cls), 1);
        objc_autorelease(kept);
    }
    EXPECT_EQ(live_instance_count(cls), 0);
}

TEST(Lifetime, WeakReferencesReadNilOnceTheObjectIsGone) {
    Class cls = make_class("Weak");
    objc_registerClassPair(cls);
    WeakRef<objc_object> weak;
    {
        Ref<> object = make(cls);
        weak = object.get();
        WeakRef<objc_object> copy = weak;
        EXPECT_EQ(weak.get(), object.get());
        EXPECT_EQ(copy.get(), object.get());
    }
    EXPECT_EQ(weak.get(), nullptr);
    EXPECT_EQ(objc_loadWeak(nullptr), nil);
}

namespace {

id g_dying_weak = nullptr;
// Starts as a value that is not nil, so that a nil found later proves the dealloc ran and its
// store was refused.
id g_stored_while_dying = reinterpret_cast<id>(1);
void weakly_storing_dealloc(id self, SEL sel) {
    g_stored_while_dying = objc_storeWeak(&g_dying_weak, self);
    send_super(objc_getClass(class_getName(object_getClass(self))), self, sel);
}

}  // namespace

// A weakly referenced object keeps its count and is disposed as any other; one
// that is already going takes no weak reference; and a weak store racing the other
// owner's last release on another thread never leaves a location pointing at it.
TEST(Lifetime, WeakReferencesAndTheLastReleaseOnAnyThread) {
    Class cls = make_class("WeakRace");
    add_method(cls, "dealloc"_sel, &counting_dealloc);
    objc_registerClassPair(cls);
    {
        Ref<> object = make(cls);
        WeakRef<objc_object> weak = object.get();
        EXPECT_EQ(objc_retainCount(object), 1) << "the weak bit is no reference";
        Ref<> second = object;
        EXPECT_EQ(objc_retainCount(object), 2);
    }
    EXPECT_EQ(g_deallocs, 1);

    Class dying = make_class("WeakDying");
    add_method(dying, "dealloc"_sel, &weakly_storing_dealloc);
    objc_registerClassPair(dying);
    // The temporary Ref dies at the end of this statement, which runs the dealloc at once.
    make(dying);
    EXPECT_EQ(g_stored_while_dying, nil);
    EXPECT_EQ(g_dying_weak, nil);

    constexpr int rounds = 300;
    for (int i = 0; i < rounds; ++i) {
        id object = send<id>(send<id>(cls, "alloc"_sel), "init"_sel);
        objc_retain(object);  // one reference for each thread
        id location = nullptr;
        std::atomic<bool> go{false};
        std::thread other([&] {
            // Spins so that both threads reach their release close together.
            while (!go) {
            }
            // Runs before this thread gives up its reference, so the object is still there to be
            // referred to weakly; the last release then has to clear location.
            objc_storeWeak(&location, object);
            objc_release(object);
        });
        go = true;
        objc_release(object);
        other.join();
        EXPECT_EQ(objc_loadWeak(&location), nil) << i;
        // location is a local of this round, so its address must be unregistered before it goes.
        objc_destroyWeak(&location);
    }
    EXPECT_EQ(g_deallocs, 1 + rounds);
    EXPECT_EQ(live_instance_count(cls), 0);
}

TEST(Lifetime, ClassesAreImmortal) {
    Class cls = make_class("Forever");
    objc_registerClassPair(cls);
    for (int i = 0; i < 10; ++i) objc_release(cls);
    EXPECT_EQ(objc_getClass(class_getName(cls)), cls);
    Ref<> object = make(cls);
    EXPECT_EQ(object_getClass(object), cls);
}
