/*
 * Builds a Value in place from a reader's sequence of builder calls. Each element is written to
 * the place slot() finds: the root, a new array item, or the value that the last key() left
 * pending. Open containers sit on a stack of pointers into the growing tree, and the list is
 * complete when a scalar root is put or the last container ends. Calls out of order are refused
 * with false.
 */
#include "value_builder.h"

#include <utility>

namespace plist::detail {

namespace {

constexpr std::size_t indexed_dictionary_size = 16;

}  // namespace

std::optional<Value> ValueBuilder::take() {
    // Completion is cleared along with the root, so a second take() gives nothing and the builder
    // can start on another list.
    if (!m_complete) return std::nullopt;
    m_complete = false;
    return std::exchange(m_root, std::nullopt);
}

Value* ValueBuilder::slot() {
    if (m_open.empty()) {
        if (m_root) return nullptr;  // a second root
        m_root.emplace();
        return &*m_root;
    }
    Value& top = *m_open.back().container;
    if (Array* items = top.as_array()) return &items->emplace_back();
    // In a dictionary each pending place serves once. A value without a key before it gets nullptr
    // and is refused.
    return std::exchange(m_pending, nullptr);
}

bool ValueBuilder::put(Value value) {
    Value* target = slot();
    if (!target) return false;
    *target = std::move(value);
    if (m_open.empty()) m_complete = true;
    return true;
}

bool ValueBuilder::begin_array(std::size_t count) {
    Value* target = slot();
    if (!target) return false;
    Array items;
    items.reserve(count);
    *target = Value::array(std::move(items));
    // The pointer stays good while the container is open, because just the innermost container
    // grows and its parents' storage stays put.
    m_open.push_back(Open{target, nullptr});
    return true;
}

bool ValueBuilder::begin_dictionary(std::size_t count) {
    Value* target = slot();
    if (!target) return false;
    Dictionary entries;
    entries.reserve(count);
    *target = Value::dictionary(std::move(entries));
    m_open.push_back(Open{target, nullptr});
    return true;
}

bool ValueBuilder::key(std::string_view utf8) {
    // A second key before the first one got its value is refused.
    if (m_open.empty() || m_pending) return false;
    Open& top = m_open.back();
    Dictionary* entries = top.container->as_dictionary();
    if (!entries) return false;
    if (top.index) {
        auto found = top.index->find(utf8);
        if (found != top.index->end()) {
            // For a repeated key the old value's place becomes pending, so the next element
            // overwrites it and the entry keeps its position.
            m_pending = &(*entries)[found->second].value;
            return true;
        }
    } else {
        for (Entry& entry : *entries) {
            if (entry.key == utf8) {
                m_pending = &entry.value;
                return true;
            }
        }
    }
    // Entries must never reallocate, the index holds views of their keys; they are
    // reserved for every entry the list announced.
    if (entries->size() == entries->capacity()) return false;
    m_pending = &entries->emplace_back(Entry{std::string(utf8), Value()}).value;
    remember(top, *entries);
    return true;
}

// Up to 16 entries key() searches linearly. The 17th builds an index of them all, and later ones
// are added singly.
void ValueBuilder::remember(Open& open, Dictionary& entries) {
    if (open.index) {
        open.index->emplace(entries.back().key, entries.size() - 1);
    } else if (entries.size() > indexed_dictionary_size) {
        open.index = std::make_unique<KeyIndex>();
        for (std::size_t i = 0; i < entries.size(); ++i) open.index->emplace(entries[i].key, i);
    }
}

bool ValueBuilder::end_container() {
    // A dictionary cannot end between a key and its value.
    if (m_open.empty() || m_pending) return false;
    m_open.pop_back();
    if (m_open.empty()) m_complete = true;
    return true;
}

}  // namespace plist::detail
