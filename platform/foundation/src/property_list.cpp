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
#include "object_builder.h"
#include "opaque_state.h"
#include "plist/builder.h"
#include "plist/limits.h"
#include "property_list_convert.h"
#include "string_state.h"
#include "text_encoding.h"

namespace foundation {

Ref<> object_from_value(const plist::Value& root, Class array_cls, Class dictionary_cls) {
    ObjectBuilder builder(array_cls, dictionary_cls, ObjectBuilder::Text::repaired);
    return plist::replay(root, builder) ? builder.take() : nullptr;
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
