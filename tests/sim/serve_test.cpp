// `vantric-sim serve` seen from outside: the built binary serving on a free
// loopback port, talked to with cpp-httplib's client as a page would (its event
// stream, its touches and controls), the recording it offers replayed by
// `vantric-sim run`, and the record button's videos read back with libwebp's
// demuxer.

#include <gtest/gtest.h>
#include <httplib.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <mutex>
#include <sstream>
#include <thread>

#include <nlohmann/json.hpp>

#include "render/video_encoder.h"

namespace {

namespace fs = std::filesystem;
using json = nlohmann::json;
using namespace std::chrono_literals;

// The served binary, started in a folder of its own and stopped with SIGTERM.
class Served {
public:
    // Everything a test needs is settled before the constructor returns: the child is running and
    // its port has been read from its output. When the pipe can't be made or no address is
    // printed, m_port stays 0, which is why the tests begin by asserting that port() is above 0.
    explicit Served(std::vector<std::string> arguments = {}) {
        char pattern[] = "/tmp/vantric-serve-test-XXXXXX";
        m_dir = mkdtemp(pattern);
        int out[2];
        if (pipe(out) != 0) return;
        m_pid = fork();
        if (m_pid == 0) {
            // Standard output becomes the pipe's write end, so the parent can read the address.
            // Both original descriptors are then closed, because the duplicate is enough and the
            // read end belongs to the parent.
            dup2(out[1], STDOUT_FILENO);
            close(out[0]);
            close(out[1]);
            // _exit rather than exit, since the forked child carries copies of the test process's
            // exit handlers and unflushed output, which must not run or be written twice. The
            // folder has changed by the time execv runs, so a relative path in the arguments would
            // be looked up from m_dir.
            if (chdir(m_dir.c_str()) != 0) _exit(126);
            std::vector<std::string> words = {VANTRIC_SIM_BINARY, "serve", "--port", "0", "--template",
                                              VANTRIC_DEVICE_TEMPLATE};
            words.insert(words.end(), arguments.begin(), arguments.end());
            std::vector<char*> argv;
            // The pointers are taken after the last insertion into words. Growing that vector
            // later could move its strings and leave argv pointing at freed memory. execv also
            // needs the null pointer that ends the list.
            for (std::string& w : words) argv.push_back(w.data());
            argv.push_back(nullptr);
            execv(argv[0], argv.data());
            _exit(127);
        }
        // The parent gives up its copy of the write end. Otherwise a child that died before
        // printing a line would not show as end of file, and the read loop below would wait for
        // ever.
        close(out[1]);
        // The first line says where it listens.
        std::string line;
        // One byte at a time, so nothing beyond the newline is taken from the pipe. The loop also
        // ends at end of file or on an error, leaving whatever part of the line had come.
        char c;
        while (read(out[0], &c, 1) == 1 && c != '\n') line += c;
        // The read end stays open for the life of the object, although nothing more is read from
        // it: with no reader left, a later write by the child would raise SIGPIPE there.
        m_out = out[0];
        auto colon = line.rfind(':');
        if (line.find("http://127.0.0.1:") != std::string::npos && colon != std::string::npos)
            m_port = std::atoi(line.c_str() + colon + 1);
    }
    ~Served() {
        // The guard matters beyond tidiness: m_pid is -1 when no child was started, and kill with
        // -1 signals every process the user may signal.
        if (m_pid > 0) {
            kill(m_pid, SIGTERM);
            int status = 0;
            // Waiting reaps the child and makes sure it has gone before its working folder is
            // deleted below.
            waitpid(m_pid, &status, 0);
        }
        if (m_out >= 0) close(m_out);
        fs::remove_all(m_dir);
    }
    int port() const { return m_port; }
    const fs::path& dir() const { return m_dir; }
    // A fresh client with a connection of its own for the caller to keep. A reply may take up to
    // 20 seconds before the request counts as failed, which leaves room for a loaded machine.
    httplib::Client client() const {
        httplib::Client c("127.0.0.1", m_port);
        c.set_read_timeout(20, 0);
        return c;
    }

private:
    fs::path m_dir;
    pid_t m_pid = -1;
    int m_out = -1;
    int m_port = 0;
};

// A page's event stream, read on a thread of its own until closed.
class Stream {
public:
    // The reading timeout is longer than that of an ordinary client, because an event stream can
    // be silent for a long while, for instance when the device is paused.
    explicit Stream(int port) : m_client("127.0.0.1", port) {
        m_client.set_read_timeout(60, 0);
        // The thread starts in the constructor's body, not in the initialiser list: m_mutex,
        // m_text and m_closing are declared after m_thread and would not exist yet when the
        // callback used them.
        m_thread = std::thread([this] {
            m_client.Get("/events", [this](const char* data, std::size_t size) {
                std::lock_guard lock(m_mutex);
                m_text.append(data, size);
                // Returning false makes the client give up the request, so a stream that is still
                // receiving data ends at its next piece once closing has begun.
                return !m_closing;
            });
        });
    }
    ~Stream() { close(); }
    // Ends the stream the way a closed page does: the connection goes away.
    void close() {
        // The flag goes up first, then the socket is stopped to wake a reader blocked on a silent
        // connection, and then the thread is joined. The joinable test lets the destructor call
        // this again after an explicit close.
        m_closing = true;
        m_client.stop();
        if (m_thread.joinable()) m_thread.join();
    }
    // Waits (bounded) until the stream has said `what`.
    bool saw(const std::string& what, std::chrono::milliseconds within = 10s) {
        auto end = std::chrono::steady_clock::now() + within;
        while (std::chrono::steady_clock::now() < end) {
            {
                // The lock lasts for the search alone. Holding it through the sleep would keep the
                // reader thread from appending what is being waited for.
                std::lock_guard lock(m_mutex);
                if (m_text.find(what) != std::string::npos) return true;
            }
            std::this_thread::sleep_for(20ms);
        }
        return false;
    }
    // Gives the identifier the server assigned to this stream, which touches and controls must
    // carry, or an empty string when no greeting comes in time.
    std::string page() {
        if (!saw("event: hello\ndata: ")) return "";
        std::lock_guard lock(m_mutex);
        // 19 is the length of the text searched for: 12 for "event: hello", 1 for the newline and
        // 6 for "data: ". The JSON runs from there to the end of that line.
        auto at = m_text.find("event: hello\ndata: ") + 19;
        return json::parse(m_text.substr(at, m_text.find('\n', at) - at))["page"];
    }
    std::size_t count(const std::string& what) {
        std::lock_guard lock(m_mutex);
        std::size_t n = 0;
        for (auto at = m_text.find(what); at != std::string::npos; at = m_text.find(what, at + 1)) ++n;
        return n;
    }

private:
    httplib::Client m_client;
    std::thread m_thread;
    std::mutex m_mutex;
    std::string m_text;
    // Atomic because the closing thread sets it without taking m_mutex, while the reader thread
    // tests it.
    std::atomic<bool> m_closing{false};
};

httplib::Result post(httplib::Client& c, const std::string& path, const json& body) {
    return c.Post(path.c_str(), body.dump(), "application/json");
}

// A failed connection and a status other than 200 both give a null value, so callers that poll can
// test is_object() and try again. A body that is not JSON would throw from the parser.
json get_json(httplib::Client& c, const std::string& path) {
    auto r = c.Get(path.c_str());
    return r && r->status == 200 ? json::parse(r->body) : json();
}

// Waits (bounded) for the status to say `key` is `value`.
bool status_becomes(httplib::Client& c, const std::string& key, const json& value, std::chrono::milliseconds within = 10s) {
    auto end = std::chrono::steady_clock::now() + within;
    while (std::chrono::steady_clock::now() < end) {
        // A reading sent to a device on its way out is answered 503: not yet.
        const json status = get_json(c, "/status");
        // A key that is absent reads as null here, so waiting for nullptr is also satisfied by a
        // status without that key. A null reading from a failed request is not an object and leads
        // to another try.
        if (status.is_object() && status.value(key, json()) == value) return true;
        std::this_thread::sleep_for(20ms);
    }
    return false;
}

TEST(Serve, ServesThePageItsReadingsAndTheRecording) {
    Served served;
    ASSERT_GT(served.port(), 0) << "no address printed";
    auto c = served.client();
    struct Case { const char* path; const char* type; };
    for (const Case& k : {Case{"/", "text/html"}, Case{"/page.js", "text/javascript"}, Case{"/page.css", "text/css"},
                          Case{"/state", "application/json"}, Case{"/tree", "application/json"},
                          Case{"/status", "application/json"}, Case{"/scenario", "text/plain"}}) {
        auto r = c.Get(k.path);
        ASSERT_TRUE(r) << k.path;
        EXPECT_EQ(r->status, 200) << k.path;
        // rfind with position 0 matches at the start alone, so it is a prefix test: "text/html;
        // charset=utf-8" passes for "text/html".
        EXPECT_EQ(r->get_header_value("Content-Type").rfind(k.type, 0), 0u) << k.path;
        EXPECT_EQ(r->get_header_value("X-Content-Type-Options"), "nosniff") << k.path;
    }
    EXPECT_NE(c.Get("/")->get_header_value("Content-Security-Policy").find("default-src 'self'"), std::string::npos);

    json state = get_json(c, "/state");
    EXPECT_EQ(state["os"], json::array({15, 0, 0}));
    EXPECT_EQ(state["apps"].size(), 3u);
    json tree = get_json(c, "/tree");
    ASSERT_FALSE(tree["windows"].empty());
    EXPECT_EQ(tree["windows"][0]["corners"].size(), 4u);

    // The recording starts from the device's settings and its boot.
    auto scenario = c.Get("/scenario");
    EXPECT_EQ(scenario->get_header_value("Content-Disposition"), "attachment; filename=\"recorded.scenario\"");
    EXPECT_NE(scenario->body.find("os 15.0\nidiom phone\n"), std::string::npos);
    EXPECT_NE(scenario->body.find("\nboot\n"), std::string::npos);

    // A page gets the picture at once; the picture is a JPEG at the page's scale.
    Stream page(served.port());
    ASSERT_TRUE(page.saw("event: frame\ndata: {\"number\":"));
    auto frame = c.Get("/frame.jpg");
    ASSERT_TRUE(frame);
    EXPECT_EQ(frame->get_header_value("Content-Type"), "image/jpeg");
    ASSERT_GT(frame->body.size(), 2u);
    // 0xff 0xd8 is the marker that opens a JPEG file. The cast is needed because char may be
    // signed, in which case 0xff would compare as -1.
    EXPECT_EQ(static_cast<unsigned char>(frame->body[0]), 0xff);
    EXPECT_EQ(static_cast<unsigned char>(frame->body[1]), 0xd8);
    // 780 by 1688 is the phone's 390 by 844 points at two pixels to a point; the videos further
    // down are checked at 390 by 844, one pixel to a point.
    EXPECT_TRUE(page.saw("\"width\":780,\"height\":1688"));
}

TEST(Serve, RefusesBadRequestsAndNothingChangesOnTheDevice) {
    Served served;
    ASSERT_GT(served.port(), 0);
    auto c = served.client();
    Stream stream(served.port());
    const std::string page = stream.page();
    ASSERT_FALSE(page.empty());
    // Paused, the device's clock stands still, so any change would be the requests'.
    ASSERT_EQ(post(c, "/control", {{"page", page}, {"action", "pause"}})->status, 200);
    // The bodies are kept as text and compared as text at the end, so a difference anywhere in
    // them shows, including the clock. That works because the pause was acknowledged before they
    // were read.
    const std::string state_before = c.Get("/state")->body;
    const std::string scenario_before = c.Get("/scenario")->body;

    const std::string host = "127.0.0.1:" + std::to_string(served.port());
    struct Bad {
        const char* method;
        std::string path;
        std::string body;
        int status;
        // The last two members have defaults, so most rows stop at the status. A row that changes
        // the content type has to give its headers as well, if need be as an empty list.
        httplib::Headers headers = {};
        const char* type = "application/json";
    };
    // Builds a body that carries a valid page, so the fault under test is the one in extra.
    // Despite the name it serves the control requests too.
    auto touch = [&](json extra) {
        json body = {{"page", page}};
        body.update(extra);
        return body.dump();
    };
    // The statuses follow a pattern. 400 is a malformed request, such as an "up" that carries
    // coordinates; 409 is a well-formed one that conflicts with the present state, such as an "up"
    // with no finger down; 422 is a well-formed one naming something this device can't act on,
    // such as x at 5000 or an unknown app. New rows should keep to it.
    const std::vector<Bad> bad = {
        {"GET", "/nothing", "", 404},
        {"GET", "/../etc/passwd", "", 404},
        {"GET", "/page.js/", "", 404},
        {"GET", "/state?x=1", "", 400},
        {"POST", "/state", "{}", 405},
        {"GET", "/touch", "", 405},
        {"PUT", "/control", "{}", 405},
        {"DELETE", "/", "", 405},
        {"GET", "/state", "", 403, {{"Host", "attacker.example"}}},
        {"POST", "/control", touch({{"action", "home"}}), 403, {{"Origin", "http://attacker.example"}}},
        {"POST", "/touch", touch({{"phase", "down"}, {"x", 10}, {"y", 10}}), 415, {}, "text/plain"},
        {"POST", "/touch", "not json", 400},
        {"POST", "/touch", "[1, 2]", 400},
        {"POST", "/touch", json({{"phase", "down"}, {"x", 10}, {"y", 10}}).dump(), 400},
        {"POST", "/touch", touch({{"phase", "sideways"}, {"x", 10}, {"y", 10}}), 400},
        {"POST", "/touch", touch({{"phase", "down"}, {"x", "10"}, {"y", 10}}), 400},
        {"POST", "/touch", touch({{"phase", "down"}, {"x", 10}}), 400},
        {"POST", "/touch", touch({{"phase", "up"}, {"x", 10}, {"y", 10}}), 400},
        {"POST", "/touch", touch({{"phase", "down"}, {"x", 10}, {"y", 10}, {"force", 1}}), 400},
        {"POST", "/touch", json({{"page", "p999"}, {"phase", "down"}, {"x", 10}, {"y", 10}}).dump(), 409},
        {"POST", "/touch", touch({{"phase", "down"}, {"x", 5000}, {"y", 10}}), 422},
        {"POST", "/touch", touch({{"phase", "move"}, {"x", 10}, {"y", 10}}), 409},
        {"POST", "/touch", touch({{"phase", "up"}}), 409},
        {"POST", "/control", touch({{"action", "explode"}}), 400},
        {"POST", "/control", touch({{"action", "orientation"}, {"value", 7}}), 400},
        {"POST", "/control", touch({{"action", "orientation"}, {"value", 1.5}}), 400},
        {"POST", "/control", touch({{"action", "home"}, {"value", 1}}), 400},
        {"POST", "/control", touch({{"action", "speed"}, {"value", 2}}), 400},
        {"POST", "/control", touch({{"action", "launch"}, {"app", "com.example.notes\nboot"}}), 400},
        {"POST", "/control", touch({{"action", "launch"}, {"app", "com.example.notes # x"}}), 400},
        {"POST", "/control", touch({{"action", "launch"}, {"app", "com.example.nothing"}}), 422},
        {"POST", "/control", touch({{"action", "terminate"}, {"app", "com.example.music"}}), 422},
        {"POST", "/control", touch({{"action", "layers"}, {"app", "com.example.notes"}, {"layers", {"app", "sky"}}}), 400},
        {"POST", "/control", touch({{"action", "layers"}, {"app", "com.example.nothing"}, {"layers", {"app"}}}), 422},
        {"POST", "/control", touch({{"action", "restart"}, {"os", "fifteen"}}), 400},
        {"POST", "/control", touch({{"action", "restart"}, {"screen", "0x0"}}), 400},
        {"POST", "/control", touch({{"action", "restart"}, {"idiom", "watch"}}), 400},
        {"POST", "/control", touch({{"action", "restart"}, {"theme", "!!!"}}), 400},
        {"POST", "/control", touch({{"action", "restart"}, {"theme", std::string(600 * 1024, 'A')}}), 413},
        {"POST", "/control", touch({{"action", "stop-recording"}}), 409},
        {"POST", "/control", touch({{"action", "record"}, {"value", 60}}), 400},
        {"GET", "/video.webp", "", 404},
        {"POST", "/video.webp", "{}", 405},
    };
    for (const Bad& b : bad) {
        httplib::Headers headers = b.headers;
        // A row that brings its own Host keeps it; the others get the real address, so they are
        // not refused for their host before reaching the check they are meant for.
        if (!headers.count("Host")) headers.emplace("Host", host);
        const std::string method = b.method;
        httplib::Result r = method == "GET"    ? c.Get(b.path.c_str(), headers)
                            : method == "POST" ? c.Post(b.path.c_str(), headers, b.body, b.type)
                            : method == "PUT"  ? c.Put(b.path.c_str(), headers, b.body, b.type)
                                               : c.Delete(b.path.c_str(), headers);
        // The body is cut to 80 characters in messages because one row sends a theme of 600 * 1024
        // = 614400 characters. The assertion comes before r is dereferenced, since a request
        // without an answer has no response.
        ASSERT_TRUE(r) << b.method << " " << b.path << " " << b.body.substr(0, 80);
        EXPECT_EQ(r->status, b.status) << b.method << " " << b.path << " " << b.body.substr(0, 80) << ": " << r->body;
        EXPECT_EQ(r->get_header_value("Content-Type"), "application/json") << b.path;
    }
    EXPECT_EQ(c.Get("/state")->body, state_before);
    EXPECT_EQ(c.Get("/scenario")->body, scenario_before);
    // The launch number goes from 0 to 1 when the device restarts, as a later case shows, so 0
    // here means that none of the refused restarts took effect. The null video says the same of
    // the refused recording.
    EXPECT_TRUE(status_becomes(c, "launch", 0));
    EXPECT_TRUE(status_becomes(c, "video", nullptr));
}

TEST(Serve, TwoPagesShareTheDeviceAndItsOneFinger) {
    Served served;
    ASSERT_GT(served.port(), 0);
    auto c = served.client();
    Stream a(served.port()), b(served.port());
    const std::string pa = a.page(), pb = b.page();
    ASSERT_FALSE(pa.empty());
    ASSERT_FALSE(pb.empty());
    EXPECT_NE(pa, pb);

    ASSERT_EQ(post(c, "/touch", {{"page", pa}, {"phase", "down"}, {"x", 200}, {"y", 600}})->status, 200);
    // The status names the page that holds the finger. Waiting for it makes sure the touch has
    // registered before the other page tries its own.
    EXPECT_TRUE(status_becomes(c, "finger", pa));
    // The finger is page a's until it lifts.
    EXPECT_EQ(post(c, "/touch", {{"page", pb}, {"phase", "down"}, {"x", 100}, {"y", 100}})->status, 409);
    EXPECT_EQ(post(c, "/touch", {{"page", pb}, {"phase", "move"}, {"x", 100}, {"y", 100}})->status, 409);
    EXPECT_EQ(post(c, "/touch", {{"page", pb}, {"phase", "up"}})->status, 409);
    EXPECT_EQ(post(c, "/touch", {{"page", pa}, {"phase", "up"}})->status, 200);
    // The same request that was refused above is accepted now, so the refusal came from the finger
    // being held and not from the page or the point.
    EXPECT_EQ(post(c, "/touch", {{"page", pb}, {"phase", "down"}, {"x", 100}, {"y", 100}})->status, 200);
    EXPECT_EQ(post(c, "/touch", {{"page", pb}, {"phase", "up"}})->status, 200);

    // What one page does, both see.
    ASSERT_EQ(post(c, "/control", {{"page", pb}, {"action", "switcher"}})->status, 200);
    EXPECT_TRUE(a.saw("\"switcher\":{\"visible\":true"));
    EXPECT_TRUE(b.saw("\"switcher\":{\"visible\":true"));
    EXPECT_TRUE(a.saw("the switcher opened with 2 cards"));
}

TEST(Serve, APageClosedMidDragEndsTheTouch) {
    Served served;
    ASSERT_GT(served.port(), 0);
    auto c = served.client();
    // The watcher has to be connected before the dragger goes, since it is the one left to hear
    // that the page closed. Asking for its page waits until the server has greeted it.
    Stream watcher(served.port());
    ASSERT_FALSE(watcher.page().empty());
    auto dragger = std::make_unique<Stream>(served.port());
    const std::string page = dragger->page();
    ASSERT_FALSE(page.empty());
    ASSERT_EQ(post(c, "/touch", {{"page", page}, {"phase", "down"}, {"x", 200}, {"y", 600}})->status, 200);
    ASSERT_EQ(post(c, "/touch", {{"page", page}, {"phase", "move"}, {"x", 220}, {"y", 640}})->status, 200);
    ASSERT_TRUE(status_becomes(c, "finger", page));
    // Destroying the stream drops the connection without an "up" being sent, so the lifted finger
    // seen below is the server's doing.
    dragger.reset();
    EXPECT_TRUE(status_becomes(c, "finger", nullptr));
    EXPECT_TRUE(watcher.saw("the page holding the finger closed"));
    // The recording lifts the finger too, so it replays.
    const std::string scenario = c.Get("/scenario")->body;
    EXPECT_NE(scenario.find("touch move 220 640\n"), std::string::npos) << scenario;
    EXPECT_NE(scenario.find("touch up\n"), std::string::npos) << scenario;
}

// The centre of a rectangle [x, y, w, h], moved by an origin.
std::pair<double, double> centre(const json& rect, double dx = 0, double dy = 0) {
    // With the rectangle [10, 20, 100, 40] and the origin (5, 0) this gives (10 + 50 + 5, 20 + 20
    // + 0) = (65, 40). Callers pass a window's screen origin to turn a rectangle inside the window
    // into a point on the screen.
    return {rect[0].get<double>() + rect[2].get<double>() / 2 + dx, rect[1].get<double>() + rect[3].get<double>() / 2 + dy};
}

TEST(Serve, TheRecordingReplaysToTheSameWindows) {
    Served served;
    ASSERT_GT(served.port(), 0);
    auto c = served.client();
    Stream stream(served.port());
    const std::string page = stream.page();
    ASSERT_FALSE(page.empty());
    // An "up" goes without coordinates, because the server refuses one that has them; the point
    // passed with it is ignored. A failed assertion inside the lambda leaves the lambda and not
    // the test, which then carries on with its next step.
    auto touch = [&](const char* phase, std::pair<double, double> at) {
        json body = {{"page", page}, {"phase", phase}};
        if (std::string(phase) != "up") body.update({{"x", at.first}, {"y", at.second}});
        ASSERT_EQ(post(c, "/touch", body)->status, 200) << phase;
    };

    ASSERT_EQ(post(c, "/control", {{"page", page}, {"action", "switcher"}})->status, 200);
    json cards = get_json(c, "/state")["switcher"]["cards"];
    ASSERT_EQ(cards.size(), 2u);
    auto card = centre(cards[0]["frame"]);
    touch("down", card);
    std::this_thread::sleep_for(800ms);
    touch("up", card);
    // The window is built and laid out 0.2 s into the press, on a loaded machine
    // whenever the device gets there.
    json window;
    for (auto end = std::chrono::steady_clock::now() + 10s; !window.is_object() && std::chrono::steady_clock::now() < end;
         std::this_thread::sleep_for(50ms))
        window = get_json(c, "/state")["windows"][0];
    ASSERT_TRUE(window.is_object()) << "no window opened: " << c.Get("/scenario")->body;
    std::this_thread::sleep_for(200ms);
    window = get_json(c, "/state")["windows"][0];

    // A drag by the title bar, then a tap on minimise.
    const json& screen = window["screenFrame"];
    auto bar = centre(window["titleBar"]["frame"], screen[0], screen[1]);
    touch("down", bar);
    // Twelve moves of 3 right and 4 down, 5 points each, carry the window 36 and 48 points in all.
    // The pauses of 16 ms spread them over about 0.2 s, as a finger would.
    for (int i = 1; i <= 12; ++i) {
        std::this_thread::sleep_for(16ms);
        touch("move", {bar.first + 3 * i, bar.second + 4 * i});
    }
    touch("up", bar);
    std::this_thread::sleep_for(300ms);
    window = get_json(c, "/state")["windows"][0];
    // Both rectangles come from the new reading, because the drag has moved the window. The
    // reference screen pointed into the value just replaced and must not be used from here on.
    auto min = centre(window["minButton"]["frame"], window["screenFrame"][0], window["screenFrame"][1]);
    touch("down", min);
    std::this_thread::sleep_for(60ms);
    touch("up", min);
    std::this_thread::sleep_for(600ms);

    // Pausing comes before both readings, so that the state and the recording describe the same
    // instant. With the clock running they would be taken at different times and the comparison of
    // clocks below would fail.
    ASSERT_EQ(post(c, "/control", {{"page", page}, {"action", "pause"}})->status, 200);
    const json live = get_json(c, "/state");
    const std::string recorded = c.Get("/scenario")->body;
    // The raw touches have been recorded as gestures on cards, title bars and buttons, so the
    // replay does not depend on screen coordinates for them.
    EXPECT_NE(recorded.find("longpress-card com.example."), std::string::npos) << recorded;
    EXPECT_NE(recorded.find("title 0 drag "), std::string::npos) << recorded;
    EXPECT_NE(recorded.find("button 0 min"), std::string::npos) << recorded;

    const fs::path scenario = served.dir() / "recorded.scenario";
    // The added line has the replay write its final state to a file. The temporary stream closes
    // at the end of the statement, so the scenario is complete on disk before the command starts.
    std::ofstream(scenario) << recorded << "state replayed.json\n";
    const std::string command = std::string(VANTRIC_SIM_BINARY) + " run " + scenario.string() + " --out " +
                                served.dir().string() + " --template " + VANTRIC_DEVICE_TEMPLATE + " >/dev/null";
    ASSERT_EQ(std::system(command.c_str()), 0) << recorded;
    std::ifstream replayed_file(served.dir() / "replayed.json");
    const json replayed = json::parse(replayed_file);
    // An assertion, not an expectation, because the loop below indexes the replayed list by the
    // live one's length.
    ASSERT_EQ(replayed["windows"].size(), live["windows"].size());
    for (std::size_t i = 0; i < live["windows"].size(); ++i) {
        // The frames are compared exactly, without a tolerance: a replay has to arrive at the same
        // numbers, not merely close to them.
        for (const char* key : {"frame", "screenFrame", "isOpen", "title"})
            EXPECT_EQ(replayed["windows"][i][key], live["windows"][i][key]) << "window " << i << " " << key;
    }
    EXPECT_EQ(replayed["clock"], live["clock"]);
    if (std::getenv("VANTRIC_SHOW_RECORDING")) std::cout << recorded;
}

// A scenario file of its own, for a served device to start from.
class ScenarioFile {
public:
    explicit ScenarioFile(const std::string& text) {
        char pattern[] = "/tmp/vantric-serve-scenario-XXXXXX";
        m_dir = mkdtemp(pattern);
        std::ofstream(m_dir / "start.scenario") << text;
    }
    ~ScenarioFile() { fs::remove_all(m_dir); }
    // The path is absolute, as it must be: the served binary runs in a folder of its own and would
    // not find a relative one.
    std::string path() const { return (m_dir / "start.scenario").string(); }

private:
    fs::path m_dir;
};

// Problems are reported with ADD_FAILURE because the fatal assertions can't be used in a function
// that returns a value. The empty video returned then lets the caller go on, so callers check the
// frame count before indexing.
render::DecodedVideo served_video(httplib::Client& c) {
    auto r = c.Get("/video.webp");
    if (!r || r->status != 200) {
        ADD_FAILURE() << "no video: " << (r ? r->body : "no answer");
        return {};
    }
    EXPECT_EQ(r->get_header_value("Content-Type"), "image/webp");
    EXPECT_EQ(r->get_header_value("Content-Disposition"), "attachment; filename=\"recorded.webp\"");
    std::optional<render::DecodedVideo> video = render::decode_video(r->body);
    if (!video) {
        ADD_FAILURE() << "/video.webp is no animated WebP that libwebp's demuxer reads";
        return {};
    }
    return std::move(*video);
}

// Stops at the first pixel that differs. The size is taken from a alone, so b must be at least as
// large; the frames of a single video meet that.
bool same_picture(const render::Frame& a, const render::Frame& b) {
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x)
            if (a.pixel(x, y) != b.pixel(x, y)) return false;
    return true;
}

