#pragma once

// A whole file read into memory. A file shorter than the inline buffer, the usual
// case, costs one open, one read and one close, and no allocation; only one that
// fills the buffer is checked with fstat (a regular file within max_bytes) and read
// on. Reads are positioned, which pipes, FIFOs, sockets, terminals and directories
// refuse, so none of them can block or run on; a seekable device that fills the
// buffer is refused by the fstat, one that answers nothing (/dev/null) is empty,
// and one that answers short reads as a file of that content. One thread at a
// time per instance.

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <string>

namespace plist::detail {

class FileBytes {
public:
    // False when the file is missing, unreadable, refuses a positioned read (not a
    // file), empty, or larger than max_bytes (also when it grows past max_bytes
    // while being read); a file that fills the inline buffer must be regular.
    bool read(const std::string& host_path, std::size_t max_bytes);
    // The same for a file already open for reading; the caller keeps the descriptor.
    bool read_open(int fd, std::size_t max_bytes);

    std::span<const std::uint8_t> bytes() const { return {m_data, m_size}; }

private:
    static constexpr std::size_t inline_size = 4096;

    std::array<std::uint8_t, inline_size> m_inline;
    std::unique_ptr<std::uint8_t[]> m_heap;
    std::uint8_t* m_data = nullptr;
    std::size_t m_size = 0;
};

}  // namespace plist::detail
