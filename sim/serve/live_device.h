#pragma once

// LiveDevice: the device process of `vantric-sim serve`. It boots the device (the
// served scenario's settings and lines first, on the first launch; the scenario's
// settings with the page's changes on a restart) and then runs it live on its one
// thread: the main queue's clock follows the host's while a page is open
// (live_clock.h), requests from the pages arrive over the link and are done at the
// device-clock instant they arrive, and whatever may have changed the screen is
// drawn, and sent only when the picture changed (at most one frame per 16 ms);
// the state, the view tree and the status follow at most ten times a second, and
// the narrator's lines as they come. With nothing due, no animation and no request,
// the thread sleeps in poll().
//
// Every action of a page is one scenario line run through the verb table, as `run`
// runs it, and the recorder (recorder.h) writes it down; touches from the mouse are
// `touch` lines, named by the gesture namer when the finger lifts.
//
// The record button's video (live_video.h) steps the device clock as `run --video`
// does. It ends when a page stops it, at its limit, or when the device restarts (a
// restart is a new device process); the finished file goes to the web server, which
// offers it for download. A crash of the device process takes the video with it.
//
// Replies: 200 done; 409 the finger belongs to another page, or is not down; 422
// the device cannot do it (no such app, a point off the screen), with nothing
// changed; 400 a request that W let through but no line can say.
//
// Thread rule: the device process's main thread only.

#include <chrono>
#include <cstdint>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "json/json_value.h"
#include "runner/session.h"
#include "verbs/command_runner.h"
#include "scenario/scenario.h"
#include "serve/gesture_namer.h"
#include "serve/launch_settings.h"
#include "serve/link.h"
#include "serve/live_clock.h"
#include "serve/live_video.h"
#include "serve/recorder.h"

namespace sim::serve {

// The pictures the page shows: pixels per point and JPEG quality.
inline constexpr double default_frame_scale = 2;
inline constexpr int live_jpeg_quality = 80;

struct LiveOptions {
    runner::RunOptions run;
    double frame_scale = default_frame_scale;
    // 0 for the first boot of a serve, then 1, 2, ... for each restart.
    int launch = 0;
    // A restart's changes (nothing on the first launch).
    std::optional<LaunchSettings> settings;
    // The record button's videos.
    LiveVideoSettings video;
};

class LiveDevice {
public:
    LiveDevice(const scenario::Scenario& scenario, LiveOptions options, Link& link);
    LiveDevice(const LiveDevice&) = delete;
    LiveDevice& operator=(const LiveDevice&) = delete;
    ~LiveDevice();

    enum class End { link_closed, restart, boot_failed };
    // Boots and serves until the link closes or a page asks for a restart.
    End run();
    // After End::restart: what the next launch boots with.
    const LaunchSettings& restart_settings() const { return m_restart; }

private:
    struct Reply {
        int status = 200;
        std::string message;
        std::string body;
    };

    // Booting.
    bool boot();
    bool configure_restart(std::vector<std::string>& header);

    // The loop.
    void catch_up();
    std::optional<LiveClock::Host::time_point> next_wake() const;
    void publish(bool force);
    void send_frame(bool force);
    void send_readings();
    json::Value status() const;
    void drain_log();

    // Requests (live_requests.cpp).
    void handle(const Message& message);
    Reply answer(const json::Value& request);
    Reply touch(const json::Value& request);
    Reply control(const json::Value& request);
    Reply read(const json::Value& request);
    Reply run_line(const std::string& line, bool record);
    void pages(const json::Value& note);
    void finger_down(CGPoint point, const std::string& client);
    void finger_moves(CGPoint point);
    void finger_lifts(const std::string& why);
    Reply start_video();
    // Ends the video and sends its file; `why` says what ended it, for the log.
    Reply end_video(const std::string& why);
    void end_full_video();
    // Runs one turn while paused; the frames on the way to it are taken first.
    Reply step();

    std::uint64_t since_boot() const;

    const scenario::Scenario& m_scenario;
    LiveOptions m_options;
    Link& m_link;
    std::ostringstream m_out;
    std::ostringstream m_err;
    verbs::CommandRunner m_commands;
    runner::Session& m_session;
    std::optional<LiveClock> m_clock;
    Recorder m_recorder;
    std::unique_ptr<LiveVideo> m_video;
    std::size_t m_video_pictures_told = 0;
    LaunchSettings m_restart;
    bool m_restart_asked = false;

    // The finger and the gesture it is making.
    std::string m_finger_owner;
    std::optional<Gesture> m_gesture;

    // What changed since it was last sent.
    std::uint64_t m_turn_observer = 0;
    std::uint64_t m_turns = 0;
    std::uint64_t m_turns_drawn = ~std::uint64_t(0);
    std::uint64_t m_turns_read = ~std::uint64_t(0);
    bool m_animating = false;
    bool m_status_dirty = true;
    std::uint64_t m_frames = 0;
    LiveClock::Host::time_point m_last_frame{};
    LiveClock::Host::time_point m_last_readings{};
    std::string m_last_state;
    std::string m_last_tree;
    std::string m_frame_problem;
};

}  // namespace sim::serve