TEST(Serve, TheRecordButtonsVideoStepsTheDeviceClock) {
    // Notes in a window; paused, the clock moves only by single steps, so the video
    // of a tap on minimise is the device's own, whatever the host's timing.
    ScenarioFile start("app com.example.notes \"Notes\" running\napp com.example.maps \"Maps\"\nboot\n"
                       "switcher\nlongpress-card com.example.notes\nwait 0.3\n");
    // Declared after start, so it is destroyed first: the server has stopped before its scenario
    // file is removed.
    Served served({start.path()});
    ASSERT_GT(served.port(), 0);
    auto c = served.client();
    Stream stream(served.port());
    const std::string page = stream.page();
    ASSERT_FALSE(page.empty());
    ASSERT_EQ(post(c, "/control", {{"page", page}, {"action", "pause"}})->status, 200);
    const json window = get_json(c, "/state")["windows"][0];
    ASSERT_TRUE(window.is_object()) << "the scenario opened no window";
    // Read while paused, so the clock still has this value when recording begins, and the video's
    // "since" can be compared with it further down.
    const double since = get_json(c, "/status")["clock"];

    ASSERT_EQ(post(c, "/control", {{"page", page}, {"action", "record"}})->status, 200);
    EXPECT_EQ(post(c, "/control", {{"page", page}, {"action", "record"}})->status, 409);
    const json& screen = window["screenFrame"];
    auto min = centre(window["minButton"]["frame"], screen[0], screen[1]);
    for (const char* phase : {"down", "up"}) {
        json body = {{"page", page}, {"phase", phase}};
        if (std::string(phase) == "down") body.update({{"x", min.first}, {"y", min.second}});
        ASSERT_EQ(post(c, "/touch", body)->status, 200) << phase;
    }
    int steps = 0;
    // Three ways out: 0.25 s of device time, which is past the 0.2 s animation; a device with
    // nothing left to run; and 100 steps, a bound in case the clock does not advance.
    while (steps < 100 && get_json(c, "/status")["clock"].get<double>() < since + 0.25) {
        auto r = post(c, "/control", {{"page", page}, {"action", "step"}});
        ASSERT_EQ(r->status, 200) << r->body;
        if (r->body.find("nothing is scheduled") != std::string::npos) break;
        ++steps;
    }
    EXPECT_FALSE(get_json(c, "/state")["windows"][0]["isOpen"].get<bool>()) << "the tap did not minimise";
    const json status = get_json(c, "/status");
    ASSERT_TRUE(status["video"].is_object());
    EXPECT_DOUBLE_EQ(status["video"]["since"].get<double>(), since);
    auto stopped = post(c, "/control", {{"page", page}, {"action", "stop-recording"}});
    ASSERT_EQ(stopped->status, 200);
    EXPECT_NE(stopped->body.find("the video is ready"), std::string::npos) << stopped->body;
    EXPECT_TRUE(status_becomes(c, "video", nullptr));
    EXPECT_TRUE(stream.saw("event: video\ndata: {\"frames\":"));

    render::DecodedVideo video = served_video(c);
    EXPECT_EQ(video.width, 390);
    EXPECT_EQ(video.height, 844);
    // The open window, the 0.2 s animation at 1/30 s steps of the device clock
    // (six frames), the tab it leaves: a frame for each step on the way. What the
    // last step ran besides (the device's own timers, wherever the pause found
    // them) may add a frame or two.
    ASSERT_GE(video.frames.size(), 7u);
    EXPECT_LE(video.frames.size(), 10u);
    // A step of 1/30 s is 33.3 ms, so durations in whole milliseconds fall within 1 of 33. The
    // first six frames are checked; the ones after them may be of other lengths.
    for (std::size_t i = 0; i < 6; ++i) EXPECT_NEAR(video.frames[i].duration_ms, 33, 1) << "frame " << i;
    const render::Frame& first = video.frames.front().picture;
    const render::Frame& last = video.frames.back().picture;
    EXPECT_FALSE(same_picture(first, last));
    // Frame 3 begins about 3 * 33 = 99 ms into the video, around the middle of the animation.
    // Differing from both ends shows that the movement itself was recorded, not just the states
    // before and after.
    const render::Frame& between = video.frames[3].picture;
    EXPECT_FALSE(same_picture(between, first));
    EXPECT_FALSE(same_picture(between, last));
}

