#pragma once

// NSDictionary and NSMutableDictionary: tables from keys to objects, both held
// strongly; keys are equal when isEqual: says so (hash must agree).
//
// Order: a dictionary lists its entries in insertion order, this stand-in's
// "platform order". allKeys, allValues, copies and written property lists follow
// it; replacing the value of an existing key keeps the key's position (and the
// key object first stored); removing a key and adding it again puts it last.
//
// Keys are copied when stored (sent copy), so a mutable string used as a key can't
// change under the dictionary; a key that doesn't answer copy is held as it is.
// Raises NSInvalidArgumentException as the platform does (Foundation/NSException.h)
// for a nil key or value given to setObject:forKey: or dictionaryWithObject:forKey:,
// and a nil key given to setObject:forKeyedSubscript: or removeObjectForKey:;
// setObject:nil forKeyedSubscript: removes the key. A choice of this stand-in:
// boolValue, doubleValue, floatValue, intValue and integerValue answer NO / 0 (see
// NSArray.h).
//
// Property lists (XML or binary) are read from device paths: dictionaryWithContentsOfFile:
// and initWithContentsOfFile: answer nil for a path that can't be mapped under the
// device root, a missing or unreadable file, anything that isn't a sound property
// list within plist::Limits' defaults (1 MiB, depth 128), or a root that is not a
// dictionary. writeToFile:atomically: writes XML and answers NO when the path can't be
// mapped, an object inside is not a property-list object (or a key is not a string),
// or the file can't be written; atomically writes a temporary file and renames it.
//
// Thread rule: an immutable dictionary may be read from any thread; a mutable one is
// used by one thread at a time (the main thread in this system).

#include <initializer_list>
#include <utility>

#include "Foundation/NSObjCRuntime.h"

struct NSDictionary : NSObject {};
struct NSMutableDictionary : NSDictionary {};

namespace ns {

// Entries in the order given; a repeated key keeps its first position and its last
// value; entries with a nil key or value are left out.
PLATFORM_API Ref<NSDictionary> dictionary(std::initializer_list<std::pair<Ref<>, Ref<>>> entries = {});
PLATFORM_API Ref<NSMutableDictionary> mutable_dictionary(std::initializer_list<std::pair<Ref<>, Ref<>>> entries = {});
PLATFORM_API bool is_dictionary(id object);

}  // namespace ns
