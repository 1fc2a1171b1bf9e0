#pragma once

// Conversions between objects and property-list values, shared by the public
// ns:: functions and the file readers.

#include <optional>

#include "objc/ref.h"
#include "plist/value.h"

namespace foundation {

// The root container is made of the given classes' kind (a mutable class for a
// mutable root); the containers inside are immutable.
Ref<> object_from_value(const plist::Value& value, Class array_cls, Class dictionary_cls);
std::optional<plist::Value> value_from_object(id object);

}  // namespace foundation