TEST(Serve, AVideoEndsAtItsLimitOrWhenTheDeviceRestarts) {
    Served served({"--video-limit", "1"});
    ASSERT_GT(served.port(), 0);
    auto c = served.client();
    Stream stream(served.port());
    const std::string page = stream.page();
    ASSERT_FALSE(page.empty());

    // Running, the clock follows the host's and passes the limit by itself.
    ASSERT_EQ(post(c, "/control", {{"page", page}, {"action", "record"}})->status, 200);
    // Opening the switcher changes the picture during the recording, which is what gives the video
    // the second frame expected below.
    ASSERT_EQ(post(c, "/control", {{"page", page}, {"action", "switcher"}})->status, 200);
    EXPECT_TRUE(stream.saw("the video reached its limit of 1 s of device time: the video is ready"));
    EXPECT_TRUE(status_becomes(c, "video", nullptr));
    render::DecodedVideo limited = served_video(c);
    EXPECT_EQ(limited.width, 390);
    EXPECT_EQ(limited.height, 844);
    // The home screen and the switcher, each as long as it showed (a second at most).
    EXPECT_GE(limited.frames.size(), 2u);
    // One second at 30 frames a second is 30 frames, and one more is allowed for the picture at
    // the start.
    EXPECT_LE(limited.frames.size(), 31u);

    // A restart is a new device: the video ends first and stays offered.
    ASSERT_EQ(post(c, "/control", {{"page", page}, {"action", "record"}})->status, 200);
    ASSERT_EQ(post(c, "/control", {{"page", page}, {"action", "restart"}, {"idiom", "pad"}})->status, 200);
    EXPECT_TRUE(stream.saw("\"ended\":\"the device restarts\",\"number\":2}"));
    EXPECT_TRUE(status_becomes(c, "launch", 1));
    EXPECT_EQ(get_json(c, "/status")["video"], nullptr);
    // The size tells which device the video shows: 390 is the phone's width, and the device now
    // running is a pad.
    EXPECT_EQ(served_video(c).width, 390) << "the phone's video, not the pad's";
}

}  // namespace

