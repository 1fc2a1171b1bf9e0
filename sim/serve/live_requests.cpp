// The live device's requests: a page's touches, controls and reads.

#include <cmath>

#include "UIKit/UITapGestureRecognizer.h"
#include "UIKit/uikit_control.h"
#include "dispatch/dispatch_control.h"
#include "json/json_writer.h"
#include "runner/words.h"
#include "serve/live_device.h"
#include "serve/view_tree.h"
#include "verbs/scenario_parser.h"
#include "verbs/verb_table.h"

namespace sim::serve {

namespace {

using Host = LiveClock::Host;

// A missing key and a value of another type both give an empty string, which answer() and the
// handlers then refuse as an unknown kind, phase or action.
std::string text_of(const json::Value& request, const char* key) {
    auto it = request.find(key);
    return it != request.end() && it->is_string() ? it->get<std::string>() : std::string();
}

// Gives 0 for a missing or non-numeric value, so a touch without coordinates counts as one at the
// point 0, 0.
double number_of(const json::Value& request, const char* key) {
    auto it = request.find(key);
    return it != request.end() && it->is_number() ? it->get<double>() : 0;
}

// A finger that stayed within a tap's movement.
bool still(const Gesture& g) {
    // Measured from where the finger went down, not from the sample before, so many small moves in
    // one direction add up to a drag.
    auto near = [&](CGPoint p) { return std::hypot(p.x - g.down.point.x, p.y - g.down.point.y) < UITapAllowableMovement; };
    if (!near(g.up.point)) return false;
    // A finger that wandered off and came back is a drag as well, so each sample is tested and not
    // just the last.
    for (const TouchSample& move : g.moves)
        if (!near(move.point)) return false;
    return true;
}

std::string point_line(const char* phase, CGPoint p) {
    return std::string("touch ") + phase + " " + number_text(p.x) + " " + number_text(p.y);
}

// "page:1: launch: x is not installed" → "launch: x is not installed".
std::string without_place(const std::string& message) {
    const std::string place = "page:1: ";
    // Searching backwards from position 0 can only match at the very start, which makes this a
    // prefix test.
    std::string text = message.rfind(place, 0) == 0 ? message.substr(place.size()) : message;
    while (!text.empty() && text.back() == '\n') text.pop_back();
    return text;
}

// Runs a touch line through its row without the runner's narration: a live
// gesture is told once, when the finger lifts.
void run_touch(runner::Session& session, const std::string& line) {
    auto parsed = verbs::parse_live_command(line, "page");
    if (!parsed.scenario) return;
    const scenario::Command& command = parsed.scenario->commands.front();
    // Calls the verb's handler directly, past CommandRunner, which is what keeps the touch from
    // being narrated as a command.
    verbs::verb_row(command.verb).handlers->run(session, command);
    // Runs what the touch made due at this instant, so its effects are in place before the caller
    // narrates or takes its sample.
    dispatch_control::run_due();
}

}  // namespace

void LiveDevice::handle(const Message& message) {
    // Parsing with exceptions off gives a discarded value for malformed text. Such a message, or
    // one that is not an object, is dropped without a reply, as it has no id to answer to.
    json::Value body = json::Value::parse(message.payload, nullptr, false);
    if (body.is_discarded() || !body.is_object()) return;
    if (message.kind == MessageKind::pages) {
        pages(body);
    } else if (message.kind == MessageKind::request) {
        Reply reply = answer(body);
        json::Value out = json::Value::object();
        // The request's id goes back unchanged, so the page can match the reply to what it asked.
        out["id"] = body.value("id", 0);
        out["status"] = reply.status;
        out["message"] = reply.message;
        out["body"] = reply.body;
        m_link.send(MessageKind::reply, json::write(out, json::Style::compact));
    }
    // Any message may have changed the screen, so a running video is told after each one that
    // parsed.
    if (m_video) m_video->touched();
    // Drained after the reply has gone, so a page gets its answer before the log lines the request
    // caused.
    drain_log();
}

LiveDevice::Reply LiveDevice::answer(const json::Value& request) {
    const std::string kind = text_of(request, "kind");
    if (kind == "touch") return touch(request);
    if (kind == "control") return control(request);
    if (kind == "read") return read(request);
    return Reply{400, "unknown request \"" + kind + "\"", ""};
}

void LiveDevice::pages(const json::Value& note) {
    const int count = note.value("count", 0);
    // Runs the time since the last pass under the old page count. set_pages() re-anchors, and
    // doing that first would drop this time.
    catch_up();
    m_clock->set_pages(count, dispatch_control::now(), Host::now());
    m_status_dirty = true;
    // Without this, a closed page would keep the finger for good and each other page's touch would
    // be answered with 409.
    if (auto gone = note.find("gone"); gone != note.end() && gone->is_array() && !m_finger_owner.empty())
        for (const json::Value& client : *gone)
            if (client.is_string() && client.get<std::string>() == m_finger_owner) {
                // This clears m_finger_owner and m_gesture, so the search has to stop here and not
                // compare further names with an empty owner.
                finger_lifts("the page holding the finger closed; ");
                break;
            }
}

LiveDevice::Reply LiveDevice::touch(const json::Value& request) {
    const std::string phase = text_of(request, "phase");
    const std::string client = text_of(request, "page");
    catch_up();
    // Handled before the coordinates are read, since a lift carries none that matter: the finger
    // goes up where it last was.
    if (phase == "up") {
        if (m_finger_owner.empty()) return Reply{409, "no finger is down", ""};
        if (m_finger_owner != client) return Reply{409, "the finger belongs to another page", ""};
        finger_lifts("");
        return Reply{};
    }
    const CGPoint point{number_of(request, "x"), number_of(request, "y")};
    const CGRect screen = uikit_control::screen_bounds();
    // The edges count as on the screen: at a width of 320, x = 320 passes and 320.5 does not.
    // Negating the whole test also refuses a NaN, which fails each comparison. A refused move
    // leaves the finger down at its last point.
    if (!(point.x >= 0 && point.y >= 0 && point.x <= screen.size.width && point.y <= screen.size.height))
        return Reply{422, "the point " + runner::point_words(point) + " is off the screen", ""};
    if (phase == "down") {
        if (!m_finger_owner.empty())
            return Reply{409, m_finger_owner == client ? "the finger is already down" : "the finger belongs to another page",
                         ""};
        finger_down(point, client);
        return Reply{};
    }
    if (phase == "move") {
        if (m_finger_owner.empty()) return Reply{409, "no finger is down", ""};
        if (m_finger_owner != client) return Reply{409, "the finger belongs to another page", ""};
        finger_moves(point);
        return Reply{};
    }
    return Reply{400, "unknown touch phase \"" + phase + "\"", ""};
}

void LiveDevice::finger_down(CGPoint point, const std::string& client) {
    Gesture gesture;
    // Looked up before the touch runs, because the touch may change what lies under the point.
    gesture.target = find_touch_target(point);
    gesture.down = TouchSample{since_boot(), point};
    // A gesture without moves then lifts where it went down, and still() compares equal points.
    gesture.up = gesture.down;
    const std::string on = gesture.target.words.empty() ? runner::point_words(point) : gesture.target.words;
    m_session.narrate_before("finger down on " + on);
    run_touch(m_session, point_line("down", point));
    m_session.narrate_after();
    // What the whole gesture changes is told when the finger lifts.
    m_session.narrate_before("");
    // The gesture and its owner are set together here and cleared together in finger_lifts(). The
    // handlers check only the owner before they use the gesture, so neither may change without the
    // other.
    m_gesture = std::move(gesture);
    m_finger_owner = client;
    m_status_dirty = true;
}

void LiveDevice::finger_moves(CGPoint point) {
    run_touch(m_session, point_line("move", point));
    m_gesture->moves.push_back(TouchSample{since_boot(), point});
    // Only the place is kept up to date here; the time of the lift is filled in by finger_lifts().
    m_gesture->up.point = point;
}

// Needs a gesture in progress. `why` opens the narrated line when something other than the page's
// own request ends the touch, such as its page closing or a restart.
void LiveDevice::finger_lifts(const std::string& why) {
    run_touch(m_session, "touch up");
    Gesture& g = *m_gesture;
    g.up.at = since_boot();
    const double held = static_cast<double>(g.up.at - g.down.at) / 1e9;
    const std::string on = g.target.words.empty() ? "" : " on " + g.target.words;
    std::string words;
    // How long the finger was held matters only if it kept still; one that moved is told as a drag
    // however short it was.
    if (still(g)) words = (held < UITapMaximumPressDuration ? "tap" : "long press") + on + " for " + runner::number_words(held) + " s";
    else
        words = "drag" + on + " from " + runner::point_words(g.down.point) + " to " + runner::point_words(g.up.point) +
                " in " + runner::number_words(held) + " s";
    m_session.narrate_after(why + words + ", finger lifts");
    if (auto named = name_gesture(g)) {
        // Recorded at the time the finger went down, not the present one, since the single line
        // stands for the whole gesture from its start.
        m_recorder.action(g.down.at, named->line, named->replay_ns);
    } else {
        // Raw touch lines show only coordinates, so a gesture on a known target gets its
        // description as a comment above them. Each sample keeps its own time, so that the
        // recording holds the pace of the movement too.
        if (!g.target.words.empty()) m_recorder.comment(words);
        m_recorder.action(g.down.at, point_line("down", g.down.point));
        for (const TouchSample& move : g.moves) m_recorder.action(move.at, point_line("move", move.point));
        m_recorder.action(g.up.at, "touch up");
    }
    m_gesture.reset();
    m_finger_owner.clear();
    m_status_dirty = true;
}

LiveDevice::Reply LiveDevice::run_line(const std::string& line, bool record) {
    auto parsed = verbs::parse_live_command(line, "page");
    // Drops the error's first word, the place, before without_place() tidies the rest. With no
    // space in the text, find() gives npos, and npos + 1 wraps to 0, which keeps the whole
    // message.
    if (!parsed.scenario) return Reply{400, without_place(parsed.error.substr(parsed.error.find(' ') + 1)), ""};
    const scenario::Command& command = parsed.scenario->commands.front();
    // Taken before the command runs, since the command may itself move the device clock.
    const std::uint64_t at = since_boot();
    const std::string errors_before = m_err.str();
    if (!m_commands.execute(command)) {
        // m_err may already hold text waiting for the log, so only what this command added is
        // returned: with 40 characters there before, the message starts at the 41st. The text
        // stays in the stream and reaches the log as well.
        std::string message = m_err.str().substr(errors_before.size());
        return Reply{422, without_place(message), ""};
    }
    // Failed lines have returned above, so the recording holds only what the device did.
    if (record) m_recorder.action(at, line);
    return Reply{};
}

LiveDevice::Reply LiveDevice::control(const json::Value& request) {
    const std::string action = text_of(request, "action");
    // Device time up to the request runs under the old speed and pause state, before the branches
    // below change either.
    catch_up();
    const Host::time_point host_now = Host::now();
    m_status_dirty = true;
    if (action == "pause" || action == "resume") {
        m_clock->set_paused(action == "pause", dispatch_control::now(), host_now);
        return Reply{};
    }
    if (action == "speed") {
        m_clock->set_speed(number_of(request, "value"), dispatch_control::now(), host_now);
        return Reply{};
    }
    if (action == "step") {
        Reply reply = step();
        m_clock->set_paused(true, dispatch_control::now(), host_now);
        return reply;
    }
    if (action == "record") return start_video();
    if (action == "stop-recording") return end_video("");
    if (action == "restart") {
        // Ends the gesture properly first, so it is narrated and its touch goes up before the
        // device goes away.
        if (!m_finger_owner.empty()) finger_lifts("the device restarts; ");
        m_restart = launch_settings_from_json(request);
        // Only a flag: run() looks at it once handle() has returned, so this reply is sent before
        // the loop ends.
        m_restart_asked = true;
        return Reply{200, "restarting", ""};
    }
    // The actions from here on each become one line of the scenario language, run and recorded by
    // run_line().
    std::string line;
    const std::string app = text_of(request, "app");
    if (action == "switcher" || action == "home") line = action;
    else if (action == "orientation" || action == "statusbar")
        line = action + " " + std::to_string(static_cast<long>(number_of(request, "value")));
    else if (action == "launch" || action == "terminate") line = action + " " + app;
    else if (action == "layers") {
        // Two kinds "a" and "b" give "a,b" as one word. An empty or missing list gives "none", so
        // the line has its last word in either case; entries that are not strings are skipped.
        std::string kinds;
        if (auto list = request.find("layers"); list != request.end() && list->is_array())
            for (const json::Value& kind : *list)
                if (kind.is_string()) kinds += (kinds.empty() ? "" : ",") + kind.get<std::string>();
        line = "layers " + app + " " + (kinds.empty() ? "none" : kinds);
    } else {
        return Reply{400, "unknown action \"" + action + "\"", ""};
    }
    return run_line(line, true);
}

LiveDevice::Reply LiveDevice::step() {
    if (!m_clock->paused()) return Reply{409, "pause first: a step runs one turn of a paused device", ""};
    if (m_finger_owner.size()) return Reply{409, "the finger is down", ""};
    // With the clock at 400 and the next turn due at 1000, a running video has the clock advanced
    // by 599, to 999, just short of the turn. A turn due at 401 or sooner needs no advance, and
    // the test keeps the unsigned subtraction from wrapping.
    const std::uint64_t now = dispatch_control::now();
    // The turn sets the clock to its due time at once; a video's frames on the way
    // show the animations running up to it. Nothing else is due before it.
    if (auto due = dispatch_control::next_due(); m_video && due && *due > now + 1)
        runner::advance_clock(*due - 1 - now);
    // An empty queue is not an error: the reply is 200 either way, and only its words differ.
    const bool ran = dispatch_control::run_next_turn();
    return Reply{200, ran ? "ran one turn" : "nothing is scheduled", ""};
}

LiveDevice::Reply LiveDevice::start_video() {
    if (m_video) return Reply{409, "a video is being recorded already", ""};
    std::string error;
    m_video = LiveVideo::start(m_options.video, dispatch_control::now(), &error);
    if (!m_video) return Reply{422, "the video cannot start: " + error, ""};
    // Matches the count publish() compares with, so the first pass does not take the opening
    // pictures for news; control() has already marked the status for sending.
    m_video_pictures_told = m_video->pictures();
    const LiveVideoSettings& v = m_options.video;
    m_out << "recording a video: " << runner::number_words(v.fps) << " frames a second of device time, up to "
          << runner::number_words(static_cast<double>(v.limit_ns) / 1e9) << " s or " << m_video->max_pictures()
          << " pictures\n";
    return Reply{200, "recording", ""};
}

LiveDevice::Reply LiveDevice::end_video(const std::string& why) {
    if (!m_video) return Reply{409, "no video is being recorded", ""};
    // Moved out before anything can fail, so m_video is empty on each path from here: a lost video
    // is not ended twice, and a new one can start.
    std::unique_ptr<LiveVideo> video = std::move(m_video);
    m_status_dirty = true;
    FinishedVideo finished;
    const std::string prefix = why.empty() ? "" : why + ": ";
    if (auto problem = video->finish(dispatch_control::now(), finished)) {
        m_err << prefix << "the video is lost: " << *problem << "\n";
        return Reply{422, "the video is lost: " + *problem, ""};
    }
    const drawing::RecordingSummary& s = finished.summary;
    json::Value header = json::Value::object();
    header["frames"] = s.frames;
    header["pictures"] = s.pictures;
    header["seconds"] = static_cast<double>(s.video_ms) / 1e3;
    header["deviceSeconds"] = static_cast<double>(s.device_ns) / 1e9;
    header["bytes"] = finished.bytes.size();
    header["width"] = s.width;
    header["height"] = s.height;
    header["ended"] = why.empty() ? json::Value("stopped") : json::Value(why);
    // The header is one compact line, so the first newline separates it from the file's bytes.
    std::string payload = json::write(header, json::Style::compact) + "\n";
    payload += finished.bytes;
    const std::string told = std::to_string(s.frames) + (s.frames == 1 ? " frame, " : " frames, ") +
                             runner::number_words(static_cast<double>(s.video_ms) / 1e3) + " s, " +
                             std::to_string((finished.bytes.size() + 1023) / 1024) + " KiB";
    if (!m_link.send(MessageKind::video, payload)) return Reply{503, "the video cannot reach the server", ""};
    m_out << prefix << "the video is ready (" << told << ")\n";
    return Reply{200, "the video is ready: " + told, ""};
}

void LiveDevice::end_full_video() {
    if (!m_video) return;
    // run() calls this outside handle(), so it drains the log itself. No page is waiting for the
    // Reply, which is dropped; a failure is still told, through m_err.
    if (auto why = m_video->full(dispatch_control::now())) {
        end_video(*why);
        drain_log();
    }
}

LiveDevice::Reply LiveDevice::read(const json::Value& request) {
    const std::string what = text_of(request, "what");
    // Brings the device up to the present first, so the reading does not describe the moment of
    // the last pass.
    catch_up();
    if (what == "state") return Reply{200, "", json::write(m_session.state())};
    if (what == "tree") return Reply{200, "", json::write(view_tree())};
    if (what == "status") return Reply{200, "", json::write(status())};
    // A gesture still in progress is not in this text, because finger_lifts() writes it down only
    // at its end.
    if (what == "scenario") return Reply{200, "", m_recorder.text(since_boot())};
    return Reply{400, "unknown reading \"" + what + "\"", ""};
}

}  // namespace sim::serve
