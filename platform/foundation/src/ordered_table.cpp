/*
 * Keeps dictionary entries in a vector in insertion order and, above 16 entries, a multimap from
 * hash to position. Lookups go through locate(), which narrows by stored hash before comparing
 * keys. Since comparing and releasing objects can run code that changes this table, keys are held
 * during comparison and old entries are released last. The index stores positions, so whatever
 * shifts entries must rebuild it.
 */
#include "ordered_table.h"

#include <utility>

#include "array_state.h"
#include "foundation_classes.h"
#include "string_state.h"

using namespace objc::literals;

namespace foundation {

namespace {

// Up to this many entries a walk over the hashes beats an index.
constexpr std::size_t indexed_size = 16;

unsigned long hash_of(id key) {
    // Strings, the usual keys, are hashed without a message.
    if (is_kind(key, string_class())) return text_hash(string_text(key));
    return objc::send<unsigned long>(key, "hash"_sel);
}

}  // namespace

OrderedTable::OrderedTable(const OrderedTable& other) : m_entries(other.m_entries) { index_all(); }

OrderedTable& OrderedTable::operator=(const OrderedTable& other) {
    if (this != &other) {
        // The old entries end up in the copy and are released when it goes, after this table has
        // its new contents.
        OrderedTable copy(other);
        std::swap(m_entries, copy.m_entries);
        std::swap(m_index, copy.m_index);
    }
    return *this;
}

void OrderedTable::index_all() {
    // At 16 entries there is no index; the 17th brings one.
    if (m_entries.size() <= indexed_size) {
        m_index.reset();
        return;
    }
    if (!m_index) m_index = std::make_unique<Index>();
    m_index->clear();
    for (std::size_t i = 0; i < m_entries.size(); ++i) m_index->emplace(m_entries[i].hash, i);
}

// Searches by identity, not equality, so it sends no messages and can't be disturbed midway.
std::size_t OrderedTable::position_of_key_object(id stored_key) const {
    for (std::size_t i = 0; i < m_entries.size(); ++i)
        if (m_entries[i].key.get() == stored_key) return i;
    return not_found;
}

// Identical keys and equal strings are settled during the walk; isEqual: is asked only when
// neither matched.
std::size_t OrderedTable::locate(id key, unsigned long hash) const {
    const bool probe_string = is_kind(key, string_class());
    // Keys that need isEqual: are gathered first and held: it may run any code,
    // this table's changes included. Two strings compare without a message.
    std::vector<Ref<>> others;
    auto consider = [&](std::size_t i) -> bool {
        const Entry& entry = m_entries[i];
        if (entry.hash != hash) return false;
        if (entry.key.get() == key) return true;
        if (probe_string && is_kind(entry.key, string_class())) return string_text(key) == string_text(entry.key);
        others.push_back(entry.key);
        return false;
    };
    if (m_index) {
        auto [first, last] = m_index->equal_range(hash);
        for (auto it = first; it != last; ++it)
            if (consider(it->second)) return it->second;
    } else {
        for (std::size_t i = 0; i < m_entries.size(); ++i)
            if (consider(i)) return i;
    }
    for (const Ref<>& candidate : others)
        if (objects_equal(key, candidate)) return position_of_key_object(candidate);
    return not_found;
}

id OrderedTable::find(id key) const {
    std::size_t found = locate(key, hash_of(key));
    return found == not_found ? nil : m_entries[found].value.get();
}

void OrderedTable::set(id key, id value) {
    // Both are retained before hash or isEqual: can run and drop the caller's references.
    Ref<> kept_key(key), kept_value(value);
    unsigned long hash = hash_of(key);
    std::size_t found = locate(key, hash);
    if (found != not_found) {
        // The old value is released at the end of this block, when the new one is already in
        // place.
        Ref<> old = std::exchange(m_entries[found].value, std::move(kept_value));
        return;
    }
    m_entries.push_back(Entry{std::move(kept_key), std::move(kept_value), hash});
    if (m_index)
        m_index->emplace(hash, m_entries.size() - 1);
    else if (m_entries.size() > indexed_size)
        index_all();
}

bool OrderedTable::remove(id key) {
    Ref<> kept_key(key);
    std::size_t found = locate(key, hash_of(key));
    if (found == not_found) return false;
    // Holds the key and value until return, after the index is consistent again.
    Entry removed = std::move(m_entries[found]);
    m_entries.erase(m_entries.begin() + std::ptrdiff_t(found));
    // Erasing entry 3 turns entry 4 into entry 3, so every later position in the index would be
    // wrong.
    index_all();
    return true;
}

void OrderedTable::clear() {
    std::vector<Entry> removed = std::exchange(m_entries, {});
    m_index.reset();
}

}  // namespace foundation
