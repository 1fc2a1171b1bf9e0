#pragma once

// Link: the serving process's line to the device process, a connected stream
// socket carrying whole messages, each a kind and a payload:
//   u32 little-endian length of what follows, u8 kind, payload bytes.
// A message larger than max_message_bytes is refused on both ends, so a broken
// peer cannot make the other allocate without bound.
//
// Thread rule: send() may be called from any thread (one message at a time goes
// out whole); receive() from one thread.

#include <cstddef>
#include <cstdint>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>

namespace sim::serve {

// What a message is; the payload's shape is the kind's (protocol.h).
enum class MessageKind : std::uint8_t {
    // Page → device
    request = 1,      // JSON: one request of a page, answered by a reply
    pages = 2,        // JSON {"count": N, "gone": [page, ...]}: the pages now open
    settings = 3,     // JSON: the launch's settings (launch_settings.h), or null; the first message
    // Device → page
    reply = 16,       // JSON {"id", "status", "message", "body"}
    frame = 17,       // JSON header line, '\n', JPEG bytes
    state = 18,       // the state JSON
    tree = 19,        // the view-tree JSON
    log = 20,         // JSON {"lines": [...]}
    status = 21,      // JSON: clock, pause, speed, finger, video, device settings
    video = 22,       // JSON header line, '\n', an animated WebP: a finished video
};

struct Message {
    MessageKind kind = MessageKind::request;
    std::string payload;
};

inline constexpr std::size_t max_message_bytes = 64u << 20;

class Link {
public:
    explicit Link(int fd) : m_fd(fd) {}
    ~Link();
    Link(const Link&) = delete;
    Link& operator=(const Link&) = delete;

    int fd() const { return m_fd; }
    // False when the peer is gone.
    bool send(MessageKind kind, std::string_view payload);
    // The next message; nothing when the peer closed the link or broke the format.
    std::optional<Message> receive();
    // Stops both directions: a receive() blocked in another thread returns nothing.
    void shut_down();

private:
    int m_fd = -1;
    std::mutex m_send;
};

// A socket pair for a link: [0] and [1], each with close-on-exec; false on failure.
bool make_socket_pair(int fds[2], bool datagrams);
// The longest note a datagram socket pair carries.
inline constexpr std::size_t max_note_size = 128 * 1024;
// Hands an open descriptor (or none, for -1) over a datagram socket pair with a
// note of up to max_note_size bytes; the receiver gets its own copy. False when the peer is gone.
bool send_descriptor(int socket, int fd, std::string_view note);
// The descriptor that came with the next note (-1 for none); an empty note when the
// peer is gone.
int receive_descriptor(int socket, std::string* note);

}  // namespace sim::serve
