/*
 * Reads a scenario's bytes from a file or the standard input and passes them on only if they are
 * bounded, valid text. A path is opened without blocking, then its type and size are checked on
 * the open descriptor, before any byte is read. Both inputs share the same bounded read and the
 * same final check, which turns a failure into a one-line reason and removes a leading byte-order
 * mark.
 */
#include "scenario/scenario_source.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "platform/descriptor.h"
#include "platform/utf8.h"

namespace sim::scenario {
namespace {

constexpr std::string_view byte_order_mark = "\xEF\xBB\xBF";

// Leaves `text` unset, which is how a caller tells a refusal from an empty scenario.
ScenarioSource refused(const std::string& name, const std::string& why) {
    ScenarioSource source;
    source.error = name + ": " + why;
    return source;
}

std::string too_large() { return "the scenario is larger than " + std::to_string(max_scenario_bytes >> 20) + " MiB"; }

const char* kind_of(mode_t mode) {
    if (S_ISDIR(mode)) return "it is a folder";
    if (S_ISFIFO(mode)) return "not a regular file (a FIFO)";
    if (S_ISCHR(mode)) return "not a regular file (a character device)";
    if (S_ISBLK(mode)) return "not a regular file (a block device)";
    if (S_ISSOCK(mode)) return "not a regular file (a socket)";
    return "not a regular file";
}

// Up to one byte more than the bound, so that a larger input shows.
std::optional<std::string> read_bounded(int fd, int* error) {
    std::string text;
    char buffer[1 << 16];
    // At exactly max_scenario_bytes, room is 1, so one more read tells a full input from one that
    // is too large. The text can reach the bound plus one byte but no further.
    while (text.size() <= max_scenario_bytes) {
        std::size_t room = max_scenario_bytes + 1 - text.size();
        ssize_t got = ::read(fd, buffer, room < sizeof buffer ? room : sizeof buffer);
        // A read interrupted by a signal is tried again; this must come before the general error
        // check.
        if (got < 0 && errno == EINTR) continue;
        if (got < 0) {
            *error = errno;
            return std::nullopt;
        }
        // Only zero ends the input. A short read, usual with a pipe, just goes round again.
        if (got == 0) break;
        text.append(buffer, std::size_t(got));
    }
    return text;
}

// The order matters: the size is judged before the content, because an oversized text was cut at
// the bound and could end inside a UTF-8 sequence.
ScenarioSource checked(const std::string& name, std::optional<std::string> text, int error) {
    if (!text) return refused(name, std::string("cannot read: ") + std::strerror(error));
    if (text->size() > max_scenario_bytes) return refused(name, too_large());
    if (auto problem = text_problem(*text)) return refused(name, *problem + "; a scenario is UTF-8 text");
    if (text->starts_with(byte_order_mark)) text->erase(0, byte_order_mark.size());
    ScenarioSource source;
    source.text = std::move(text);
    return source;
}

}  // namespace

// Makes two passes, control bytes first and UTF-8 second, so a control byte is reported even when
// a bad sequence comes before it.
std::optional<std::string> text_problem(std::string_view bytes) {
    if (bytes.starts_with(byte_order_mark)) bytes.remove_prefix(byte_order_mark.size());
    std::size_t line = 1;
    // Unsigned, because where char is signed, bytes from 0x80 up would be negative and count as
    // control characters.
    for (unsigned char c : bytes) {
        if (c == '\n') ++line;
        else if ((c < 0x20 && c != '\t' && c != '\r') || c == 0x7F) {
            // The longest message fits: 35 characters up to the number, at most 20 digits, the
            // bracket and the final NUL make 57.
            char what[64];
            std::snprintf(what, sizeof what, "not a text file (byte 0x%02X on line %zu)", c, line);
            return std::string(what);
        }
    }
    if (platform::is_valid_utf8(bytes)) return std::nullopt;
    // The line of the first bad sequence, for the person who opens the file.
    const auto* p = reinterpret_cast<const unsigned char*>(bytes.data());
    const auto* end = p + bytes.size();
    line = 1;
    while (p < end) {
        std::size_t n = platform::utf8_sequence_length(p, end);
        if (n == 0) break;
        if (*p == '\n') ++line;
        p += n;
    }
    return "not UTF-8 text (line " + std::to_string(line) + ")";
}

ScenarioSource read_scenario_source(const std::string& path) {
    int error = 0;
    if (path == "-") {
        std::optional<std::string> text = read_bounded(STDIN_FILENO, &error);
        return checked(standard_input_name, std::move(text), error);
    }
    // O_NONBLOCK: opening a FIFO must not wait for a writer; it is refused next.
    device::Descriptor file(::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY));
    if (!file) {
        if (errno == ENOENT) return refused(path, "cannot read: no such file");
        if (errno == EACCES) return refused(path, "cannot read: permission denied");
        return refused(path, std::string("cannot read: ") + std::strerror(errno));
    }
    struct stat info {};
    if (::fstat(file.get(), &info) != 0) return refused(path, std::string("cannot read: ") + std::strerror(errno));
    if (!S_ISREG(info.st_mode)) return refused(path, std::string("cannot read: ") + kind_of(info.st_mode));
    // Refuses a large file without reading it. The bounded read still applies afterwards, since
    // the file can grow in between.
    if (std::uint64_t(info.st_size) > max_scenario_bytes) return refused(path, too_large());
    std::optional<std::string> text = read_bounded(file.get(), &error);
    return checked(path, std::move(text), error);
}

}  // namespace sim::scenario
