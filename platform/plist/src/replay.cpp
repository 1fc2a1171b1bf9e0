// Handing a Value to a builder, with an explicit stack, as a reader hands a list.

#include <vector>

#include "plist/builder.h"

namespace plist {

Builder::~Builder() = default;

namespace {

// Hands over one value that is not a container. Each dereference relies on kind() having named the
// accessor that is filled.
bool scalar(const Value& value, Builder& builder) {
    switch (value.kind()) {
    case Kind::Boolean: return builder.boolean(*value.as_bool());
    case Kind::Integer:
        // The signed form is tried first, so 5 and -5 go to integer(), while 9223372036854775808,
        // for which as_int64() is empty, goes to unsigned_integer().
        if (auto small = value.as_int64()) return builder.integer(*small);
        return builder.unsigned_integer(*value.as_uint64());
    case Kind::Real: return builder.real(*value.as_real());
    case Kind::String: return builder.string(*value.as_string());
    case Kind::Date: return builder.date(*value.as_date());
    case Kind::Data: return builder.data(*value.as_data());
    case Kind::Uid: return builder.uid(*value.as_uid());
    case Kind::Array:
    case Kind::Dictionary: break;
    }
    return false;
}

// Opens a container (pushing it) or hands over a scalar.
bool begin(const Value& value, Builder& builder, std::vector<std::pair<const Value*, std::size_t>>& open) {
    if (const Array* items = value.as_array()) {
        if (!builder.begin_array(items->size())) return false;
        open.emplace_back(&value, 0);
        return true;
    }
    if (const Dictionary* entries = value.as_dictionary()) {
        if (!builder.begin_dictionary(entries->size())) return false;
        open.emplace_back(&value, 0);
        return true;
    }
    return scalar(value, builder);
}

}  // namespace

// Walks depth first, with one stack entry for each open container, so deep nesting costs heap and
// not call stack. A dictionary holding "a" with the array [1] gives begin_dictionary(1), key("a"),
// begin_array(1), integer(1) and two end_container() calls. The first refusal by the builder ends
// the walk. The root must stay unchanged meanwhile, as the stack holds pointers into it.
bool replay(const Value& root, Builder& builder) {
    std::vector<std::pair<const Value*, std::size_t>> open;
    if (!begin(root, builder, open)) return false;
    while (!open.empty()) {
        auto& [container, next] = open.back();
        const Value* child = nullptr;
        if (const Array* items = container->as_array()) {
            // The index moves on before begin() runs, because a push there can leave this
            // reference dangling.
            if (next < items->size()) child = &(*items)[next++];
        } else {
            const Dictionary& entries = *container->as_dictionary();
            if (next < entries.size()) {
                const Entry& entry = entries[next++];
                if (!builder.key(entry.key)) return false;
                child = &entry.value;
            }
        }
        // No child means that the container is used up, which holds at once for an empty one.
        if (!child) {
            open.pop_back();
            if (!builder.end_container()) return false;
            continue;
        }
        if (!begin(*child, builder, open)) return false;  // may move `open`'s elements
    }
    return true;
}

}  // namespace plist
