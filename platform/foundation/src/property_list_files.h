#pragma once

// Property-list files at device paths, for NSDictionary and NSArray.

#include "objc/runtime.h"

namespace foundation {

// A new object (owned) of the class with the list's contents, or nil when the path
// is not a string, leads to no file inside the device root (links are followed only
// inside it), or the file is not a list whose root is a dictionary (an array for
// read_array_file).
id read_dictionary_file(Class cls, id device_path);
id read_array_file(Class cls, id device_path);

// Writes the object as an XML list at a device path inside the root; answers whether
// it was written.
bool write_property_list_file(id object, id device_path, bool atomically);

}  // namespace foundation