namespace {

TEST(Serve, ACrashShowsItsReportAndTheNextStartIsInSafeMode) {
    char pattern[] = "/tmp/vantric-serve-crash-XXXXXX";
    const fs::path folder = mkdtemp(pattern);
    const fs::path scenario = folder / "crash.scenario";
    std::ofstream(scenario) << "os 14.8\napp com.example.notes \"Notes\" running\n"
                               "remove /Library/MobileSubstrate/DynamicLibraries/Vantric2iOS14Fix.dylib\n"
                               "boot\nswitcher\nlongpress-card com.example.notes\n";
    {
        // The inner block ends the server before the folder holding its scenario is deleted.
        // Within it the stream is declared later and so closes before the server is told to stop.
        Served served({scenario.string()});
        ASSERT_GT(served.port(), 0) << "no address printed";
        Stream page(served.port());
        EXPECT_TRUE(page.saw("\"state\":\"crashed\""));
        EXPECT_TRUE(page.saw("-[SBAppLayout rolesToLayoutItemsMap]: unrecognized selector"));
        EXPECT_TRUE(page.saw("\"image\":\"Vantric2.dylib\""));
        EXPECT_TRUE(page.saw("\"safeModeNext\":true"));
        auto c = served.client();
        auto restart = post(c, "/control", {{"page", page.page()}, {"action", "restart"}});
        ASSERT_TRUE(restart);
        EXPECT_EQ(restart->status, 200) << restart->body;
        bool safe = false;
        for (auto end = std::chrono::steady_clock::now() + 10s; !safe && std::chrono::steady_clock::now() < end;
             std::this_thread::sleep_for(20ms)) {
            // A reading sent to the crashed device as it went is answered 503: not yet.
            const json state = get_json(c, "/state");
            safe = state.is_object() && state.value("safeMode", false);
        }
        EXPECT_TRUE(safe) << "the start after the crash is in safe mode";
        // The empty array must really have been reported: a failed reading would give null, which
        // is not equal to it.
        EXPECT_EQ(get_json(c, "/state")["loadedLibraries"], json::array());
    }
    fs::remove_all(folder);
}

}  // namespace
