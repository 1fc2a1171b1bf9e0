#pragma once

// A stack whose first N elements live inline, so the shallow walks that small
// files need cost no allocation; deeper ones spill to the heap. One thread at a
// time per instance.

#include <array>
#include <cstddef>
#include <utility>
#include <vector>

namespace plist::detail {

template <typename T, std::size_t N>
class SmallStack {
public:
    bool empty() const { return m_size == 0; }
    std::size_t size() const { return m_size; }

    T& back() { return at(m_size - 1); }
    T& at(std::size_t i) { return i < N ? m_inline[i] : m_spill[i - N]; }

    void push_back(T value) {
        if (m_size < N) {
            m_inline[m_size] = std::move(value);
        } else {
            m_spill.push_back(std::move(value));
        }
        ++m_size;
    }

    void pop_back() {
        --m_size;
        if (m_size >= N) {
            m_spill.pop_back();
        } else {
            m_inline[m_size] = T{};  // let go of what it holds
        }
    }

private:
    // Elements past m_size are default-initialised only: for plain types, never written.
    std::array<T, N> m_inline;
    std::vector<T> m_spill;
    std::size_t m_size = 0;
};

}  // namespace plist::detail
