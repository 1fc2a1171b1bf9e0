#pragma once

// The table behind NSDictionary: entries in insertion order, found through their
// keys' hash and isEqual:. Replacing a value keeps the entry where it is.
// Values and keys leave the table before they are released, so a dealloc that
// reaches back into the dictionary finds it consistent. One thread at a time.
//
// Entries lie in one vector; a small table is searched by comparing hashes in
// turn, and only a larger one keeps a hash index, so the small dictionaries that
// property lists are made of cost one allocation.

#include <cstddef>
#include <memory>
#include <unordered_map>
#include <vector>

#include "objc/ref.h"
#include "objc/runtime.h"

namespace foundation {

class OrderedTable {
public:
    struct Entry {
        Ref<> key;
        Ref<> value;
        unsigned long hash = 0;
    };

    OrderedTable() = default;
    OrderedTable(const OrderedTable& other);
    OrderedTable& operator=(const OrderedTable& other);
    OrderedTable(OrderedTable&&) = default;
    OrderedTable& operator=(OrderedTable&&) = default;

    std::size_t size() const { return m_entries.size(); }
    const std::vector<Entry>& entries() const { return m_entries; }
    void reserve(std::size_t count) { m_entries.reserve(count); }

    // The value stored under an equal key, or nil. Assumes a non-nil key.
    id find(id key) const;
    // Stores the value under the key; an existing equal key keeps its place and its
    // key object. The key is stored as given: callers copy it first.
    void set(id key, id value);
    // Answers whether an entry was removed.
    bool remove(id key);
    void clear();

private:
    static constexpr std::size_t not_found = std::size_t(-1);
    using Index = std::unordered_multimap<unsigned long, std::size_t>;

    std::size_t locate(id key, unsigned long hash) const;
    std::size_t position_of_key_object(id stored_key) const;
    void index_all();

    std::vector<Entry> m_entries;
    std::unique_ptr<Index> m_index;  // only for tables above indexed_size
};

}  // namespace foundation
