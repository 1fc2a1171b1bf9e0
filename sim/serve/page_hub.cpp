/*
 * Passes readings and log lines from the device to the event streams of the open pages. Each
 * publish call stores the value in the hub, copies it into every mailbox under the mutex and wakes
 * the waiters, and `wait` moves a mailbox's content out as events. A new mailbox is filled from
 * the stored values, so a page that opens late still starts with the current state.
 */
#include "serve/page_hub.h"

#include "json/json_writer.h"

namespace sim::serve {

namespace {

// A page that opens sees this many of the last log notes.
constexpr std::size_t kept_log_notes = 200;
// A page's readings go out in this order, so its first frame has its screen size.
const char* const reading_order[] = {"device", "status", "frame", "state", "tree", "video"};

}  // namespace

std::optional<std::string> PageHub::open_page() {
    std::lock_guard lock(m_mutex);
    if (m_pages.size() >= static_cast<std::size_t>(max_pages)) return std::nullopt;
    // Numbers are not reused, so a closed page's identifier does not come to mean a newer page.
    std::string page = "p" + std::to_string(m_next_page++);
    Mailbox& box = m_pages[page];
    box.latest = m_latest;
    box.logs.assign(m_log.begin(), m_log.end());
    return page;
}

void PageHub::close_page(const std::string& page) {
    std::lock_guard lock(m_mutex);
    m_pages.erase(page);
    // Wakes a stream waiting on the erased page, which then returns with `closed` set instead of
    // sitting out its timeout.
    m_changed.notify_all();
}

bool PageHub::is_open(const std::string& page) const {
    std::lock_guard lock(m_mutex);
    return m_pages.count(page) != 0;
}

int PageHub::open_count() const {
    std::lock_guard lock(m_mutex);
    return static_cast<int>(m_pages.size());
}

std::vector<PageEvent> PageHub::wait(const std::string& page, std::chrono::milliseconds timeout, bool* closed) {
    std::unique_lock lock(m_mutex);
    // The page is looked up afresh at each wakeup, because the lock is released while waiting and
    // the mailbox may be erased meanwhile.
    auto ready = [&] {
        auto it = m_pages.find(page);
        return it == m_pages.end() || it->second.closed || !it->second.latest.empty() || !it->second.logs.empty();
    };
    m_changed.wait_for(lock, timeout, ready);
    std::vector<PageEvent> events;
    auto it = m_pages.find(page);
    *closed = it == m_pages.end() || it->second.closed;
    if (*closed) return events;
    Mailbox& box = it->second;
    // A reading whose name is not in reading_order would stay in the mailbox and keep `ready`
    // true, so a new name must be added there too.
    for (const char* name : reading_order) {
        auto reading = box.latest.find(name);
        if (reading == box.latest.end()) continue;
        events.push_back(PageEvent{name, std::move(reading->second)});
        box.latest.erase(reading);
    }
    for (std::string& line : box.logs) events.push_back(PageEvent{"log", std::move(line)});
    box.logs.clear();
    return events;
}

// The caller holds m_mutex. Log lines queue up, while a reading replaces the one not yet fetched.
void PageHub::deliver_locked(const std::string& name, const std::string& data) {
    for (auto& [page, box] : m_pages) {
        if (name == "log") box.logs.push_back(data);
        else box.latest[name] = data;
    }
    m_changed.notify_all();
}

void PageHub::publish(const std::string& name, std::string data) {
    std::lock_guard lock(m_mutex);
    if (name == "log") {
        m_log.push_back(data);
        if (m_log.size() > kept_log_notes) m_log.pop_front();
    } else {
        m_latest[name] = data;
    }
    deliver_locked(name, data);
}

void PageHub::publish_frame(std::string data, std::string jpeg) {
    std::lock_guard lock(m_mutex);
    // Picture and event change under one lock, so `latest_jpeg` is not older than a frame event
    // already delivered.
    m_jpeg = std::move(jpeg);
    m_latest["frame"] = data;
    deliver_locked("frame", data);
}

void PageHub::publish_video(json::Value header, std::string webp) {
    std::lock_guard lock(m_mutex);
    header["number"] = ++m_videos;
    m_video = std::move(webp);
    const std::string data = json::write(header, json::Style::compact);
    m_latest["video"] = data;
    deliver_locked("video", data);
}

std::string PageHub::latest_video() const {
    std::lock_guard lock(m_mutex);
    return m_video;
}

std::string PageHub::latest_jpeg() const {
    std::lock_guard lock(m_mutex);
    return m_jpeg;
}

void PageHub::close_all() {
    std::lock_guard lock(m_mutex);
    // The mailboxes are only marked; they count as open until `close_page` erases them.
    for (auto& [page, box] : m_pages) box.closed = true;
    m_changed.notify_all();
}

}  // namespace sim::serve
