#pragma once

// WebServer: the serving process of `vantric-sim serve`, with cpp-httplib. It
// serves the page (its files embedded at build time, and nothing else from the
// host), a stream of server-sent events per open page, and the page's requests,
// which it checks (request_check.h) before handing them to the device process over
// the device line. It talks to the supervising process over a datagram socket:
// device processes hand it their links there, the supervisor says when one ended,
// and it answers with the next launch when a page asks for a restart.
//
//   GET  /, /page.js, /page.css   the page
//   GET  /events                  text/event-stream: hello, device, status, frame, state, tree, log, video
//   GET  /state, /tree, /status   the device's readings now (JSON)
//   GET  /frame.jpg               the newest picture
//   GET  /scenario                the recording so far, as a download
//   GET  /video.webp              the newest finished video, as a download
//   POST /touch, /control         a page's finger and controls (JSON)
//
// Every request is checked: the Host header must name this server (no other site
// reaches it through a name that points here), a POST must be JSON from this
// server's own pages (no Origin of another site), unknown paths answer 404, other
// methods 405, unexpected query strings 400; a refused request changes nothing.
//
// Thread rule: run() on one thread; httplib's workers, the device line's reader
// and the supervisor's socket have threads of their own.

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

#include "json/json_value.h"
#include "serve/device_line.h"
#include "serve/page_hub.h"

namespace httplib {
class Server;
struct Request;
struct Response;
}  // namespace httplib

namespace sim::serve {

struct WebOptions {
    std::string host = "127.0.0.1";
    int port = 8080;
};

class WebServer {
public:
    // `supervisor` is this process's end of the socket to the supervising process.
    WebServer(WebOptions options, int supervisor);
    ~WebServer();
    WebServer(const WebServer&) = delete;
    WebServer& operator=(const WebServer&) = delete;

    // Binds; the reason when it cannot (the port is taken, the host is unknown).
    std::optional<std::string> bind();
    // The address people open ("http://127.0.0.1:8080/").
    std::string address() const;
    // Serves until stop() or until the supervisor goes away.
    void run();
    void stop();

private:
    void routes();
    void supervision();
    bool host_allowed(const httplib::Request& request) const;
    bool origin_allowed(const httplib::Request& request) const;
    void events(const httplib::Request& request, httplib::Response& response);
    void forward(const json::Value& request, httplib::Response& response);
    // Answers the device's reading; false when it answered an error instead.
    bool read(const char* what, const char* type, httplib::Response& response);
    void restart(json::Value request, httplib::Response& response);
    void pages_changed(const std::string& gone);
    void launch_next();

    WebOptions m_options;
    int m_supervisor = -1;
    int m_port = 0;
    std::unique_ptr<httplib::Server> m_server;
    PageHub m_hub;
    DeviceLine m_line;
    std::atomic<bool> m_stopping{false};

    std::mutex m_mutex;
    // The launch the supervisor starts next, once the running device has ended.
    bool m_restart_pending = false;
    int m_launch = -1;
    json::Value m_next_settings;
    // The theme file a page gave, kept across restarts until a page clears it.
    json::Value m_theme;
    std::string m_theme_name;
    std::string m_device_state = "starting";
};

}  // namespace sim::serve
