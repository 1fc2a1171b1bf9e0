/*
 * Carries framed messages over a stream socket and passes descriptors between processes. A message
 * is a four-byte length, low byte first, then a kind byte and the payload; the length counts the
 * kind byte. Senders may share a Link, since m_send keeps each message whole, but receive() takes
 * no lock, so only one thread may read.
 */
#include "serve/link.h"

#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <vector>

namespace sim::serve {

namespace {

bool write_all(int fd, const char* data, std::size_t size) {
    while (size) {
        // May accept only part of the data, hence the loop. MSG_NOSIGNAL turns a vanished peer
        // into an error instead of a SIGPIPE.
        ssize_t n = ::send(fd, data, size, MSG_NOSIGNAL);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        data += n;
        size -= static_cast<std::size_t>(n);
    }
    return true;
}

bool read_all(int fd, char* data, std::size_t size) {
    while (size) {
        ssize_t n = ::recv(fd, data, size, 0);
        if (n < 0 && errno == EINTR) continue;
        // End of stream counts as failure, even in the middle of a message.
        if (n <= 0) return false;
        data += n;
        size -= static_cast<std::size_t>(n);
    }
    return true;
}

}  // namespace

Link::~Link() {
    if (m_fd >= 0) ::close(m_fd);
}

bool Link::send(MessageKind kind, std::string_view payload) {
    if (payload.size() + 1 > max_message_bytes) return false;
    // A payload of 300 bytes gives 301, or 0x12D, sent as 2D 01 00 00.
    const auto length = static_cast<std::uint32_t>(payload.size() + 1);
    char header[5] = {static_cast<char>(length & 0xff), static_cast<char>((length >> 8) & 0xff),
                      static_cast<char>((length >> 16) & 0xff), static_cast<char>((length >> 24) & 0xff),
                      static_cast<char>(kind)};
    std::lock_guard lock(m_send);
    return write_all(m_fd, header, sizeof header) && write_all(m_fd, payload.data(), payload.size());
}

std::optional<Message> Link::receive() {
    unsigned char header[5];
    if (!read_all(m_fd, reinterpret_cast<char*>(header), sizeof header)) return std::nullopt;
    const std::uint32_t length = header[0] | (header[1] << 8) | (header[2] << 16) | (std::uint32_t(header[3]) << 24);
    // Checked before the resize: a length of 0 would wrap around in length - 1, and a huge one
    // would ask for that much memory.
    if (length < 1 || length > max_message_bytes) return std::nullopt;
    Message message;
    message.kind = static_cast<MessageKind>(header[4]);
    message.payload.resize(length - 1);
    if (!read_all(m_fd, message.payload.data(), message.payload.size())) return std::nullopt;
    return message;
}

// Wakes a thread blocked in receive() but leaves the descriptor open, so its number cannot be
// reused while that thread still holds it. The destructor closes it.
void Link::shut_down() { ::shutdown(m_fd, SHUT_RDWR); }

bool make_socket_pair(int fds[2], bool datagrams) {
    return ::socketpair(AF_UNIX, (datagrams ? SOCK_SEQPACKET : SOCK_STREAM) | SOCK_CLOEXEC, 0, fds) == 0;
}

// A negative fd sends the note alone. The receiver gets its own duplicate, so the caller still
// owns fd. The note must not be empty, because receive_descriptor() takes zero bytes as the end.
bool send_descriptor(int socket, int fd, std::string_view note) {
    char control[CMSG_SPACE(sizeof(int))] = {};
    iovec part{const_cast<char*>(note.data()), note.size()};
    msghdr message{};
    message.msg_iov = &part;
    message.msg_iovlen = 1;
    if (fd >= 0) {
        message.msg_control = control;
        message.msg_controllen = sizeof control;
        cmsghdr* header = CMSG_FIRSTHDR(&message);
        header->cmsg_level = SOL_SOCKET;
        header->cmsg_type = SCM_RIGHTS;
        header->cmsg_len = CMSG_LEN(sizeof(int));
        std::memcpy(CMSG_DATA(header), &fd, sizeof(int));
    }
    for (;;) {
        ssize_t n = ::sendmsg(socket, &message, MSG_NOSIGNAL);
        if (n < 0 && errno == EINTR) continue;
        return n == static_cast<ssize_t>(note.size());
    }
}

// Returns -1 for a failed read, for the end and for a note without a descriptor; only the last of
// these sets *note. The caller owns a descriptor it gets.
int receive_descriptor(int socket, std::string* note) {
    char control[CMSG_SPACE(sizeof(int))] = {};
    // A note may carry a crash report with its backtrace.
    std::vector<char> text(max_note_size);
    iovec part{text.data(), text.size()};
    msghdr message{};
    message.msg_iov = &part;
    message.msg_iovlen = 1;
    message.msg_control = control;
    message.msg_controllen = sizeof control;
    ssize_t n;
    do n = ::recvmsg(socket, &message, MSG_CMSG_CLOEXEC);
    while (n < 0 && errno == EINTR);
    if (n <= 0) return -1;
    int fd = -1;
    for (cmsghdr* header = CMSG_FIRSTHDR(&message); header; header = CMSG_NXTHDR(&message, header))
        if (header->cmsg_level == SOL_SOCKET && header->cmsg_type == SCM_RIGHTS) std::memcpy(&fd, CMSG_DATA(header), sizeof(int));
    if (message.msg_flags & MSG_TRUNC) n = 0;  // cut: taken as no note at all
    if (note) note->assign(text.data(), static_cast<std::size_t>(n));
    return fd;
}

}  // namespace sim::serve
