#pragma once

// A whole regular file read into memory with one open, one fstat, one read and one
// close in the usual case. Small files stay in inline storage, so reading one costs
// no allocation. One thread at a time per instance.

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <string>

namespace plist::detail {

class FileBytes {
public:
    // False when the file is missing, unreadable, not a regular file, empty, or
    // larger than max_bytes (also when it grows past max_bytes while being read).
    bool read(const std::string& host_path, std::size_t max_bytes);
    // The same for a file already open for reading; the caller keeps the descriptor.
    bool read_open(int fd, std::size_t max_bytes);

    std::span<const std::uint8_t> bytes() const { return {m_data, m_size}; }

private:
    static constexpr std::size_t inline_size = 4096;

    std::uint8_t* reserve(std::size_t size);

    std::array<std::uint8_t, inline_size> m_inline;
    std::unique_ptr<std::uint8_t[]> m_heap;
    std::uint8_t* m_data = nullptr;
    std::size_t m_size = 0;
};

}  // namespace plist::detail
