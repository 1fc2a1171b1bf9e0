#pragma once

// BoundedLog: the last springboard::log_capacity records of one kind, and how many
// there have been. A device may run for hours; what it keeps for the host to read
// must not grow with them. Once full, each record takes the place of the oldest, so
// the storage stays as it is.
//
// Thread rule: main thread only.

#include <cstddef>
#include <vector>

#include "springboard/device_readout.h"

namespace springboard_impl {

template <class Record>
class BoundedLog {
public:
    void push(Record record) {
        ++m_total;
        if (m_records.size() < springboard::log_capacity) {
            m_records.push_back(std::move(record));
            return;
        }
        m_records[m_oldest] = std::move(record);
        m_oldest = (m_oldest + 1) % m_records.size();
    }

    // Oldest first.
    std::vector<Record> recent() const {
        std::vector<Record> list;
        list.reserve(m_records.size());
        for (std::size_t i = 0; i < m_records.size(); ++i) list.push_back(m_records[(m_oldest + i) % m_records.size()]);
        return list;
    }

    // Every record pushed, kept or not.
    std::size_t total() const { return m_total; }

private:
    std::vector<Record> m_records;
    std::size_t m_oldest = 0;  // where the oldest kept record is, once full
    std::size_t m_total = 0;
};

}  // namespace springboard_impl
