// Conversions between Foundation objects and property-list values. Both walk with an
// explicit stack; nothing here recurses.

#include "Foundation/NSPropertyList.h"

#include <cstdint>
#include <string>
#include <vector>

#include "array_state.h"
#include "dictionary_state.h"
#include "foundation_classes.h"
#include "number_state.h"
#include "opaque_state.h"
#include "plist/limits.h"
#include "property_list_convert.h"
#include "string_state.h"
#include "text_encoding.h"

namespace foundation {

namespace {

// Lists from elsewhere may carry text that is not UTF-8; it is repaired rather than
// dropped, so that nothing moves or goes missing.
std::string text_of(const std::string& text) { return platform::is_valid_utf8(text) ? text : repaired_utf8(text); }

// A scalar as an object (owned); nil for a container.
id scalar_object(const plist::Value& value) {
    switch (value.kind()) {
    case plist::Kind::Boolean: return make_number({NumberKind::Boolean, *value.as_bool() ? 1 : 0, 0, 0});
    case plist::Kind::Integer:
        if (auto small = value.as_int64()) return make_number({NumberKind::Integer, *small, 0, 0});
        return make_number({NumberKind::Unsigned, 0, *value.as_uint64(), 0});
    case plist::Kind::Real: return make_number({NumberKind::Double, 0, 0, *value.as_real()});
    case plist::Kind::String: return make_string(text_of(*value.as_string()));
    case plist::Kind::Date: return make_date(*value.as_date());
    case plist::Kind::Data: return make_data(*value.as_data());
    case plist::Kind::Uid: {
        // The form in which XML spells a Uid, so that it writes back as one.
        std::uint64_t uid = *value.as_uid();
        Ref<> number = adopt(uid <= INT64_MAX ? make_number({NumberKind::Integer, static_cast<std::int64_t>(uid), 0, 0})
                                              : make_number({NumberKind::Unsigned, 0, uid, 0}));
        OrderedTable table;
        table.set(adopt(make_string("CF$UID")), number);
        return make_dictionary(dictionary_class(), std::move(table));
    }
    case plist::Kind::Array:
    case plist::Kind::Dictionary: return nil;
    }
    return nil;
}

}  // namespace

Ref<> object_from_value(const plist::Value& root, Class array_cls, Class dictionary_cls) {
    struct Frame {
        const plist::Value* value;
        id object;  // the container being filled, held by its parent (or by result)
        std::size_t next = 0;
    };
    auto container = [](const plist::Value& value, Class array_cls, Class dictionary_cls) -> id {
        if (value.kind() == plist::Kind::Array) return make_array(array_cls, {});
        if (value.kind() == plist::Kind::Dictionary) return make_dictionary(dictionary_cls, {});
        return nil;
    };

    Ref<> result = adopt(container(root, array_cls, dictionary_cls));
    if (!result) return adopt(scalar_object(root));
    std::vector<Frame> stack{{&root, result.get()}};
    while (!stack.empty()) {
        Frame& top = stack.back();
        const plist::Value* child = nullptr;
        const std::string* key = nullptr;
        if (const plist::Array* items = top.value->as_array()) {
            if (top.next < items->size()) child = &(*items)[top.next++];
        } else if (const plist::Dictionary* entries = top.value->as_dictionary()) {
            if (top.next < entries->size()) {
                const plist::Entry& entry = (*entries)[top.next++];
                child = &entry.value;
                key = &entry.key;
            }
        }
        if (!child) {
            stack.pop_back();
            continue;
        }
        id parent = top.object;
        id nested = container(*child, array_class(), dictionary_class());
        Ref<> object = adopt(nested ? nested : scalar_object(*child));
        if (!object) continue;
        if (key)
            dictionary_storage(parent).table.set(adopt(make_string(text_of(*key))), object);
        else
            array_storage(parent).items.push_back(object);
        if (nested) stack.push_back({child, nested});  // may move top: not used below
    }
    return result;
}

namespace {

constexpr std::size_t max_converted_values = std::size_t(1) << 20;

bool dictionary_to_entries(id dictionary, plist::Dictionary& out, std::vector<std::pair<id, plist::Value*>>& pending) {
    const OrderedTable& table = dictionary_storage(dictionary).table;
    out.reserve(table.size());
    for (const auto& entry : table.entries()) {
        if (!is_kind(entry.key, string_class())) return false;
        out.push_back({string_text(entry.key), plist::Value()});
    }
    std::size_t i = 0;
    for (const auto& entry : table.entries()) pending.emplace_back(entry.value.get(), &out[i++].value);
    return true;
}

}  // namespace

std::optional<plist::Value> value_from_object(id root) {
    // Each pending item is an object and the value it becomes; containers add their
    // children. Depth is tracked per item so that a collection containing itself ends.
    struct Item {
        id object;
        plist::Value* target;
        int depth;
    };
    plist::Value result;
    std::vector<Item> stack{{root, &result, 0}};
    std::size_t converted = 0;
    while (!stack.empty()) {
        // Shared sub-collections are written out once per place they appear; a graph
        // that would expand beyond any list this system reads back is refused.
        if (++converted > max_converted_values) return std::nullopt;
        Item item = stack.back();
        stack.pop_back();
        id object = item.object;
        plist::Value& target = *item.target;
        if (!object) return std::nullopt;
        if (is_kind(object, string_class())) {
            target = plist::Value::string(string_text(object));
        } else if (is_kind(object, number_class())) {
            const NumberState& n = number_storage(object);
            switch (n.kind) {
            case NumberKind::Boolean: target = plist::Value::boolean(n.integer != 0); break;
            case NumberKind::Integer: target = plist::Value::integer(n.integer); break;
            case NumberKind::Unsigned: target = plist::Value::unsigned_integer(n.unsigned_value); break;
            case NumberKind::Float:
            case NumberKind::Double: target = plist::Value::real(n.real); break;
            }
        } else if (is_kind(object, data_class())) {
            target = plist::Value::data(data_storage(object).bytes);
        } else if (is_kind(object, date_class())) {
            target = plist::Value::date(date_storage(object).seconds_since_2001);
        } else if (is_kind(object, array_class()) || is_kind(object, dictionary_class())) {
            if (item.depth >= plist::depth_ceiling) return std::nullopt;
            // Children are filled in place: their slots are made now and never move,
            // since nothing is added to this container afterwards.
            std::vector<std::pair<id, plist::Value*>> children;
            if (is_kind(object, array_class())) {
                const auto& items = array_storage(object).items;
                target = plist::Value::array(plist::Array(items.size()));
                plist::Array& out = *target.as_array();
                for (std::size_t i = 0; i < items.size(); ++i) children.emplace_back(items[i].get(), &out[i]);
            } else {
                target = plist::Value::dictionary();
                if (!dictionary_to_entries(object, *target.as_dictionary(), children)) return std::nullopt;
            }
            // Pushed in reverse so that children are converted in order.
            for (auto it = children.rbegin(); it != children.rend(); ++it)
                stack.push_back({it->first, it->second, item.depth + 1});
        } else {
            return std::nullopt;
        }
    }
    return result;
}

}  // namespace foundation

namespace ns {

std::optional<plist::Value> to_plist_value(id object) { return foundation::value_from_object(object); }

Ref<> from_plist_value(const plist::Value& value) {
    return foundation::object_from_value(value, foundation::array_class(), foundation::dictionary_class());
}

}  // namespace ns
