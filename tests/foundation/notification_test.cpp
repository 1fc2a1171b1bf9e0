/*
 * Checks delivery through the shared NSNotificationCenter: who hears a post, in what order, and
 * what happens when an observer or sender dies or the registrations change midway. The observers
 * are instances of a class built at run time whose one method appends to a global record, and the
 * tests compare that record with the deliveries they expect. The center outlives a test, so live
 * observers that are still registered at the end are taken out by hand.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Foundation/Foundation.h"
#include "objc/runtime_control.h"

using namespace objc;
using namespace objc::literals;

namespace {

// Every delivery, in order: which observer, the name and the sender.
struct Delivery {
    // Plain pointers that retain nothing, so recording a delivery can't keep an observer or sender
    // alive and upset the lifetime checks. Two deliveries are equal only when these addresses
    // match.
    id observer;
    std::string name;
    id sender;
    bool operator==(const Delivery&) const = default;
};
std::vector<Delivery> g_deliveries;
// Run by the first observer during a delivery, when set.
void (*g_during_delivery)(id observer) = nullptr;

void observe(id self, SEL, id notification) {
    g_deliveries.push_back({self, ns::to_string(send<id>(notification, "name"_sel)), send<id>(notification, "object"_sel)});
    EXPECT_EQ(send<id>(notification, "userInfo"_sel), nil);
    // The hook is copied and cleared before it runs, so it fires for one delivery only, even if it
    // posts again itself.
    if (g_during_delivery) {
        auto during = g_during_delivery;
        g_during_delivery = nullptr;
        during(self);
    }
}

Class observer_class() {
    // Built once, on first use: the runtime refuses a second class of the same name. The type
    // string "v@:@" means a void method taking self, the selector and one object.
    static Class cls = [] {
        Class c = objc_allocateClassPair(objc_getClass("NSObject"), "TestObserver", 0);
        add_method(c, "changed:"_sel, &observe, "v@:@");
        objc_registerClassPair(c);
        return c;
    }();
    return cls;
}

Ref<> make_observer() { return adopt(send<id>(observer_class(), "new"_sel)); }

id center() { return send<id>(objc_getClass("NSNotificationCenter"), "defaultCenter"_sel); }

void observe_with(id observer, const char* name, id sender) {
    send(center(), "addObserver:selector:name:object:"_sel, observer, "changed:"_sel,
         name ? ns::string(name) : Ref<NSString>(), sender);
}

void post(const char* name, id sender) { send(center(), "postNotificationName:object:"_sel, ns::string(name), sender); }

}  // namespace

TEST(Notification, DeliversNameAndObjectInRegistrationOrderFilteredBySender) {
    AutoreleasePool pool;
    Ref<> first = make_observer(), second = make_observer(), picky = make_observer(), everything = make_observer();
    Ref<> sender = ns::string("sender"), other = ns::string("other");
    observe_with(first, "ThemeChanged", nil);
    observe_with(second, "ThemeChanged", nil);
    observe_with(picky, "ThemeChanged", sender);
    observe_with(everything, nullptr, nil);

    // The three posts give 4 + 3 + 1 = 8 deliveries: picky drops out when the sender is other, and
    // everything alone hears a name nobody registered for.
    post("ThemeChanged", sender);
    post("ThemeChanged", other);
    post("Unrelated", nil);
    std::vector<Delivery> expected = {
        {first, "ThemeChanged", sender},  {second, "ThemeChanged", sender}, {picky, "ThemeChanged", sender},
        {everything, "ThemeChanged", sender}, {first, "ThemeChanged", other}, {second, "ThemeChanged", other},
        {everything, "ThemeChanged", other},  {everything, "Unrelated", nil},
    };
    EXPECT_EQ(g_deliveries, expected);

    g_deliveries.clear();
    send(center(), "removeObserver:"_sel, first.get());
    // The observer never registered for this name in particular, so its registration for all names
    // must survive, as the next delivery shows.
    send(center(), "removeObserver:name:object:"_sel, everything.get(), ns::string("Other"), nil);
    Ref<> notification = send<id>(objc_getClass("NSNotification"), "notificationWithName:object:"_sel,
                                  ns::string("ThemeChanged"), nil);
    send(center(), "postNotification:"_sel, notification);
    EXPECT_EQ(g_deliveries, (std::vector<Delivery>{{second, "ThemeChanged", nil}, {everything, "ThemeChanged", nil}}))
        << "a nil sender reaches only observers without a filter";
    send(center(), "postNotificationName:object:"_sel, nil, nil);
    EXPECT_EQ(g_deliveries.size(), 2u) << "a nil name posts nothing";
    for (id o : {second.get(), picky.get(), everything.get()}) send(center(), "removeObserver:"_sel, o);
}

TEST(Notification, DeadObserversAreSkippedAndNotRetained) {
    AutoreleasePool pool;
    Ref<> kept = make_observer();
    id dead_address = nullptr;
    {
        Ref<> gone = make_observer();
        dead_address = gone.get();
        observe_with(gone, "Ping", nil);
        EXPECT_EQ(objc_retainCount(gone), 1) << "the center doesn't retain observers";
    }
    observe_with(kept, "Ping", nil);
    EXPECT_EQ(live_instance_count(observer_class()), 1);
    post("Ping", nil);
    ASSERT_EQ(g_deliveries.size(), 1u);
    EXPECT_EQ(g_deliveries[0].observer, kept.get());
    EXPECT_NE(g_deliveries[0].observer, dead_address);

    // A sender filter is weak too: once the sender is gone, nothing matches it.
    g_deliveries.clear();
    Ref<> watcher = make_observer();
    {
        Ref<> sender = adopt(send<id>(objc_getClass("NSObject"), "new"_sel));
        observe_with(watcher, "FromSender", sender);
        EXPECT_EQ(objc_retainCount(sender), 1);
    }
    // Had the dead sender's filter turned into a plain nil, it would read as no filter and this
    // post would reach watcher.
    post("FromSender", nil);
    EXPECT_TRUE(g_deliveries.empty());
    send(center(), "removeObserver:"_sel, kept.get());
    send(center(), "removeObserver:"_sel, watcher.get());
}

TEST(Notification, ChangesDuringDeliveryTakeEffectFromTheNextPost) {
    AutoreleasePool pool;
    // Static so that the lambda can use them without a capture, which lets it convert to a plain
    // function pointer.
    static Ref<> added, removed;
    Ref<> first = make_observer();
    added = make_observer();
    removed = make_observer();
    observe_with(first, "Tick", nil);
    observe_with(removed, "Tick", nil);
    // This runs in first's turn, while removed is still due in the same post: that turn must be
    // dropped, and added must not be given one.
    g_during_delivery = [](id) {
        observe_with(added, "Tick", nil);
        send(center(), "removeObserver:"_sel, removed.get());
    };
    post("Tick", nil);
    EXPECT_EQ(g_deliveries, (std::vector<Delivery>{{first, "Tick", nil}}))
        << "the added one waits for the next post; the removed one hears no more";
    g_deliveries.clear();
    post("Tick", nil);
    EXPECT_EQ(g_deliveries, (std::vector<Delivery>{{first, "Tick", nil}, {added, "Tick", nil}}));
    for (id o : {first.get(), added.get()}) send(center(), "removeObserver:"_sel, o);
    added = nullptr;
    removed = nullptr;
}
