#pragma once

// NSArray and NSMutableArray: ordered lists of objects, held strongly.
//
// Raises as the platform does (Foundation/NSException.h): objectAtIndex: /
// objectAtIndexedSubscript: and removeObjectAtIndex: out of range, and
// insertObject:atIndex: / setObject:atIndexedSubscript: beyond count, with
// NSRangeException; nil given to addObject:, insertObject:atIndex:,
// setObject:atIndexedSubscript: or arrayWithObject:, and addObjectsFromArray: with
// something other than an array, with NSInvalidArgumentException
// (addObjectsFromArray: nil adds nothing). Nil is never stored.
// A choice of this stand-in: boolValue, doubleValue, floatValue, intValue and
// integerValue answer NO / 0, so that a property-list value of the wrong kind reads
// as a neutral number instead of stopping on an unrecognised selector.
// containsObject:, indexOfObject: and removeObject: compare with isEqual:; a missing
// object's index is NSNotFound. isEqual: compares element by element. copy of an
// immutable array answers the array itself, retained.
//
// Thread rule: an immutable array may be read from any thread; a mutable one is used
// by one thread at a time (the main thread in this system).

#include <initializer_list>

#include <span>

#include "Foundation/NSObjCRuntime.h"

struct NSArray : NSObject {};
struct NSMutableArray : NSArray {};

namespace ns {

// Nil items are left out.
PLATFORM_API Ref<NSArray> array(std::initializer_list<Ref<>> items = {});
// An array of the objects in order, nil ones left out, made in one step.
PLATFORM_API Ref<NSArray> array_of(std::span<const id> objects);
PLATFORM_API Ref<NSMutableArray> mutable_array(std::initializer_list<Ref<>> items = {});
PLATFORM_API bool is_array(id object);

}  // namespace ns
