#pragma once

// libplist's header shares its include name with ours, so the build names it by its
// full path (see CMakeLists.txt).
#include LIBPLIST_HEADER

#include <memory>

namespace plist::detail {

struct NodeFree {
    void operator()(plist_t node) const { plist_free(node); }
};
// A libplist tree owned by us; freed on every path out.
using NodePtr = std::unique_ptr<std::remove_pointer_t<plist_t>, NodeFree>;

}  // namespace plist::detail
