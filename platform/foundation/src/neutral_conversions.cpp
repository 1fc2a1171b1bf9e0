// Numeric conversions for objects that are not numbers. The platform's collections
// don't answer them at all; readers of property lists send boolValue or doubleValue
// to whatever a file holds, so here they read as NO / 0 rather than stopping.

#include "foundation_classes.h"

using namespace objc::literals;

namespace foundation {

namespace {
BOOL no_bool(id, SEL) { return NO; }
double zero_double(id, SEL) { return 0; }
float zero_float(id, SEL) { return 0; }
int zero_int(id, SEL) { return 0; }
long zero_long(id, SEL) { return 0; }
}  // namespace

void add_neutral_conversions(Class cls) {
    objc::add_method(cls, "boolValue"_sel, &no_bool);
    objc::add_method(cls, "doubleValue"_sel, &zero_double);
    objc::add_method(cls, "floatValue"_sel, &zero_float);
    objc::add_method(cls, "intValue"_sel, &zero_int);
    objc::add_method(cls, "integerValue"_sel, &zero_long);
}

}  // namespace foundation
