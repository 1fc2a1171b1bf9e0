/*
 * Serves the live page over HTTP and stands between the open pages and whichever device process is
 * running. A request passes the pre-routing checks, then its handler either asks the device
 * through m_line and waits for the reply, or answers from what m_hub holds; the event streams are
 * fed from m_hub. A second thread reads the supervisor's notes, attaches each new device and
 * reports each end. That thread and the request workers share the restart settings under m_mutex.
 * bind must succeed before run, which listens on the socket already bound.
 */
#include "serve/web_server.h"

#include <httplib.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>

#include "json/json_writer.h"
#include "serve/link.h"
#include "serve/page_assets.h"
#include "serve/request_check.h"

namespace sim::serve {

namespace {

using httplib::Request;
using httplib::Response;

// A page's requests may carry a theme file (256 KiB in base64) and little else.
constexpr std::size_t largest_body = 512 * 1024;
constexpr auto device_answer_time = std::chrono::seconds(10);
// A page's stream says something at least this often, so a page that went away is
// noticed; sooner while it holds the finger, whose touch then ends.
constexpr auto quiet_stream = std::chrono::seconds(15);
constexpr auto quiet_stream_holding = std::chrono::milliseconds(200);

// Must agree with routes(): a route left out here is answered 404 before its handler is looked up.
const char* const known_paths[] = {"/", "/page.js", "/page.css", "/events", "/state", "/tree", "/status",
                                   "/frame.jpg", "/scenario", "/video.webp", "/touch", "/control"};

// The body is never empty, which keeps the error handler in routes() from replacing the message.
void answer(Response& response, int status, const std::string& message) {
    response.status = status;
    json::Value body = json::Value::object();
    body["error"] = message;
    response.set_content(json::write(body, json::Style::compact) + "\n", "application/json");
}

// Leaves the status unset, which httplib sends as 200.
void ok(Response& response, const std::string& message) {
    json::Value body = json::Value::object();
    body["ok"] = true;
    if (!message.empty()) body["message"] = message;
    response.set_content(json::write(body, json::Style::compact) + "\n", "application/json");
}

// The blank line ends the event. The data must hold no line break, which the stream format would
// read as the start of another field; compact JSON has none.
std::string event_text(const PageEvent& event) {
    return "event: " + event.name + "\ndata: " + event.data + "\n\n";
}

bool loopback(const std::string& host) { return host == "127.0.0.1" || host == "localhost" || host == "::1"; }

// Exactly the socket options a server needs here: the address may be reused after
// a restart, but no second server may share the port (httplib's default asks for
// SO_REUSEPORT, which lets another process bind the same port unnoticed).
void socket_options(socket_t socket) {
    int yes = 1;
    ::setsockopt(socket, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
}

}  // namespace

// Only sets options and routes; no port is opened yet. The socket options have to be in place
// before bind, because httplib applies them as it creates the listening socket.
WebServer::WebServer(WebOptions options, int supervisor)
    : m_options(std::move(options)), m_supervisor(supervisor), m_server(std::make_unique<httplib::Server>()), m_line(m_hub) {
    m_server->set_socket_options(socket_options);
    // A touch's answer and a frame go out at once, not after the peer's delayed
    // acknowledgement of the part before (Nagle's algorithm costs 40 ms a request).
    m_server->set_tcp_nodelay(true);
    // A 256 KiB theme is 349,528 characters in base64, which leaves room under the 524,288
    // allowed. httplib refuses a larger body with 413.
    m_server->set_payload_max_length(largest_body);
    m_server->set_keep_alive_max_count(1000);
    // A worker for each page's stream besides those for requests.
    m_server->new_task_queue = [] { return new httplib::ThreadPool(max_pages + 8); };
    routes();
}

WebServer::~WebServer() { stop(); }

// Returns nothing on success, else the reason as text. With port 0 the system picks a free port,
// and m_port keeps the real number because address() and host_allowed() need it.
std::optional<std::string> WebServer::bind() {
    if (m_options.port == 0) {
        m_port = m_server->bind_to_any_port(m_options.host);
        if (m_port <= 0) return "cannot listen on " + m_options.host + " (no such address here?)";
        return std::nullopt;
    }
    if (!m_server->bind_to_port(m_options.host, m_options.port))
        return "cannot listen on " + m_options.host + ":" + std::to_string(m_options.port) +
               " (the port is in use, or the address is not this machine's)";
    m_port = m_options.port;
    return std::nullopt;
}

std::string WebServer::address() const {
    const bool v6 = m_options.host.find(':') != std::string::npos;
    return "http://" + (v6 ? "[" + m_options.host + "]" : m_options.host) + ":" + std::to_string(m_port) + "/";
}

// Blocks until stop() is called, by the signal thread or by supervision() when the supervisor goes
// away.
void WebServer::run() {
    std::thread supervisor([this] { supervision(); });
    m_server->listen_after_bind();
    // The supervision thread may be blocked reading the supervisor's socket. Shutting that socket
    // down wakes it, so this has to come before the join. m_stopping is set earlier still, so that
    // the woken thread does not call stop() again.
    m_stopping = true;
    m_hub.close_all();
    m_line.close();
    ::shutdown(m_supervisor, SHUT_RDWR);
    supervisor.join();
}

// Can run more than once and from several threads. The streams are told to end before the server
// is stopped, because httplib returns from listening only when its workers are done, and each open
// stream holds one.
void WebServer::stop() {
    m_stopping = true;
    m_hub.close_all();
    if (m_server->is_running()) m_server->stop();
}

// The whole header must match, port included: on port 8080 "localhost:8080" passes, while
// "localhost" or another name that resolves to this machine does not. The loopback names are
// accepted whatever address was bound.
bool WebServer::host_allowed(const Request& request) const {
    const std::string host = request.get_header_value("Host");
    const std::string port = ":" + std::to_string(m_port);
    std::vector<std::string> names = {"127.0.0.1", "localhost", "[::1]"};
    // A Host header writes an IPv6 address in brackets, so the name is built the same way.
    if (!loopback(m_options.host)) names.push_back(m_options.host.find(':') != std::string::npos ? "[" + m_options.host + "]" : m_options.host);
    for (const std::string& name : names)
        if (host == name + port) return true;
    return false;
}

// Clients other than browsers usually send no Origin, and those pass. Comparing with the request's
// own Host is enough only because host_allowed() has checked that header earlier in the
// pre-routing handler.
bool WebServer::origin_allowed(const Request& request) const {
    if (!request.has_header("Origin")) return true;
    return request.get_header_value("Origin") == "http://" + request.get_header_value("Host");
}

void WebServer::routes() {
    httplib::Server& s = *m_server;
    // Runs before any route is matched and before the body is read. Handled ends the request with
    // the answer just set; Unhandled lets it go on to its route.
    s.set_pre_routing_handler([this](const Request& request, Response& response) {
        response.set_header("X-Content-Type-Options", "nosniff");
        response.set_header("X-Frame-Options", "DENY");
        response.set_header("Referrer-Policy", "no-referrer");
        response.set_header("Cache-Control", "no-store");
        if (!host_allowed(request)) {
            answer(response, 403, "this server answers only to its own address");
            return httplib::Server::HandlerResponse::Handled;
        }
        bool known = false;
        for (const char* path : known_paths) known = known || request.path == path;
        if (!known) {
            answer(response, 404, "no such page");
            return httplib::Server::HandlerResponse::Handled;
        }
        const bool post = request.path == "/touch" || request.path == "/control";
        // HEAD and OPTIONS are refused too, so a browser's preflight for a request from another
        // site gets no consent.
        if (request.method != (post ? "POST" : "GET")) {
            response.set_header("Allow", post ? "POST" : "GET");
            answer(response, 405, request.path + " takes " + (post ? "POST" : "GET"));
            return httplib::Server::HandlerResponse::Handled;
        }
        // A bare "?" leaves params empty, so the raw target is searched as well.
        if (!request.params.empty() || request.target.find('?') != std::string::npos) {
            answer(response, 400, "no query string is taken");
            return httplib::Server::HandlerResponse::Handled;
        }
        if (post) {
            if (!origin_allowed(request)) {
                answer(response, 403, "requests come from this server's own page");
                return httplib::Server::HandlerResponse::Handled;
            }
            const std::string type = request.get_header_value("Content-Type");
            // Parameters are cut off, so "application/json; charset=utf-8" passes; without a ';'
            // the whole value is compared. A plain HTML form cannot send this type.
            if (type.substr(0, type.find(';')) != "application/json") {
                answer(response, 415, "the body must be application/json");
                return httplib::Server::HandlerResponse::Handled;
            }
        }
        return httplib::Server::HandlerResponse::Unhandled;
    });
    // Reached for error statuses, also those httplib sets itself, such as 413. Only an empty body
    // is filled in, so a message from answer() stays.
    s.set_error_handler([](const Request&, Response& response) {
        if (response.body.empty()) answer(response, response.status, "the request cannot be served");
    });

    for (const char* path : {"/", "/page.js", "/page.css"}) {
        s.Get(path, [](const Request& request, Response& response) {
            const PageAsset* asset = find_page_asset(request.path);
            // The policy blocks inline scripts and styles, so the page's code and styling have to
            // stay in page.js and page.css.
            response.set_header("Content-Security-Policy",
                                "default-src 'self'; img-src 'self' data: blob:; connect-src 'self'; "
                                "object-src 'none'; base-uri 'none'; frame-ancestors 'none'");
            response.set_content(std::string(asset->text), std::string(asset->content_type));
        });
    }
    s.Get("/events", [this](const Request& request, Response& response) { events(request, response); });
    s.Get("/state", [this](const Request&, Response& response) { read("state", "application/json", response); });
    s.Get("/tree", [this](const Request&, Response& response) { read("tree", "application/json", response); });
    s.Get("/status", [this](const Request&, Response& response) { read("status", "application/json", response); });
    s.Get("/scenario", [this](const Request&, Response& response) {
        // The download header is set only on success, so that an error is not saved as a scenario
        // file.
        if (read("scenario", "text/plain; charset=utf-8", response))
            response.set_header("Content-Disposition", "attachment; filename=\"recorded.scenario\"");
    });
    s.Get("/frame.jpg", [this](const Request&, Response& response) {
        // The picture comes from m_hub without a request to the device; the same goes for the
        // video below.
        std::string jpeg = m_hub.latest_jpeg();
        if (jpeg.empty()) return answer(response, 503, "no picture yet");
        response.set_content(jpeg, "image/jpeg");
    });
    s.Get("/video.webp", [this](const Request&, Response& response) {
        std::string webp = m_hub.latest_video();
        if (webp.empty()) return answer(response, 404, "no video has been recorded yet (the page's Record button makes one)");
        response.set_header("Content-Disposition", "attachment; filename=\"recorded.webp\"");
        response.set_content(std::move(webp), "image/webp");
    });
    s.Post("/touch", [this](const Request& request, Response& response) {
        Checked checked = check_touch(request.body);
        if (checked.status) return answer(response, checked.status, checked.message);
        forward(checked.request, response);
    });
    s.Post("/control", [this](const Request& request, Response& response) {
        Checked checked = check_control(request.body);
        if (checked.status) return answer(response, checked.status, checked.message);
        // A restart must work with no device running and has settings to store, so it does not
        // take the path of the other actions.
        if (checked.request["action"] == "restart") return restart(std::move(checked.request), response);
        forward(checked.request, response);
    });
}

// Holds the worker until the device's reply comes or the time runs out. The device's body is
// passed on unchanged; any status but 200 becomes a JSON error and false, and the caller must then
// leave the response alone.
bool WebServer::read(const char* what, const char* type, Response& response) {
    DeviceReply reply = m_line.request(json::Value{{"kind", "read"}, {"what", what}}, device_answer_time);
    if (reply.status != 200) {
        answer(response, reply.status, reply.message);
        return false;
    }
    response.set_content(reply.body, type);
    return true;
}

// The request must hold "page" as a string, since get throws otherwise. A page without an open
// stream is refused: the end of the stream is what tells m_line that the page has gone.
void WebServer::forward(const json::Value& request, Response& response) {
    if (!m_hub.is_open(request["page"].get<std::string>()))
        return answer(response, 409, "no page " + request["page"].get<std::string>() + " is open (open /events first)");
    DeviceReply reply = m_line.request(request, device_answer_time);
    if (reply.status != 200) return answer(response, reply.status, reply.message);
    ok(response, reply.message);
}

// Stores the next device's settings before the running one is asked to end, because supervision()
// reads them on its own thread. The settings start empty each time and only the theme carries
// over: after a restart with a theme, one that names just "os" sends that os and the same theme.
void WebServer::restart(json::Value request, Response& response) {
    if (!m_hub.is_open(request["page"].get<std::string>()))
        return answer(response, 409, "no page " + request["page"].get<std::string>() + " is open (open /events first)");
    json::Value settings = json::Value::object();
    for (const char* key : {"os", "idiom", "screen"})
        if (request.contains(key)) settings[key] = request[key];
    {
        std::lock_guard lock(m_mutex);
        // No "theme" keeps the one given before; null takes it away.
        if (request.contains("theme")) {
            m_theme = request["theme"];
            m_theme_name = request.value("themeName", "");
        }
        settings["theme"] = m_theme;
        settings["themeName"] = m_theme_name;
        m_next_settings = settings;
        m_restart_pending = true;
    }
    // A running device is asked to end, and supervision() launches the next one when its end is
    // reported. A 503 is let through as well, since the settings are stored and the pending flag
    // is set by then.
    if (m_line.alive()) {
        m_line.expect_device(true);
        DeviceReply reply = m_line.request(request, device_answer_time);
        if (reply.status != 200 && reply.status != 503) return answer(response, reply.status, reply.message);
    } else {
        // No device runs (it crashed or did not boot): the supervisor waits for this.
        launch_next();
    }
    ok(response, "restarting");
}

// The supervisor waits for a note with a "launch" member after each end but a plain stop, and
// looks only at whether the member is there.
void WebServer::launch_next() {
    m_line.expect_device(true);
    json::Value note = json::Value::object();
    note["launch"] = true;
    send_descriptor(m_supervisor, -1, json::write(note, json::Style::compact));
}

// The content provider runs after this method has returned, hence the page captured by value and
// the greeting flag on the heap. The stream keeps its worker until the provider returns false or a
// write fails.
void WebServer::events(const Request&, Response& response) {
    std::optional<std::string> page = m_hub.open_page();
    if (!page) return answer(response, 503, "too many pages are open (" + std::to_string(max_pages) + ")");
    pages_changed("");
    auto greeted = std::make_shared<bool>(false);
    // Asks a reverse proxy such as nginx not to hold the events back.
    response.set_header("X-Accel-Buffering", "no");
    response.set_chunked_content_provider(
        "text/event-stream",
        [this, page = *page, greeted](std::size_t, httplib::DataSink& sink) {
            if (!*greeted) {
                *greeted = true;
                // The first write tells the page its identifier, which its touches and controls
                // must carry, and has the browser reconnect one second after a lost stream.
                std::string hello = "retry: 1000\n\n" + event_text(PageEvent{"hello", json::write(json::Value{{"page", page}}, json::Style::compact)});
                return sink.write(hello.data(), hello.size());
            }
            const auto quiet = m_line.finger_page() == page ? quiet_stream_holding : std::chrono::milliseconds(quiet_stream);
            bool closed = false;
            std::vector<PageEvent> events = m_hub.wait(page, std::chrono::duration_cast<std::chrono::milliseconds>(quiet), &closed);
            if (closed || m_stopping) return false;
            std::string text;
            for (const PageEvent& event : events) text += event_text(event);
            // A line starting with a colon is a comment that the browser skips. Writing it is what
            // shows that the client has gone.
            if (text.empty()) text = ": still here\n\n";
            return sink.write(text.data(), text.size());
        },
        [this, page = *page](bool) {
            // Runs however the stream ended. The page is closed in m_hub before m_line hears which
            // one has gone.
            m_hub.close_page(page);
            pages_changed(page);
        });
}

void WebServer::pages_changed(const std::string& gone) { m_line.pages_changed(gone); }

// Runs on the thread started by run(). A descriptor that comes with a note is either handed to
// m_line or closed here, so none is left open.
void WebServer::supervision() {
    for (;;) {
        std::string note_text;
        int fd = receive_descriptor(m_supervisor, &note_text);
        json::Value note = json::Value::parse(note_text, nullptr, false);
        if (note_text.empty() || note.is_discarded()) {
            if (fd >= 0) ::close(fd);
            break;  // the supervisor is gone
        }
        if (note.contains("device") && fd >= 0) {
            json::Value settings;
            {
                std::lock_guard lock(m_mutex);
                m_launch = note.value("device", 0);
                // The first launch has no stored settings and gets null, which the device process
                // ignores in favour of its own options. Later launches come about through
                // restart(), which has filled m_next_settings.
                settings = m_launch == 0 ? json::Value() : m_next_settings;
                // Cleared here so that a later crash of this device is not taken for the restart
                // that started it.
                m_restart_pending = false;
                m_device_state = "running";
            }
            // The settings have to be the first message on the link: the device process quits if
            // it receives any other kind.
            m_line.attach(fd, {Message{MessageKind::settings, json::write(settings, json::Style::compact)}}, nullptr);
            json::Value device = json::Value::object();
            device["state"] = "running";
            device["launch"] = note.value("device", 0);
            m_hub.publish("device", json::write(device, json::Style::compact));
        } else if (note.contains("ended")) {
            if (fd >= 0) ::close(fd);
            const json::Value& ended = note["ended"];
            bool restart;
            {
                std::lock_guard lock(m_mutex);
                // While a restart is pending, any end counts as that restart, even a crash; the
                // page still gets the full report.
                restart = m_restart_pending;
            }
            json::Value device = json::Value::object();
            device["state"] = restart ? "restarting" : ended.value("how", "stopped");
            device["launch"] = ended.value("launch", 0);
            device["report"] = ended;
            m_hub.publish("device", json::write(device, json::Style::compact));
            // Without a pending restart nothing is launched here; the supervisor waits until a
            // page asks through restart().
            if (restart) launch_next();
            else m_line.expect_device(false);
        } else if (fd >= 0) {
            ::close(fd);
        }
    }
    // If run() shut the socket down, the server is stopping already. Otherwise the supervisor has
    // gone, and stop() lets run() return.
    if (!m_stopping) stop();
}

}  // namespace sim::serve
