/*
 * Wraps a few Foundation operations as C++ functions by sending Objective-C messages or calling
 * the ns helpers.
 */
#include "foundation_bridge.h"

#include "Foundation/NSArray.h"
#include "Foundation/NSString.h"
#include "uikit_private.h"

namespace uikit_impl {

id make_array(const std::vector<id>& objects) { return objc_autorelease(ns::array_of(objects).take()); }

// The elements are not retained, so they must not be used after the array or another owner lets
// them go.
std::vector<id> array_elements(id array) {
    std::vector<id> elements;
    if (!array) return elements;
    const auto count = objc::send<NSUInteger>(array, "count"_sel);
    for (NSUInteger i = 0; i < count; ++i) elements.push_back(objc::send<id>(array, "objectAtIndex:"_sel, i));
    return elements;
}

// The caller owns the result and must release it, unlike the autoreleased results of make_array
// and make_string.
id copy_object(id object) { return object ? objc::send<id>(object, "copy"_sel) : nil; }

std::optional<std::string> string_value(id string) {
    if (!string) return std::nullopt;
    return ns::to_string(string);
}

id make_string(const std::string& text) { return objc_autorelease(ns::string(text).take()); }

void post_notification(id name, id object) {
    id center = objc::send<id>(reinterpret_cast<id>(objc_getClass("NSNotificationCenter")), "defaultCenter"_sel);
    objc::send(center, "postNotificationName:object:"_sel, name, object);
}

}  // namespace uikit_impl
