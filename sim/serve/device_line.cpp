/*
 * Matches the device's replies to waiting callers and passes its pushes to the hub. request()
 * registers an empty slot in m_waiting, sends without the lock, and sleeps on m_replied until the
 * slot is filled or time runs out. The reader thread runs read(), which hands each message to
 * take() until the link ends, then fails the slots still empty. attach() ends the old link and its
 * reader before it starts new ones.
 */
#include "serve/device_line.h"

#include "json/json_writer.h"
#include "serve/base64.h"

namespace sim::serve {

DeviceLine::~DeviceLine() { close(); }

void DeviceLine::attach(int fd, const std::vector<Message>& first, std::function<void()> ended) {
    // Joins the previous reader first: assigning to a std::thread that is still joinable would
    // terminate the process.
    close();
    auto link = std::make_shared<Link>(fd);
    // Sent before m_link is set, so no request can get ahead of them.
    for (const Message& message : first) link->send(message.kind, message.payload);
    std::lock_guard lock(m_mutex);
    m_link = link;
    send_pages_locked("");
    m_coming = false;
    ++m_generation;
    m_replied.notify_all();
    m_reader = std::thread([this, link, ended = std::move(ended)] { read(link, ended); });
}

void DeviceLine::expect_device(bool coming) {
    std::lock_guard lock(m_mutex);
    m_coming = coming;
    // Wakes requests that wait for a link: when none is coming, they fail now rather than at their
    // deadline.
    m_replied.notify_all();
}

bool DeviceLine::alive() const {
    std::lock_guard lock(m_mutex);
    return m_link != nullptr;
}

// Shutting the link down makes the reader's receive() return nothing, which ends read(). The join
// happens after the lock is released, because read() takes m_mutex to clean up.
void DeviceLine::close() {
    std::thread reader;
    {
        std::lock_guard lock(m_mutex);
        if (m_link) m_link->shut_down();
        reader = std::move(m_reader);
    }
    if (reader.joinable()) reader.join();
}

void DeviceLine::read(std::shared_ptr<Link> link, std::function<void()> ended) {
    while (auto message = link->receive()) take(*message);
    {
        std::lock_guard lock(m_mutex);
        if (m_link == link) m_link.reset();
        m_finger_page.clear();
        // Whoever still waits is answered: the device is gone.
        for (auto& [id, reply] : m_waiting)
            if (!reply) reply = DeviceReply{503, "the device stopped", ""};
        m_replied.notify_all();
    }
    // Called without m_mutex, so the callback may use methods that lock it. It must not call
    // close() or attach(), which would join the thread it runs on.
    if (ended) ended();
}

void DeviceLine::take(const Message& message) {
    switch (message.kind) {
    case MessageKind::reply: {
        json::Value reply = json::Value::parse(message.payload, nullptr, false);
        if (!reply.is_object()) return;
        std::lock_guard lock(m_mutex);
        // A missing id reads as 0, which matches no request since ids start at 1. A reply that
        // comes after its request timed out finds no slot and is dropped.
        auto it = m_waiting.find(reply.value("id", std::uint64_t(0)));
        if (it == m_waiting.end()) return;
        it->second = DeviceReply{reply.value("status", 500), reply.value("message", ""), reply.value("body", "")};
        m_replied.notify_all();
        return;
    }
    case MessageKind::frame: {
        // The first newline splits the JSON header from the JPEG bytes, so the header must be
        // written without one.
        std::size_t newline = message.payload.find('\n');
        if (newline == std::string::npos) return;
        json::Value header = json::Value::parse(message.payload.substr(0, newline), nullptr, false);
        if (!header.is_object()) return;
        std::string jpeg = message.payload.substr(newline + 1);
        header["src"] = "data:image/jpeg;base64," + base64_encode(jpeg);
        m_hub.publish_frame(json::write(header, json::Style::compact), std::move(jpeg));
        return;
    }
    case MessageKind::status: {
        json::Value status = json::Value::parse(message.payload, nullptr, false);
        if (status.is_object()) {
            std::lock_guard lock(m_mutex);
            m_finger_page = status.contains("finger") && status["finger"].is_string() ? status["finger"].get<std::string>() : "";
        }
        m_hub.publish("status", message.payload);
        return;
    }
    case MessageKind::video: {
        std::size_t newline = message.payload.find('\n');
        if (newline == std::string::npos) return;
        json::Value header = json::Value::parse(message.payload.substr(0, newline), nullptr, false);
        if (!header.is_object()) return;
        m_hub.publish_video(std::move(header), message.payload.substr(newline + 1));
        return;
    }
    case MessageKind::state: m_hub.publish("state", message.payload); return;
    case MessageKind::tree: m_hub.publish("tree", message.payload); return;
    case MessageKind::log: m_hub.publish("log", message.payload); return;
    default: return;
    }
}

DeviceReply DeviceLine::request(json::Value request, std::chrono::milliseconds timeout) {
    std::unique_lock lock(m_mutex);
    // One deadline covers both waits: with a timeout of 5 s, a device that attaches after 3 s has
    // 2 s left to answer.
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    m_replied.wait_until(lock, deadline, [&] { return m_link || !m_coming; });
    if (!m_link) return DeviceReply{503, "the device is not running", ""};
    const std::uint64_t id = m_next_id++;
    request["id"] = id;
    // The slot must exist before the request is sent, or a quick reply would find nothing to fill.
    m_waiting[id];
    std::shared_ptr<Link> link = m_link;
    // take() needs this lock to deliver replies, so it is not held while a send may block. The
    // local shared pointer keeps the link alive if the reader drops m_link meanwhile.
    lock.unlock();
    const bool sent = link->send(MessageKind::request, json::write(request, json::Style::compact));
    lock.lock();
    if (!sent) m_waiting[id] = DeviceReply{503, "the device stopped", ""};
    m_replied.wait_until(lock, deadline, [&] { return m_waiting[id].has_value(); });
    DeviceReply reply = m_waiting[id].value_or(DeviceReply{504, "the device did not answer in time", ""});
    m_waiting.erase(id);
    return reply;
}

void DeviceLine::pages_changed(const std::string& gone) {
    std::lock_guard lock(m_mutex);
    send_pages_locked(gone);
}

// The caller holds m_mutex.
void DeviceLine::send_pages_locked(const std::string& gone) {
    if (!m_link) return;
    json::Value note = json::Value::object();
    note["count"] = m_hub.open_count();
    note["gone"] = gone.empty() ? json::Value::array() : json::Value::array({gone});
    m_link->send(MessageKind::pages, json::write(note, json::Style::compact));
}

std::string DeviceLine::finger_page() const {
    std::lock_guard lock(m_mutex);
    return m_finger_page;
}

}  // namespace sim::serve
