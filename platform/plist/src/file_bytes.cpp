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

}  // namespace

std::uint8_t* FileBytes::reserve(std::size_t size) {
    if (size <= inline_size) return m_inline.data();
    m_heap.reset(new std::uint8_t[size]);
    return m_heap.get();
}

bool FileBytes::read(const std::string& host_path, std::size_t max_bytes) {
    m_size = 0;
    if (host_path.empty()) return false;
    // O_NONBLOCK: opening a FIFO must not wait for a writer; fstat refuses it next.
    Descriptor fd(::open(host_path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK));
    if (fd.get() < 0) return false;
    return read_open(fd.get(), max_bytes);
}

bool FileBytes::read_open(int fd, std::size_t max_bytes) {
    m_size = 0;
    if (fd < 0) return false;
    struct stat info;
    if (stat_descriptor(fd, info) != 0 || !S_ISREG(info.st_mode)) return false;
    if (info.st_size <= 0 || std::uint64_t(info.st_size) > max_bytes) return false;

    // Room for one byte more than fstat promised shows a file that grew meanwhile.
    std::size_t expected = std::size_t(info.st_size);
    std::size_t room = expected + 1;
    m_data = reserve(room);
    std::size_t filled = 0;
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
        ssize_t got = ::read(fd, m_data + filled, wanted);
        if (got < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        if (got == 0) break;
        filled += std::size_t(got);
        // A regular file reads short only at its end: no second read to learn that.
        if (std::size_t(got) < wanted && filled == expected) break;
    }
    if (filled == 0) return false;
    m_size = filled;
    return true;
}

}  // namespace plist::detail
