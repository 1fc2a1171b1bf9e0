// NSDate: an immutable point in time.

#include "Foundation/NSDate.h"

#include <cmath>
#include <cstring>

#include "foundation_classes.h"
#include "opaque_state.h"
#include "string_state.h"

using namespace objc::literals;

namespace foundation {

objc::IvarBlock<DateState> date_storage;

namespace {

Class s_date = Nil;

// Seconds from 1970-01-01 to 2001-01-01.
constexpr double seconds_1970_to_2001 = 978307200.0;

id date_with_interval(id cls, SEL, double seconds) {
    id date = objc::send<id>(alloc_instance(cls), "init"_sel);
    // Set after init through the shared storage, since the class registers no initialiser that
    // takes a time.
    date_storage(date).seconds_since_2001 = seconds;
    return objc_autorelease(date);
}
double since_reference(id self, SEL) { return date_storage(self).seconds_since_2001; }
// Dates are stored relative to 2001 only and converted on reading: a stored 0 answers 978307200.
double since_1970(id self, SEL) { return date_storage(self).seconds_since_2001 + seconds_1970_to_2001; }
BOOL is_equal(id self, SEL, id other) {
    // The comparison is exact, with no tolerance for rounding. The pointer test comes first, so a
    // date equals itself even if it holds NaN, which does not equal itself as a number.
    return other == self ||
           (is_kind(other, s_date) && date_storage(other).seconds_since_2001 == date_storage(self).seconds_since_2001);
}
// Hashing works on the bits of the double, while is_equal compares values. Zero is the case where
// equal values can have different bits, so it is normalised first to keep equal dates hashing
// equal.
unsigned long hash(id self, SEL) {
    double seconds = date_storage(self).seconds_since_2001;
    if (seconds == 0) seconds = 0;  // -0 and +0 are the same moment
    std::uint64_t bits;
    // memcpy reads the bits without breaking the aliasing rules, as a pointer cast would.
    std::memcpy(&bits, &seconds, sizeof bits);
    // Unsigned multiplication wraps, so overflow is well defined here.
    return static_cast<unsigned long>(bits * 0x9E3779B97F4A7C15ull);
}
id copy(id self, SEL) { return objc_retain(self); }
id description(id self, SEL) {
    // std::to_string prints six decimals, so 1.5 reads "1.500000 s since 2001".
    return objc_autorelease(make_string(std::to_string(date_storage(self).seconds_since_2001) + " s since 2001"));
}

}  // namespace

Class date_class() { return s_date; }

// Needs register_date to have run. No init is sent, and the caller owns the result.
id make_date(double seconds_since_2001) {
    id date = class_createInstance(s_date, 0);
    date_storage(date).seconds_since_2001 = seconds_since_2001;
    return date;
}

void register_date() {
    Class cls = objc_allocateClassPair(objc_getClass("NSObject"), "NSDate", 0);
    date_storage.add_to(cls);
    objc::add_class_method(cls, "dateWithTimeIntervalSinceReferenceDate:"_sel, &date_with_interval);
    objc::add_method(cls, "timeIntervalSinceReferenceDate"_sel, &since_reference);
    objc::add_method(cls, "timeIntervalSince1970"_sel, &since_1970);
    objc::add_method(cls, "isEqual:"_sel, &is_equal);
    objc::add_method(cls, "hash"_sel, &hash);
    objc::add_method(cls, "copy"_sel, &copy);
    objc::add_method(cls, "description"_sel, &description);
    add_neutral_conversions(cls);
    objc_registerClassPair(cls);
    s_date = cls;
}

}  // namespace foundation

namespace ns {

Ref<NSDate> date(double seconds_since_2001) {
    return adopt(static_cast<NSDate*>(foundation::make_date(seconds_since_2001)));
}

}  // namespace ns
