/*
 * Boots a simulated device, then serves it from one loop that sleeps in poll() until a message
 * comes or something falls due. A pass ends a full video, works out the next wake, handles at most
 * one message, moves the device clock to where the host's puts it, and sends what changed. The
 * turn observer counts turns in m_turns; frames and readings each remember the count they last
 * covered, so a difference means there is something to redraw or reread. Text written to m_out and
 * m_err waits there until drain_log() sends it over the link.
 */
#include "serve/live_device.h"

#include <poll.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>

#include "UIKit/uikit_control.h"
#include "dispatch/dispatch_control.h"
#include "json/json_writer.h"
#include "springboard/device_readout.h"
#include "screenshot/screenshot.h"
#include "state/state_dump.h"
#include "serve/view_tree.h"
#include "verbs/scenario_parser.h"
#include "verbs/verb_table.h"

namespace sim::serve {

namespace {

namespace fs = std::filesystem;
using Host = LiveClock::Host;
using scenario::Command;
using scenario::Verb;

constexpr auto frame_interval = std::chrono::milliseconds(16);
constexpr auto readings_interval = std::chrono::milliseconds(100);

// Takes its argument by value, so m_options.run keeps what the caller asked for.
runner::RunOptions narrated(runner::RunOptions options) {
    options.summary = true;
    options.step_screenshots = false;
    options.final_state_file.clear();
    return options;
}

// The line that does what the command did, for a scenario replayed from another
// folder: host paths made absolute.
std::string replay_line(const Command& command) {
    if (command.verb == Verb::file) return "file " + json::quote(command.device_path) + " " + json::quote(command.host_path);
    return command.source;
}

// An empty name means the dump goes to standard output; a state or tree line with a name still
// runs at boot.
bool prints(const Command& command) {
    return (command.verb == Verb::state || command.verb == Verb::tree) && command.name.empty();
}

}  // namespace

// Members are initialised in declaration order, which this list relies on: m_options before
// narrated() reads it, m_out and m_err before the command runner that writes to them, and
// m_commands before the session is taken from it. The scenario and the link are held by reference
// and must outlive the device.
LiveDevice::LiveDevice(const scenario::Scenario& scenario, LiveOptions options, Link& link)
    : m_scenario(scenario),
      m_options(std::move(options)),
      m_link(link),
      m_commands(scenario.file, narrated(m_options.run), m_out, m_err),
      m_session(m_commands.session()) {}

LiveDevice::~LiveDevice() {
    // The observer captures `this` and must not outlive it. Zero means run() never got as far as
    // adding one.
    if (m_turn_observer) dispatch_control::remove_turn_observer(m_turn_observer);
}

std::uint64_t LiveDevice::since_boot() const { return dispatch_control::now() - m_session.boot_time(); }

// Collects in `header` the lines that would bring another device to this point, and hands them to
// the recorder as the start of the recorded scenario.
bool LiveDevice::boot() {
    if (!m_session.prepare()) return false;
    std::vector<std::string> header;
    if (m_options.launch == 0) {
        for (const Command& command : m_scenario.commands) {
            const verbs::Effect effect = verbs::verb_row(command.verb).effect;
            // The state and tree for standard output would only fill the log.
            if (prints(command)) continue;
            if (!m_commands.execute(command)) {
                // Before the boot a failing line fails the launch; after it there is a device to
                // serve, so only the remaining lines are given up.
                if (!m_session.booted()) return false;
                m_err << m_scenario.file << ": the lines after line " << command.line
                      << " did not run; the device is live as it is\n";
                break;
            }
            // Reached only after the line succeeded, so a failed one stays out of the recording,
            // as do lines with other effects.
            if (effect == verbs::Effect::configures || effect == verbs::Effect::boots || effect == verbs::Effect::acts)
                header.push_back(replay_line(command));
        }
    } else if (!configure_restart(header)) {
        return false;
    }
    // Covers a scenario with no boot line of its own, and each restart, whose configuration runs
    // no boot line. The recording gets the `boot` it would otherwise lack.
    if (!m_session.booted()) {
        if (!m_session.boot(nullptr)) return false;
        header.push_back("boot");
    }
    m_recorder.begin(std::move(header), since_boot());
    return true;
}

// Rebuilds the configuration in order: the scenario's configuring lines, then the page's values,
// then the page's theme. A scenario line is skipped when the page set the same verb, so with
// settings.os given, only the page's `os` line runs. m_options.settings must hold a value whenever
// launch is not 0.
bool LiveDevice::configure_restart(std::vector<std::string>& header) {
    const LaunchSettings& settings = *m_options.settings;
    // A theme an earlier restart put goes first (if there is none, nothing is lost);
    // the scenario's lines may put their own.
    m_session.root().remove(device_theme_path);
    std::string overrides;
    // Each value becomes a scenario line, so it passes through the same parser and verb table as
    // one written in a file.
    if (settings.os) overrides += "os " + *settings.os + "\n";
    if (settings.idiom) overrides += "idiom " + *settings.idiom + "\n";
    if (settings.screen) overrides += "screen " + *settings.screen + "\n";
    auto parsed = verbs::parse_scenario(overrides, "restart", ".");
    if (!parsed.scenario) {
        m_err << parsed.error << "\n";
        return false;
    }
    auto overridden = [&](Verb verb) {
        for (const Command& c : parsed.scenario->commands)
            if (c.verb == verb) return true;
        return false;
    };
    for (const Command& command : m_scenario.commands) {
        if (verbs::verb_row(command.verb).effect != verbs::Effect::configures || overridden(command.verb)) continue;
        // The root is the same device: what a `remove` took may be gone already,
        // which is the line's whole point.
        if (command.verb == Verb::remove) {
            m_session.root().remove(command.device_path);
            header.push_back(replay_line(command));
            continue;
        }
        if (!m_commands.execute(command)) return false;
        header.push_back(replay_line(command));
    }
    for (const Command& command : parsed.scenario->commands) {
        if (!m_commands.execute(command)) return false;
        // The source text serves as it is here: these lines are only os, idiom and screen, with no
        // host path to make absolute.
        header.push_back(command.source);
    }
    if (settings.theme) {
        char temporary[] = "/tmp/vantric-theme-XXXXXX";
        int fd = ::mkstemp(temporary);
        if (fd < 0) {
            m_err << "restart: cannot write the theme file\n";
            return false;
        }
        ::close(fd);
        {
            // The enclosing block destroys the stream, which flushes the theme to disk before
            // add_file() is given the path.
            std::ofstream file(temporary, std::ios::binary | std::ios::trunc);
            file << *settings.theme;
        }
        auto problem = m_session.root().add_file(device_theme_path, temporary, runner::Libraries::refuse);
        std::error_code ec;
        // Removed before the result is looked at, so the temporary file goes on success and on
        // failure alike; the error code keeps a failed removal from throwing.
        fs::remove(temporary, ec);
        if (problem) {
            m_err << "restart: the theme file: " << *problem << "\n";
            return false;
        }
        // The temporary file is gone by now, so the recording names theme.plist instead, and this
        // comment line tells its reader to supply that file.
        header.push_back("# the theme file given in the page" +
                         (settings.theme_name.empty() ? std::string() : " (" + settings.theme_name + ")") +
                         ": save it as theme.plist beside this scenario");
        header.push_back("file " + std::string(device_theme_path) + " theme.plist");
    }
    return true;
}

LiveDevice::End LiveDevice::run() {
    const bool booted = boot();
    // Drained before the result is checked, so the reasons for a failed boot still reach the other
    // end.
    drain_log();
    if (!booted) return End::boot_failed;
    // The clock starts with no pages open and so stands still until a pages message raises the
    // count.
    m_clock.emplace(dispatch_control::now());
    m_turn_observer = dispatch_control::add_turn_observer(nullptr, [this] { ++m_turns; });
    publish(true);
    for (;;) {
        // Comes before next_wake(), so a video that the last advance brought to its limit no
        // longer counts towards the wait.
        end_full_video();
        int timeout = -1;
        if (auto wake = next_wake()) {
            // Rounding up turns a wait of 0.3 ms into 1 ms; rounding down would give 0 and spin
            // until the instant came. A time already past becomes 0, and a wait over a minute is
            // cut to 60 s and worked out again on the next pass. With no wake at all, the timeout
            // stays -1 and only a message ends the sleep.
            auto wait = std::chrono::ceil<std::chrono::milliseconds>(*wake - Host::now()).count();
            timeout = static_cast<int>(std::clamp<long long>(wait, 0, 60'000));
        }
        pollfd link{m_link.fd(), POLLIN, 0};
        int ready = ::poll(&link, 1, timeout);
        // A timeout or an interrupted poll() falls through to the clock and the publishing below.
        if (ready > 0) {
            auto message = m_link.receive();
            if (!message) return End::link_closed;
            handle(*message);
            if (m_restart_asked) {
                // The video is finished while the link is still served. handle() has already
                // drained the log, so the lines end_video() adds need a drain of their own.
                if (m_video) end_video("the device restarts");
                drain_log();
                return End::restart;
            }
        }
        catch_up();
        publish(false);
    }
}

// Request handlers call this too, before they act, so that their effect lands at the device
// instant matching the request's arrival.
void LiveDevice::catch_up() {
    const std::uint64_t now = dispatch_control::now();
    const std::uint64_t target = m_clock->target(now, Host::now());
    // Through the clock's frame sink, so a video takes its frames on the way.
    if (target > now) runner::advance_clock(target - now);
}

// Returns the earliest host instant at which the loop has work, or nothing when only a message can
// bring any.
std::optional<Host::time_point> LiveDevice::next_wake() const {
    std::optional<Host::time_point> wake;
    auto sooner = [&](std::optional<Host::time_point> t) {
        if (t && (!wake || *t < *wake)) wake = t;
    };
    // host_time_of() gives nothing while the clock is stopped, so queued work causes no wake while
    // the device is paused or has no page.
    if (auto due = dispatch_control::next_due()) sooner(m_clock->host_time_of(*due));
    const bool drawing = m_animating || m_turns != m_turns_drawn;
    // A turn that runs 5 ms after the last frame is drawn 11 ms later; after a long quiet spell
    // the sum lies in the past and the wait is 0.
    if (drawing) sooner(m_last_frame + frame_interval);
    if (m_turns != m_turns_read || m_status_dirty) sooner(m_last_readings + readings_interval);
    if (m_video) {
        if (m_video->may_change())
            if (auto frame = m_video->next_frame_time()) sooner(m_clock->host_time_of(*frame));
        // The limit is a wake of its own, so while the clock runs a video of an unchanging screen
        // still ends on time.
        sooner(m_clock->host_time_of(m_video->limit_time()));
    }
    return wake;
}

// The conditions for drawing and reading here must agree with those in next_wake(). If that asked
// for a wake this did not act on, the time would stay in the past and the loop would spin with a
// timeout of 0.
void LiveDevice::publish(bool force) {
    const Host::time_point now = Host::now();
    // The page's count of a video's pictures follows, at the readings' pace.
    if (m_video && m_video->pictures() != m_video_pictures_told) {
        m_video_pictures_told = m_video->pictures();
        m_status_dirty = true;
    }
    if (force || ((m_animating || m_turns != m_turns_drawn) && now - m_last_frame >= frame_interval)) {
        // Stamped with the time from before the drawing, so the interval runs from start to start:
        // a frame that takes 10 ms leaves about 6 ms before the next.
        m_last_frame = now;
        send_frame(force);
    }
    if (force || ((m_turns != m_turns_read || m_status_dirty) && now - m_last_readings >= readings_interval)) {
        m_last_readings = now;
        send_readings();
    }
}

void LiveDevice::send_frame(bool force) {
    // Marked as drawn even if the drawing fails below, so a screen that cannot be drawn is tried
    // again after another turn, not on each pass.
    m_turns_drawn = m_turns;
    screenshot::LiveFrame frame;
    if (auto problem = screenshot::live_frame(m_options.frame_scale, live_jpeg_quality, force, frame)) {
        // Said once; the page keeps its last picture.
        if (*problem != m_frame_problem) m_err << "the screen cannot be drawn: " << *problem << "\n";
        m_frame_problem = *problem;
        m_animating = false;
        drain_log();
        return;
    }
    // Set before the early return, so an animation that has not yet changed the picture still
    // keeps frames coming.
    m_animating = uikit_control::running_animation_count() > 0;
    if (!frame.changed) return;
    const std::uint64_t clock = since_boot();
    const CGRect screen = uikit_control::screen_bounds();
    json::Value header = json::Value::object();
    // Counted only for pictures that changed, so the numbers handed to the link have no gaps.
    header["number"] = ++m_frames;
    header["width"] = frame.width;
    header["height"] = frame.height;
    header["scale"] = m_options.frame_scale;
    header["screen"] = json::Value::array({screen.size.width, screen.size.height});
    header["orientation"] = uikit_control::device_orientation();
    header["clock"] = static_cast<double>(clock) / 1e9;
    // Compact JSON holds no raw newline, so the first '\n' ends the header even though the JPEG
    // bytes may contain more.
    std::string payload = json::write(header, json::Style::compact) + "\n";
    payload.append(reinterpret_cast<const char*>(frame.jpeg.data()), frame.jpeg.size());
    m_link.send(MessageKind::frame, payload);
}

void LiveDevice::send_readings() {
    if (m_turns != m_turns_read) {
        m_turns_read = m_turns;
        std::string state = json::write(m_session.state(), json::Style::compact);
        // An unchanged state is not sent again, and the tree below follows the same rule. Both are
        // rebuilt only when a turn has run since the last reading.
        if (state != m_last_state) m_link.send(MessageKind::state, state);
        m_last_state = std::move(state);
        std::string tree = json::write(view_tree(), json::Style::compact);
        if (tree != m_last_tree) m_link.send(MessageKind::tree, tree);
        m_last_tree = std::move(tree);
    }
    m_status_dirty = false;
    // Sent without comparison, unlike the state and the tree.
    m_link.send(MessageKind::status, json::write(status(), json::Style::compact));
}

json::Value LiveDevice::status() const {
    json::Value out = json::Value::object();
    out["launch"] = m_options.launch;
    out["clock"] = static_cast<double>(since_boot()) / 1e9;
    out["paused"] = m_clock->paused();
    out["running"] = m_clock->running();
    out["speed"] = m_clock->speed();
    // Null tells the page that no finger is down; the video is null in the same way when none is
    // being recorded.
    out["finger"] = m_finger_owner.empty() ? json::Value() : json::Value(m_finger_owner);
    json::Value video;
    if (m_video) {
        const std::uint64_t now = dispatch_control::now();
        video = json::Value::object();
        video["since"] = static_cast<double>(m_video->origin() - m_session.boot_time()) / 1e9;
        video["seconds"] = static_cast<double>(now - m_video->origin()) / 1e9;
        video["pictures"] = m_video->pictures();
        video["limit"] = static_cast<double>(m_video->settings().limit_ns) / 1e9;
        video["maxPictures"] = m_video->max_pictures();
    }
    out["video"] = std::move(video);
    const springboard::DeviceConfig& config = m_session.config();
    json::Value device = json::Value::object();
    // A zero patch is left out: 6.1.3 is written whole, while 6.1.0 becomes 6.1.
    device["os"] = std::to_string(config.os_version.major) + "." + std::to_string(config.os_version.minor) +
                   (config.os_version.patch ? "." + std::to_string(config.os_version.patch) : "");
    device["idiom"] = config.idiom == 1 ? "pad" : "phone";
    const CGRect screen = uikit_control::screen_bounds();
    device["screen"] = json::format_number(screen.size.width) + "x" + json::format_number(screen.size.height);
    // Names only a theme given in the page at a restart; one that the scenario put is reported as
    // null.
    device["theme"] = m_options.settings && m_options.settings->theme ? json::Value(m_options.settings->theme_name)
                                                                      : json::Value();
    out["device"] = std::move(device);
    json::Value apps = json::Value::array();
    for (const auto& app : springboard::apps())
        apps.push_back({{"bundleIdentifier", app.bundle_identifier}, {"displayName", app.display_name},
                        {"running", app.running}});
    out["apps"] = std::move(apps);
    return out;
}

void LiveDevice::drain_log() {
    json::Value lines = json::Value::array();
    // Emptying the stream as it is read keeps a line from being sent twice. Both streams are taken
    // whole, so the told lines come before the error lines whatever order they were written in.
    auto take = [&](std::ostringstream& stream, const char* kind) {
        std::string text = stream.str();
        stream.str("");
        std::size_t start = 0;
        while (start < text.size()) {
            std::size_t end = text.find('\n', start);
            // Text that does not end in a newline still yields its last line; `start` then passes
            // the end and the loop stops.
            if (end == std::string::npos) end = text.size();
            std::string line = text.substr(start, end - start);
            start = end + 1;
            std::size_t first = line.find_first_not_of(' ');
            if (first == std::string::npos) continue;
            lines.push_back({{"kind", kind}, {"text", line.substr(first)}});
        }
    };
    take(m_out, "told");
    take(m_err, "error");
    if (lines.empty()) return;
    json::Value note = json::Value::object();
    // Before the boot there is no boot time to measure from, so the clock is given as 0.
    note["clock"] = m_session.booted() ? static_cast<double>(since_boot()) / 1e9 : 0.0;
    note["lines"] = std::move(lines);
    m_link.send(MessageKind::log, json::write(note, json::Style::compact));
}

}  // namespace sim::serve
