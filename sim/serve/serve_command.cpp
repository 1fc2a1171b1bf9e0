#include "serve/serve_command.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <optional>
#include <ostream>

#include "json/json_writer.h"
#include "runner/crash_reporter.h"
#include "runner/device_channel.h"
#include "supervise/crash_report.h"
#include "serve/link.h"
#include "serve/live_device.h"
#include "serve/web_server.h"

namespace sim::serve {

namespace {

// How a device process ends, as its exit status says.
enum DeviceExit { quit = 0, restart = 3, boot_failed = 4 };

volatile sig_atomic_t g_web_server = 0;

constexpr std::size_t page_frames = 32;

void forward_stop(int) {
    if (g_web_server > 0) ::kill(static_cast<pid_t>(g_web_server), SIGTERM);
}

// The web server process: stops on SIGINT or SIGTERM.
[[noreturn]] void web_server_process(const ServeOptions& options, int supervisor) {
    sigset_t stops;
    sigemptyset(&stops);
    sigaddset(&stops, SIGINT);
    sigaddset(&stops, SIGTERM);
    pthread_sigmask(SIG_BLOCK, &stops, nullptr);
    int status = 0;
    {
        WebServer server(WebOptions{options.host, options.port}, supervisor);
        if (auto problem = server.bind()) {
            send_descriptor(supervisor, -1, json::write(json::Value{{"error", *problem}}, json::Style::compact));
            ::_exit(1);
        }
        send_descriptor(supervisor, -1, json::write(json::Value{{"listening", server.address()}}, json::Style::compact));
        std::thread stopper([&] {
            int signal = 0;
            sigwait(&stops, &signal);
            server.stop();
        });
        stopper.detach();
        server.run();
    }
    ::_exit(status);
}

// Closes every descriptor from 3 on but the two kept.
void close_all_but(int kept_a, int kept_b) {
    const unsigned low = static_cast<unsigned>(std::min(kept_a, kept_b));
    const unsigned high = static_cast<unsigned>(std::max(kept_a, kept_b));
    if (low > 3) ::close_range(3, low - 1, 0);
    if (high > low + 1) ::close_range(low + 1, high - 1, 0);
    ::close_range(high + 1, ~0u, 0);
}

// A device process: its link goes to the web server, then it runs the device. A
// crash is reported on `crashes` (runner/crash_reporter.h).
[[noreturn]] void device_process(const scenario::Scenario& scenario, const ServeOptions& options, int supervisor,
                                 int launch, int crashes) {
    ::signal(SIGINT, SIG_IGN);
    // Nothing of the supervisor's but the standard streams, the socket and the
    // crash channel stays open.
    close_all_but(supervisor, crashes);
    runner::crash_reporter::install(crashes);
    int pair[2];
    if (!make_socket_pair(pair, false)) ::_exit(boot_failed);
    if (!send_descriptor(supervisor, pair[1], json::write(json::Value{{"device", launch}}, json::Style::compact)))
        ::_exit(quit);
    ::close(pair[1]);
    ::close(supervisor);
    int status = quit;
    {
        Link link(pair[0]);
        auto first = link.receive();
        if (!first || first->kind != MessageKind::settings) ::_exit(quit);
        LiveOptions live;
        live.run = options.run;
        live.frame_scale = options.frame_scale;
        live.video = options.video;
        live.launch = launch;
        json::Value settings = json::Value::parse(first->payload, nullptr, false);
        if (settings.is_object()) live.settings = launch_settings_from_json(settings);
        LiveDevice device(scenario, std::move(live), link);
        switch (device.run()) {
        case LiveDevice::End::link_closed: status = quit; break;
        case LiveDevice::End::restart: status = restart; break;
        case LiveDevice::End::boot_failed: status = boot_failed; break;
        }
    }
    std::fflush(stdout);
    std::fflush(stderr);
    // The supervisor's objects, copied by the fork, are not this process's to end.
    ::_exit(status);
}

// What became of a device process, for the page; a crash's report merged in.
json::Value ending(int launch, int wait_status, const std::optional<json::Value>& crash) {
    json::Value out = json::Value::object();
    out["launch"] = launch;
    if (WIFEXITED(wait_status)) {
        const int code = WEXITSTATUS(wait_status);
        out["exit"] = code;
        out["how"] = code == quit ? "stopped" : code == restart ? "restarting" : code == boot_failed ? "did not boot" : "crashed";
        if (code != quit && code != restart && code != boot_failed)
            out["reason"] = "the device process exited with status " + std::to_string(code);
    } else if (WIFSIGNALED(wait_status)) {
        const int signal = WTERMSIG(wait_status);
        out["signal"] = signal;
        out["how"] = "crashed";
        out["reason"] = std::string("the home screen died of signal ") + std::to_string(signal) + " (" + ::strsignal(signal) + ")";
    }
    if (crash) {
        out["how"] = "crashed";
        for (const auto& [key, value] : crash->items())
            if (key != "file" && key != "line" && key != "source") out[key] = value;
        // The page's note has room for the innermost frames, which tell it.
        json::Value& frames = out["backtrace"];
        if (frames.is_array() && frames.size() > page_frames) frames.erase(frames.begin() + page_frames, frames.end());
    }
    return out;
}

// The device's crash report, if it made one before it ended.
std::optional<json::Value> read_crash(int fd) {
    std::optional<json::Value> crash;
    runner::device_channel::Reader reader(fd);
    while (auto message = reader.next())
        if (message->contains("crash")) crash = (*message)["crash"];
    return crash;
}

}  // namespace

int serve(const scenario::Scenario& scenario, ServeOptions options, std::ostream& out, std::ostream& err) {
    runner::Session root_holder(scenario.file, options.run, out, err);
    if (!root_holder.prepare()) return 1;
    // Every device process boots on this same root.
    options.run.device_dir = root_holder.root().path();
    options.run.keep = false;

    int sockets[2];
    if (!make_socket_pair(sockets, true)) {
        err << "vantric-sim serve: cannot make a socket pair: " << std::strerror(errno) << "\n";
        return 1;
    }
    ::signal(SIGPIPE, SIG_IGN);
    out.flush();
    err.flush();
    const pid_t web = ::fork();
    if (web < 0) {
        err << "vantric-sim serve: cannot start the web server: " << std::strerror(errno) << "\n";
        return 1;
    }
    if (web == 0) {
        ::close(sockets[0]);
        web_server_process(options, sockets[1]);
    }
    ::close(sockets[1]);
    const int supervisor = sockets[0];
    g_web_server = web;
    struct sigaction stop {};
    stop.sa_handler = forward_stop;
    sigemptyset(&stop.sa_mask);
    ::sigaction(SIGINT, &stop, nullptr);
    ::sigaction(SIGTERM, &stop, nullptr);

    std::string note_text;
    receive_descriptor(supervisor, &note_text);
    json::Value note = json::Value::parse(note_text, nullptr, false);
    if (!note.is_object() || !note.contains("listening")) {
        err << "vantric-sim serve: "
            << (note.is_object() && note.contains("error") ? note["error"].get<std::string>() : std::string("the web server did not start"))
            << "\n";
        ::waitpid(web, nullptr, 0);
        return 1;
    }
    out << "vantric-sim serve: " << note["listening"].get<std::string>() << "  (Ctrl-C stops)" << std::endl;

    for (int launch = 0;; ++launch) {
        out.flush();
        err.flush();
        int crashes[2] = {-1, -1};
        if (::pipe2(crashes, O_CLOEXEC) != 0) {
            err << "vantric-sim serve: cannot make the crash channel: " << std::strerror(errno) << "\n";
            break;
        }
        const pid_t device = ::fork();
        if (device == 0) {
            ::close(crashes[0]);
            device_process(scenario, options, supervisor, launch, crashes[1]);
        }
        ::close(crashes[1]);
        int status = 0;
        std::optional<json::Value> crash;
        if (device < 0) {
            status = boot_failed << 8;
        } else {
            crash = read_crash(crashes[0]);
            while (::waitpid(device, &status, 0) < 0 && errno == EINTR) {
            }
        }
        ::close(crashes[0]);
        std::optional<json::Value> report;
        if (crash) {
            report = supervise::crash_report(crash, "", scenario.file, nullptr);
            // The next start of the device, after a crash with libraries loaded, is
            // in safe mode, as the hooking platform brings the home screen back.
            if (supervise::libraries_were_loaded(*report) && !root_holder.root().set_safe_mode(true)) (*report)["safeModeNext"] = true;
        }
        json::Value ended = ending(launch, status, report);
        if (report) err << "vantric-sim serve: " << supervise::crash_message(*report);
        else if (ended.value("how", "") == "crashed") err << "vantric-sim serve: " << ended.value("reason", "") << "\n";
        const bool sent = send_descriptor(supervisor, -1, json::write(json::Value{{"ended", ended}}, json::Style::compact));
        if (!sent || ended.value("how", "") == "stopped") break;
        // The web server says when the next one starts: at once for a restart, when
        // a page asks after a crash; nothing when it has stopped.
        std::string next;
        int fd = -1;
        while ((fd = receive_descriptor(supervisor, &next)) < 0 && !next.empty()) {
            json::Value ask = json::Value::parse(next, nullptr, false);
            if (ask.is_object() && ask.contains("launch")) break;
        }
        if (next.empty()) break;
    }
    ::kill(web, SIGTERM);
    while (::waitpid(web, nullptr, 0) < 0 && errno == EINTR) {
    }
    ::close(supervisor);
    return 0;
}

}  // namespace sim::serve
