/*
 * Carries newline-ended JSON messages over a descriptor: the sender dumps one value to one line,
 * and the reader gathers raw chunks in a buffer until a newline completes a message.
 */
#include "runner/device_channel.h"

#include <unistd.h>

#include <cerrno>

namespace sim::runner::device_channel {

bool send(int channel, const json::Value& message) {
    if (channel < 0) return true;
    // Indent -1 keeps the dump on one line and newlines inside strings are escaped, so the
    // appended one is the only separator; the replace handler keeps invalid UTF-8 from throwing.
    const std::string line = message.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace) + "\n";
    for (std::size_t sent = 0; sent < line.size();) {
        const ssize_t n = ::write(channel, line.data() + sent, line.size() - sent);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        sent += static_cast<std::size_t>(n);
    }
    return true;
}

std::optional<json::Value> Reader::next() {
    for (;;) {
        // Lines already buffered are served before another read, which could block.
        if (std::size_t end = m_buffer.find('\n'); end != std::string::npos) {
            json::Value message = json::Value::parse(m_buffer.substr(0, end), nullptr, false);
            m_buffer.erase(0, end + 1);
            if (message.is_object()) return message;
            continue;
        }
        if (m_ended) return std::nullopt;
        char chunk[65536];
        const ssize_t n = ::read(m_fd, chunk, sizeof chunk);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            m_ended = true;
            m_buffer.clear();
            return std::nullopt;
        }
        m_buffer.append(chunk, static_cast<std::size_t>(n));
    }
}

}  // namespace sim::runner::device_channel
