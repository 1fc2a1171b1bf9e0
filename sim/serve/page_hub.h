#pragma once

// PageHub: the serving process's side of the open pages. It keeps the latest of
// each reading the device sent (frame, state, view tree, status), the last log
// lines and what became of the device, and a mailbox per open page that holds only
// the newest of each reading, so a slow page skips pictures instead of falling
// behind. A page's event stream waits on its mailbox.
//
// Thread rule: every call from any thread (one mutex).

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "json/json_value.h"

namespace sim::serve {

// One server-sent event: its name and its data (a single line).
struct PageEvent {
    std::string name;
    std::string data;
};

inline constexpr int max_pages = 8;

class PageHub {
public:
    // A new page's identifier ("p1", "p2", ...), or nothing when max_pages are open.
    std::optional<std::string> open_page();
    void close_page(const std::string& page);
    bool is_open(const std::string& page) const;
    int open_count() const;

    // Waits up to `timeout` for events for the page; empty when none came (or the
    // page was closed, which `closed` tells).
    std::vector<PageEvent> wait(const std::string& page, std::chrono::milliseconds timeout, bool* closed);

    // From the device. `name` is "state", "tree", "status", "log", "device";
    // frames go in whole with their picture already in the event's data.
    void publish(const std::string& name, std::string data);
    void publish_frame(std::string data, std::string jpeg);
    // The newest picture as JPEG bytes (empty before the first).
    std::string latest_jpeg() const;
    // A finished video: kept (the newest only, across restarts) for download, and
    // told to the pages as a "video" event, its header with a number added.
    void publish_video(json::Value header, std::string webp);
    // The newest video's bytes (empty before the first).
    std::string latest_video() const;
    // Ends every stream (the server is stopping).
    void close_all();

private:
    struct Mailbox {
        std::map<std::string, std::string> latest;  // one per reading
        std::vector<std::string> logs;
        bool closed = false;
    };
    void deliver_locked(const std::string& name, const std::string& data);

    mutable std::mutex m_mutex;
    std::condition_variable m_changed;
    std::uint64_t m_next_page = 1;
    std::map<std::string, Mailbox> m_pages;
    std::map<std::string, std::string> m_latest;
    std::deque<std::string> m_log;
    std::string m_jpeg;
    std::string m_video;
    std::uint64_t m_videos = 0;
};

}  // namespace sim::serve
