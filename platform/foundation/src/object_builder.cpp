/*
 * Turns a stream of property-list events into an object graph, keeping the unfinished containers
 * on an explicit stack. Each value or container start makes a new object and hands it to place(),
 * which puts it in the innermost open container or makes it the root. Inside a dictionary, key()
 * must come before each value and leaves its key waiting on the stack entry. A false answer means
 * the event doesn't fit the current position. take() hands out the root only after a scalar root
 * or the end of the outermost container.
 */
#include "object_builder.h"

#include <cstdint>
#include <string>

#include "array_state.h"
#include "dictionary_state.h"
#include "foundation_classes.h"
#include "number_state.h"
#include "opaque_state.h"
#include "string_state.h"
#include "text_encoding.h"

namespace foundation {

ObjectBuilder::ObjectBuilder(Class array_cls, Class dictionary_cls, Text text, std::optional<plist::Kind> root_kind)
    : m_array_cls(array_cls), m_dictionary_cls(dictionary_cls), m_text(text), m_root_kind(root_kind) {}

Ref<> ObjectBuilder::take() {
    if (!m_complete) return nullptr;
    // Cleared so that a second call answers nil.
    m_complete = false;
    return std::move(m_root);
}

id ObjectBuilder::text_object(std::string_view text) const {
    // Checked text skips the validity scan; other text is copied and repaired only if the scan
    // fails.
    if (m_text == Text::checked || platform::is_valid_utf8(text)) return make_string(text);
    return make_string(repaired_utf8(text));
}

bool ObjectBuilder::place(id object, plist::Kind kind) {
    // Owned from the first line, so an object refused below is released on return.
    Ref<> owned = adopt(object);
    if (m_open.empty()) {
        // A second root is refused, as is one whose kind differs from the wanted root kind.
        if (m_root || (m_root_kind && *m_root_kind != kind)) return false;
        m_root = std::move(owned);
        // A scalar root is a whole list by itself; a container root is complete only once
        // end_container() empties the stack.
        m_complete = kind != plist::Kind::Array && kind != plist::Kind::Dictionary;
        return true;
    }
    Open& top = m_open.back();
    if (!top.is_dictionary) {
        array_storage(top.container).items.push_back(std::move(owned));
        return true;
    }
    if (!top.key) return false;
    // Moving the key out empties the slot, which lets key() accept the next one. For a duplicate
    // key the later value wins, in the earlier one's position.
    Ref<> key = std::move(top.key);
    dictionary_storage(top.container).table.set(key, owned);
    return true;
}

bool ObjectBuilder::open(id container, plist::Kind kind) {
    // Placed before it is pushed: the stack entry holds a bare id, so the parent or m_root must
    // already own the container.
    if (!place(container, kind)) return false;
    m_open.push_back({container, kind == plist::Kind::Dictionary, nullptr});
    return true;
}

bool ObjectBuilder::boolean(bool value) {
    return place(make_number({NumberKind::Boolean, value ? 1 : 0, 0, 0}), plist::Kind::Boolean);
}

bool ObjectBuilder::integer(std::int64_t value) {
    return place(make_number({NumberKind::Integer, value, 0, 0}), plist::Kind::Integer);
}

bool ObjectBuilder::unsigned_integer(std::uint64_t value) {
    // Reported as Integer, since the list format's kinds don't set unsigned values apart.
    return place(make_number({NumberKind::Unsigned, 0, value, 0}), plist::Kind::Integer);
}

bool ObjectBuilder::real(double value) { return place(make_number({NumberKind::Double, 0, 0, value}), plist::Kind::Real); }

bool ObjectBuilder::string(std::string_view utf8) { return place(text_object(utf8), plist::Kind::String); }

bool ObjectBuilder::date(double seconds) { return place(make_date(seconds), plist::Kind::Date); }

bool ObjectBuilder::data(std::span<const std::uint8_t> bytes) {
    return place(make_data(std::vector<std::uint8_t>(bytes.begin(), bytes.end())), plist::Kind::Data);
}

bool ObjectBuilder::uid(std::uint64_t value) {
    // The form in which XML spells a Uid, so that it writes back as one.
    Ref<> number = adopt(value <= INT64_MAX ? make_number({NumberKind::Integer, static_cast<std::int64_t>(value), 0, 0})
                                            : make_number({NumberKind::Unsigned, 0, value, 0}));
    OrderedTable table;
    table.set(adopt(make_string("CF$UID")), number);
    // Passed as Uid, not Dictionary: as a root it completes at once, and no end_container()
    // follows. It is immutable even at the root.
    return place(make_dictionary(dictionary_class(), std::move(table)), plist::Kind::Uid);
}

bool ObjectBuilder::begin_array(std::size_t count) {
    std::vector<Ref<>> items;
    items.reserve(count);
    // An empty stack means this is the root, the one container made of the caller's class. The
    // count only reserves room; place() appends the items.
    return open(make_array(m_open.empty() ? m_array_cls : array_class(), std::move(items)), plist::Kind::Array);
}

bool ObjectBuilder::begin_dictionary(std::size_t count) {
    OrderedTable table;
    table.reserve(count);
    return open(make_dictionary(m_open.empty() ? m_dictionary_cls : dictionary_class(), std::move(table)),
                plist::Kind::Dictionary);
}

bool ObjectBuilder::key(std::string_view utf8) {
    // Refused outside a dictionary, or while an earlier key still waits for its value.
    if (m_open.empty() || !m_open.back().is_dictionary || m_open.back().key) return false;
    m_open.back().key = adopt(text_object(utf8));
    return true;
}

bool ObjectBuilder::end_container() {
    // A dictionary can't close on a key without a value.
    if (m_open.empty() || m_open.back().key) return false;
    m_open.pop_back();
    m_complete = m_open.empty();
    return true;
}

}  // namespace foundation
