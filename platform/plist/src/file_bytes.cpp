#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include "file_bytes.h"

namespace plist::detail {

namespace {

class Descriptor {
public:
    explicit Descriptor(int fd) : m_fd(fd) {}
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;
    ~Descriptor() {
        if (m_fd >= 0) ::close(m_fd);
    }
    int get() const { return m_fd; }

private:
    int m_fd;
};

// glibc's fstat goes through fstatat with an empty path, which costs the kernel a
// path lookup; the plain system call does not.
int stat_descriptor(int fd, struct stat& info) {
#if defined(__linux__) && defined(SYS_fstat)
    return int(::syscall(SYS_fstat, fd, &info));
#else
    return ::fstat(fd, &info);
#endif
}

// Positioned, so that only seekable files can be read at all: a pipe, FIFO, socket
// or terminal answers ESPIPE, a directory EISDIR.
ssize_t read_at(int fd, std::uint8_t* into, std::size_t wanted, std::size_t offset) {
    while (true) {
        ssize_t got = ::pread(fd, into, wanted, off_t(offset));
        if (got >= 0 || errno != EINTR) return got;
    }
}

}  // namespace

bool FileBytes::read(const std::string& host_path, std::size_t max_bytes) {
    m_size = 0;
    if (host_path.empty()) return false;
    // O_NONBLOCK: opening a FIFO must not wait for a writer; its read is refused next.
    Descriptor fd(::open(host_path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK));
    if (fd.get() < 0) return false;
    return read_open(fd.get(), max_bytes);
}

bool FileBytes::read_open(int fd, std::size_t max_bytes) {
    m_size = 0;
    if (fd < 0) return false;

    // The usual small file takes one read and no fstat: a short read is its end.
    ssize_t first = read_at(fd, m_inline.data(), inline_size, 0);
    if (first <= 0 || std::size_t(first) > max_bytes) return false;
    if (std::size_t(first) < inline_size) {
        m_data = m_inline.data();
        m_size = std::size_t(first);
        return true;
    }

    // A full buffer: only a regular file goes on (a device may never end), and only
    // one that fits.
    struct stat info;
    if (stat_descriptor(fd, info) != 0 || !S_ISREG(info.st_mode)) return false;
    if (info.st_size <= 0 || std::uint64_t(info.st_size) > max_bytes) return false;

    // Room for one byte more than fstat promised shows a file that grew meanwhile.
    std::size_t expected = std::size_t(info.st_size) > inline_size ? std::size_t(info.st_size) : inline_size;
    std::size_t room = expected + 1;
    std::size_t filled = inline_size;
    m_heap.reset(new std::uint8_t[room]);
    std::memcpy(m_heap.get(), m_inline.data(), filled);
    m_data = m_heap.get();
    while (true) {
        if (filled == room) {
            if (filled > max_bytes) return false;
            std::size_t larger = room * 2 < max_bytes + 1 ? room * 2 : max_bytes + 1;
            auto grown = std::make_unique<std::uint8_t[]>(larger);
            std::memcpy(grown.get(), m_data, filled);
            m_heap = std::move(grown);
            m_data = m_heap.get();
            room = larger;
        }
        std::size_t wanted = room - filled;
        ssize_t got = read_at(fd, m_data + filled, wanted, filled);
        if (got < 0) return false;
        if (got == 0) break;
        filled += std::size_t(got);
        // A regular file reads short only at its end: no second read to learn that.
        if (std::size_t(got) < wanted && filled == expected) break;
    }
    if (filled > max_bytes) return false;
    m_size = filled;
    return true;
}

}  // namespace plist::detail
