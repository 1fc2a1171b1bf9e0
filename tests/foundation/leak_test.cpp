/*
 * Puts collections, strings, plist conversion and notifications to work in one busy scope, then
 * checks by live instance counts that the objects are gone. The inner block holds the pool and the
 * references, so both have ended before the final counts are read.
 */
#include <gtest/gtest.h>

#include <cstdint>

#include "Foundation/Foundation.h"
#include "objc/runtime_control.h"

using namespace objc;
using namespace objc::literals;

namespace {

// Does nothing; the notification just needs a method to call.
void count_observer(id, SEL, id) {}

}  // namespace

// Everything made inside a pool, through both the class methods (autoreleased) and
// the conveniences, is gone once the pool and the references end.
TEST(Leaks, NothingOutlivesThePoolAndItsReferences) {
    const char* const classes[] = {"NSString", "NSMutableString", "NSNumber", "NSArray", "NSMutableArray",
                                   "NSDictionary", "NSMutableDictionary", "NSData", "NSDate", "NSNotification"};
    Class observer_class = objc_allocateClassPair(objc_getClass("NSObject"), "LeakObserver", 0);
    add_method(observer_class, "seen:"_sel, &count_observer);
    objc_registerClassPair(observer_class);
    {
        // Declared first so that it is destroyed last: the references below are dropped before the
        // pool drains.
        AutoreleasePool pool;
        Ref<NSMutableDictionary> table = ns::mutable_dictionary();
        Ref<NSMutableString> key = ns::mutable_string("k");
        send(table, "setObject:forKey:"_sel, ns::array({ns::integer(1), ns::real(2)}), key);
        send(table, "setObject:forKey:"_sel, ns::string("replaced"), key);
        send(table, "setObject:forKeyedSubscript:"_sel, ns::date(3), ns::string("date"));
        const std::uint8_t bytes[] = {1};
        send(table, "setObject:forKey:"_sel, ns::data(bytes), ns::string("data"));
        send(table, "removeObjectForKey:"_sel, ns::string("date"));
        id keys = send<id>(table, "allKeys"_sel);
        Ref<> copy = adopt(send<id>(table, "copy"_sel));
        Ref<> mutable_copy = adopt(send<id>(copy, "mutableCopy"_sel));
        send(mutable_copy, "addEntriesFromDictionary:"_sel, table);
        Ref<NSMutableArray> list = adopt(send<NSMutableArray*>(keys, "mutableCopy"_sel));
        send(list, "addObject:"_sel, send<id>(objc_getClass("NSString"), "stringWithUTF8String:"_sel, "x"));
        send(list, "insertObject:atIndex:"_sel, send<id>(objc_getClass("NSNumber"), "numberWithBool:"_sel, YES), 0ul);
        send(list, "removeObject:"_sel, ns::string("x"));
        // Results here and in the next few lines are ignored, since the calls matter for the
        // temporaries they make.
        send<id>(list, "description"_sel);
        send<id>(ns::string("a"), "stringByAppendingString:"_sel, ns::string("b"));
        ns::to_plist_value(table);
        ns::from_plist_value(*ns::to_plist_value(table));
        Ref<> observer = adopt(send<id>(observer_class, "new"_sel));
        id center = send<id>(objc_getClass("NSNotificationCenter"), "defaultCenter"_sel);
        send(center, "addObserver:selector:name:object:"_sel, observer.get(), "seen:"_sel, ns::string("N"), list.get());
        send(center, "postNotificationName:object:"_sel, ns::string("N"), list.get());
        // The registration is taken back while observer is still alive, so that no entry for it
        // stays in the shared center.
        send(center, "removeObserver:"_sel, observer.get());
        // Shows that the counter does count; if it stuck at zero, the checks below would pass for
        // nothing.
        EXPECT_GT(live_instance_count("NSMutableDictionary"), 0);
    }
    // The expected count is zero, not the number from before the test, so an instance left over
    // from earlier in the process fails it too.
    for (const char* name : classes) EXPECT_EQ(live_instance_count(name), 0) << name;
    EXPECT_EQ(live_instance_count(observer_class), 0);
}
