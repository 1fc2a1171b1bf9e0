#pragma once

// DeviceLine: the serving process's end of the link to the device process of the
// moment. Requests go out with an identifier and wait for their reply; what the
// device pushes (frames, state, tree, status, log) goes to the page hub. Each
// launch of the device brings a new link, attached here; when a link ends, waiting
// requests are answered as failed.
//
// Thread rule: any thread; one reader thread per attached link.

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>

#include "json/json_value.h"
#include "serve/link.h"
#include "serve/page_hub.h"

namespace sim::serve {

struct DeviceReply {
    int status = 503;
    std::string message;
    std::string body;
};

class DeviceLine {
public:
    explicit DeviceLine(PageHub& hub) : m_hub(hub) {}
    ~DeviceLine();
    DeviceLine(const DeviceLine&) = delete;
    DeviceLine& operator=(const DeviceLine&) = delete;

    // Takes the link of a new device process; `first` messages go out before any
    // request (its settings), then the pages open now. `ended` runs on the reader
    // thread when the link closes.
    void attach(int fd, const std::vector<Message>& first, std::function<void()> ended);
    bool alive() const;
    // Whether a device process is on its way (the first, or a restart): requests
    // then wait for it, within their time, rather than fail at once.
    void expect_device(bool coming);
    // Sends a request and waits for its reply; 503 when there is no device or it
    // goes away meanwhile, 504 when it does not answer in time.
    DeviceReply request(json::Value request, std::chrono::milliseconds timeout);
    // Tells the device how many pages are open now and which one went (`gone`, or
    // empty); no reply. The count is read as the note goes out, under the lock an
    // attach takes too, so a page that opens while a device attaches is never
    // missed (its clock would stand still for want of a page).
    void pages_changed(const std::string& gone);
    // Ends the link and its reader.
    void close();

    // The page that holds the finger, as the device last said ("" for none).
    std::string finger_page() const;

private:
    void read(std::shared_ptr<Link> link, std::function<void()> ended);
    void send_pages_locked(const std::string& gone);
    void take(const Message& message);

    PageHub& m_hub;
    mutable std::mutex m_mutex;
    std::condition_variable m_replied;
    std::shared_ptr<Link> m_link;
    std::thread m_reader;
    std::uint64_t m_next_id = 1;
    std::uint64_t m_generation = 0;
    std::map<std::uint64_t, std::optional<DeviceReply>> m_waiting;
    std::string m_finger_page;
    bool m_coming = true;
};

}  // namespace sim::serve
