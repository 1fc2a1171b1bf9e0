#pragma once

// Reading a list straight into a caller's own objects, without a Value in between:
// the reader hands each element to a Builder as it walks the list, in document
// order. A container arrives as begin_array or begin_dictionary with its element
// count, then its elements (a dictionary's as key, value, key, value), then
// end_container; a scalar root arrives as one call. The reader applies every bound
// and check of plist.h before and while it calls; text arrives as well-formed UTF-8
// without NUL characters.
//
// Every call answers whether to go on: false stops the read, which then answers
// false, as it does for any input plist.h's readers refuse. After false the builder
// may hold part of a list; the caller discards it.
//
// A binary list may give a dictionary the same key twice; the builder decides
// (plist.h's readers keep the last value in the first key's position). One thread
// at a time per builder.

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "platform/export.h"
#include "plist/limits.h"
#include "plist/value.h"

namespace plist {

class PLATFORM_API Builder {
public:
    virtual ~Builder();

    virtual bool boolean(bool value) = 0;
    virtual bool integer(std::int64_t value) = 0;
    // Only values above INT64_MAX; smaller ones come as integer().
    virtual bool unsigned_integer(std::uint64_t value) = 0;
    virtual bool real(double value) = 0;
    virtual bool string(std::string_view utf8) = 0;
    virtual bool date(double seconds_since_2001) = 0;
    virtual bool data(std::span<const std::uint8_t> bytes) = 0;
    virtual bool uid(std::uint64_t value) = 0;
    // count: the elements (entries, for a dictionary) the list says follow.
    virtual bool begin_array(std::size_t count) = 0;
    virtual bool begin_dictionary(std::size_t count) = 0;
    // The key of the dictionary entry whose value comes next.
    virtual bool key(std::string_view utf8) = 0;
    virtual bool end_container() = 0;
};

// As parse(), read_file() and read_open_file() in plist.h, into the builder; true
// when the whole list was read and the builder took every element.
PLATFORM_API bool parse(std::span<const std::uint8_t> bytes, Builder& builder, const Limits& limits = {});
PLATFORM_API bool read_file(const std::string& host_path, Builder& builder, const Limits& limits = {});
PLATFORM_API bool read_open_file(int fd, Builder& builder, const Limits& limits = {});

// Hands a Value to a builder as a reader would hand the list it came from, without
// recursion. Text is handed over as the Value holds it, which need not be UTF-8 when
// the Value was built by hand. True when the builder took every element.
PLATFORM_API bool replay(const Value& value, Builder& builder);

}  // namespace plist
