#pragma once

// The table behind NSDictionary: entries in insertion order, found through their
// keys' hash and isEqual:. Replacing a value keeps the entry where it is.
// Values and keys leave the table before they are released, so a dealloc that
// reaches back into the dictionary finds it consistent. One thread at a time.

#include <cstddef>
#include <list>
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
    const std::list<Entry>& entries() const { return m_entries; }

    // The value stored under an equal key, or nil. Assumes a non-nil key.
    id find(id key) const;
    // Stores the value under the key; an existing equal key keeps its place and its
    // key object. The key is stored as given: callers copy it first.
    void set(id key, id value);
    // Answers whether an entry was removed.
    bool remove(id key);
    void clear();

private:
    using Position = std::list<Entry>::iterator;
    Position locate(id key, unsigned long hash) const;
    void index_all();

    std::list<Entry> m_entries;
    std::unordered_multimap<unsigned long, Position> m_index;
};

}  // namespace foundation
