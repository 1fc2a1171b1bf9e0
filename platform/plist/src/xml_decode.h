#pragma once

// Reads the plain XML lists that writers produce straight into a builder, without
// libplist: an optional XML declaration and DOCTYPE, one plist element around one
// value, whitespace between elements; dict, array, key, string, integer, real,
// true and false, text with the five named entities. Anything else (comments,
// CDATA, character references, dates, data, hexadecimal or out-of-range numbers,
// attributes on values, a Uid's "CF$UID" dictionary, ...) is declined and left
// to libplist, which decides as before. The structure check must have passed.

#include <string_view>

#include "plist/builder.h"
#include "structure_check.h"

namespace plist::detail {

enum class XmlDecode {
    declined,  // not plain: nothing was handed to the builder
    built,     // the builder took the whole list
    stopped,   // the builder refused an element
};

XmlDecode decode_plain_xml(std::string_view text, const Bounds& bounds, Builder& builder);

}  // namespace plist::detail
