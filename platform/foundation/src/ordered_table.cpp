#include "ordered_table.h"

#include "array_state.h"
#include "foundation_classes.h"
#include "string_state.h"

using namespace objc::literals;

namespace foundation {

namespace {

unsigned long hash_of(id key) {
    // Strings, the usual keys, are hashed without a message.
    if (is_kind(key, string_class())) return text_hash(string_text(key));
    return objc::send<unsigned long>(key, "hash"_sel);
}

bool keys_equal(id probe, id stored) {
    if (probe == stored) return true;
    bool probe_string = is_kind(probe, string_class()), stored_string = is_kind(stored, string_class());
    if (probe_string && stored_string) return string_text(probe) == string_text(stored);
    return objects_equal(probe, stored);
}

}  // namespace

OrderedTable::OrderedTable(const OrderedTable& other) : m_entries(other.m_entries) { index_all(); }

OrderedTable& OrderedTable::operator=(const OrderedTable& other) {
    if (this != &other) {
        OrderedTable copy(other);
        std::swap(m_entries, copy.m_entries);
        std::swap(m_index, copy.m_index);
    }
    return *this;
}

void OrderedTable::index_all() {
    m_index.clear();
    for (auto it = m_entries.begin(); it != m_entries.end(); ++it) m_index.emplace(it->hash, it);
}

OrderedTable::Position OrderedTable::locate(id key, unsigned long hash) const {
    auto [first, last] = m_index.equal_range(hash);
    // Candidates are gathered first: a key's isEqual: may run any code.
    std::vector<Position> candidates;
    for (auto it = first; it != last; ++it) candidates.push_back(it->second);
    for (Position candidate : candidates)
        if (keys_equal(key, candidate->key)) return candidate;
    return const_cast<std::list<Entry>&>(m_entries).end();
}

id OrderedTable::find(id key) const {
    Position found = locate(key, hash_of(key));
    return found == m_entries.end() ? nil : found->value.get();
}

void OrderedTable::set(id key, id value) {
    Ref<> kept_key(key), kept_value(value);
    unsigned long hash = hash_of(key);
    Position found = locate(key, hash);
    if (found != m_entries.end()) {
        Ref<> old = std::exchange(found->value, std::move(kept_value));
        return;
    }
    m_entries.push_back(Entry{std::move(kept_key), std::move(kept_value), hash});
    m_index.emplace(hash, std::prev(m_entries.end()));
}

bool OrderedTable::remove(id key) {
    Ref<> kept_key(key);
    unsigned long hash = hash_of(key);
    Position found = locate(key, hash);
    if (found == m_entries.end()) return false;
    auto [first, last] = m_index.equal_range(hash);
    for (auto it = first; it != last; ++it)
        if (it->second == found) {
            m_index.erase(it);
            break;
        }
    std::list<Entry> removed;
    removed.splice(removed.end(), m_entries, found);
    return true;
}

void OrderedTable::clear() {
    std::list<Entry> removed = std::exchange(m_entries, {});
    m_index.clear();
}

}  // namespace foundation
