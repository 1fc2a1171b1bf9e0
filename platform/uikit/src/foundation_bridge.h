#pragma once

// The few Foundation services UIKit uses, in one place: arrays for the list
// accessors, sets for touch events, string copies and reads, and notification
// posting.

#include <optional>
#include <string>
#include <vector>

#include "objc/objc.h"

namespace uikit_impl {

// An autoreleased NSArray of the objects, in order.
id make_array(const std::vector<id>& objects);
// An autoreleased NSSet of the objects (UIKit's own minimal class when Foundation
// has none; nil objects and duplicates are left out).
id make_set(const std::vector<id>& objects);
// The elements of an NSArray (borrowed); nil gives none.
std::vector<id> array_elements(id array);
// An owned copy (the `copy` message); nil gives nil.
id copy_object(id object);
// The text of an NSString; nothing for nil.
std::optional<std::string> string_value(id string);
// An autoreleased NSString.
id make_string(const std::string& text);
// Posts through the default notification centre.
void post_notification(id name, id object);

}  // namespace uikit_impl
