/*
 * Holds one device process's share of a scenario run: the device root, the boot, steps, record,
 * video and output files. A run may span several processes, so the constructor takes up what a
 * Resume carries, and carry packs the same progress for the next one. prepare must come before
 * boot, which needs the root, and finish closes the last step and part. Failures pass through fail
 * or fail_plain, which print, record the stop, end the current part and answer false.
 */
#include "runner/session.h"

#include <cstdio>
#include <fstream>
#include <ostream>

#include "UIKit/uikit_control.h"
#include "dispatch/dispatch_control.h"
#include "json/json_writer.h"
#include "runner/crash_reporter.h"
#include "runner/device_channel.h"
#include "runner/words.h"
#include "substrate/loader.h"
#include "screenshot/screenshot.h"

namespace sim::runner {

namespace fs = std::filesystem;
using scenario::Command;

// "tap 10 20" gives "tap"; a line without a space is returned whole.
std::string command_word(const Command& command) { return command.source.substr(0, command.source.find(' ')); }

Session::Session(std::string file, RunOptions options, std::ostream& out, std::ostream& err)
    : m_file(std::move(file)), m_options(std::move(options)), m_out(out), m_err(err) {
    if (m_options.summary) m_narrator.emplace(out);
    const bool continuing = m_options.resume.has_value();
    // When resuming, the recorder is told to append, since an ordinary start clears the folder.
    if (m_options.record_dir) m_recorder.emplace(*m_options.record_dir, m_options.record_picture_scale, continuing);
    if (!continuing) return;
    const Resume& resume = *m_options.resume;
    m_clock_offset = resume.clock_ns;
    m_step = resume.step;
    m_step_text = resume.step_text;
    m_step_open = resume.step_open;
    m_expectation_failed = resume.expectation_failed;
    // After a crash the session starts out with the crash in place of a device; a successful boot
    // clears it.
    m_crash = resume.crash;
    m_crash_state = resume.crash_state;
}

// The counterpart of resume_from: the keys must match in both. No crash is written as null, which
// the reader does not take for one.
json::Value resume_value(const Resume& resume) {
    json::Value out = json::Value::object();
    out["from"] = resume.from;
    out["clock_ns"] = resume.clock_ns;
    out["step"] = resume.step;
    out["step_text"] = resume.step_text;
    out["step_open"] = resume.step_open;
    out["expectation_failed"] = resume.expectation_failed;
    out["crash"] = resume.crash ? *resume.crash : json::Value();
    out["crash_state"] = resume.crash_state;
    return out;
}

// Missing keys fall back to the values of a fresh run, and anything but an object gives a default
// Resume.
Resume resume_from(const json::Value& value) {
    Resume resume;
    if (!value.is_object()) return resume;
    resume.from = value.value("from", std::size_t(0));
    resume.clock_ns = value.value("clock_ns", std::uint64_t(0));
    resume.step = value.value("step", 0);
    resume.step_text = value.value("step_text", std::string());
    resume.step_open = value.value("step_open", false);
    resume.expectation_failed = value.value("expectation_failed", false);
    if (value.contains("crash") && value["crash"].is_object()) resume.crash = value["crash"];
    if (value.contains("crash_state")) resume.crash_state = value["crash_state"];
    return resume;
}

// With a crash pending there is no live device to read, so the answer is the last state carried
// over, marked as crashed and with the crash attached. If that state is not an object, only the
// two marks remain.
json::Value Session::state() const {
    if (!m_crash) return state::build_state(m_facts);
    json::Value at_crash = m_crash_state.is_object() ? m_crash_state : json::Value::object();
    at_crash["crashed"] = true;
    at_crash["crash"] = *m_crash;
    return at_crash;
}

// 0 stands for no crash, or for one without a whole-number line.
int Session::crash_line() const {
    if (!m_crash || !m_crash->contains("line") || !(*m_crash)["line"].is_number_integer()) return 0;
    return (*m_crash)["line"].get<int>();
}

// Only raises the flag and succeeds; end_video reads it to decide between a part and the finished
// video.
bool Session::ask_reboot(const Command&) {
    m_reboot_asked = true;
    return true;
}

// The clock carried is the time since the run's first boot, because boot sets boot_time back by
// the offset. With 5 s carried in and 2 s spent here, it is 7 s. Before a boot, the offset passes
// on unchanged. The crash fields stay empty.
Resume Session::carry(std::size_t from) const {
    Resume resume;
    resume.from = from;
    resume.clock_ns = m_booted ? dispatch_control::now() - m_facts.boot_time : m_clock_offset;
    resume.step = m_step;
    resume.step_text = m_step_text;
    resume.step_open = m_step_open;
    resume.expectation_failed = m_expectation_failed;
    return resume;
}

// Changes only the mark in the device root; the running device is untouched until the next boot
// reads it.
bool Session::set_safe_mode(const Command& command, bool on) {
    if (auto problem = m_root->set_safe_mode(on)) return fail(command, command_word(command) + ": " + *problem);
    return true;
}

// A negative channel means nobody is listening, and before boot there is no state to send.
void Session::report_state() const {
    if (m_options.channel < 0 || !m_booted) return;
    device_channel::send(m_options.channel, json::Value{{"state", state()}});
}

// The failure is recorded before the part ends, so the reason is on disk even if taking the state
// or picture goes wrong.
bool Session::fail(const Command& command, const std::string& message) {
    m_err << m_file << ":" << command.line << ": " << message << "\n";
    if (m_recorder) {
        m_recorder->failure(command.line, m_file + ":" + std::to_string(command.line) + ": " + message);
        end_part();
    }
    return false;
}

bool Session::fail_plain(const std::string& message) {
    m_err << m_file << ": " << message << "\n";
    if (m_recorder) {
        m_recorder->failure(0, m_file + ": " + message);
        end_part();
    }
    return false;
}

void Session::warn(const std::string& message) { m_err << m_file << ": warning: " << message << "\n"; }

// Every expectation is recorded, held or not. A failed one stops the run unless keep_going is set;
// then it is printed and remembered, the line answers true, and finish turns the run's result to
// false.
bool Session::expectation(const Command& command, const json::Value* found, const std::optional<std::string>& failure) {
    const std::string where = m_file + ":" + std::to_string(command.line) + ": ";
    if (m_recorder) m_recorder->expectation(command.line, found, failure ? std::optional(where + *failure) : std::nullopt);
    if (!failure) return true;
    if (!m_options.keep_going) return fail(command, *failure);
    m_err << where << *failure << "\n";
    m_expectation_failed = true;
    device_channel::send(m_options.channel, json::Value{{"expectationFailed", command.line}});
    return true;
}

// Without a booted device there is no state, so such a part leaves no entry in the record.
void Session::end_part() {
    if (!m_recorder || !m_booted) return;
    m_recorder->part_end(m_step, state(), [this](const fs::path& path, double scale) { return screenshot(path, scale); });
}

bool Session::refused(const Command& command, const std::optional<std::string>& problem) {
    return problem ? fail(command, command_word(command) + ": " + *problem) : true;
}

bool Session::prepare() {
    std::string error;
    // A fresh root is told at its making whether it is to be kept; the message further down only
    // reports the path.
    if (m_options.device_dir) m_root = DeviceRoot::use_existing(*m_options.device_dir, m_options.template_dir, &error);
    else
        m_root = DeviceRoot::make_fresh(m_options.template_dir, &error,
                                        m_options.keep ? DeviceRoot::Lifetime::kept : DeviceRoot::Lifetime::removed);
    if (!m_root) return fail_plain(error);
    std::error_code ec;
    if (!m_root->temporary() && !fs::is_directory(m_root->host_path("/Library/MobileSubstrate/DynamicLibraries"), ec))
        m_err << "vantric-sim: the device root " << m_root->path().string()
              << " has no /Library/MobileSubstrate/DynamicLibraries; the product will not load\n";
    if (m_options.keep && m_root->temporary()) {
        m_err << "vantric-sim: the device root is kept at " << m_root->path().string() << "\n";
    }
    m_config.root = m_root->path().string();
    return true;
}

// A crashed device is not booted again just for boot_if_needed. The step's screenshot comes before
// the part's end, and a run that got this far still answers false if an expectation failed on the
// way.
bool Session::finish() {
    if (!m_booted && !crashed() && m_options.boot_if_needed && !boot(nullptr)) return false;
    if (!end_step()) return false;
    end_part();
    if (m_booted && (m_narrator || !m_options.final_state_file.empty()) && !write_final_state()) return false;
    return !m_expectation_failed;
}

bool Session::write_final_state() {
    json::Value final_state = state();
    if (!m_options.final_state_file.empty()) {
        OutputPath out = output_path(m_options.final_state_file);
        if (!out.path) return fail_plain(out.error);
        const fs::path& path = *out.path;
        std::error_code ec;
        fs::create_directories(path.parent_path(), ec);
        std::ofstream file(path, std::ios::binary | std::ios::trunc);
        file << json::write(final_state) << "\n";
        // Messages show out.shown, while the file itself is opened at out.path.
        if (!file) return fail_plain("cannot write " + out.shown.string());
        if (m_narrator) m_narrator->note("full state: " + out.shown.string());
    }
    if (m_narrator) m_narrator->final_state(final_state);
    return true;
}

bool Session::boot(const Command* command) {
    std::string error;
    // The hooking platform's start after a crash; the boot after it loads again.
    m_config.safe_mode = m_root->safe_mode_pending();
    if (m_config.safe_mode) {
        if (auto problem = m_root->set_safe_mode(false)) return command ? fail(*command, *problem) : fail_plain(*problem);
    }
    // The clock goes on from where the device before left it; nothing is queued yet.
    if (m_clock_offset) dispatch_control::advance(m_clock_offset);
    // Set before the boot, since the libraries load during it and may crash there.
    crash_reporter::set_library_folder(m_root->host_path(substrate::dynamic_libraries_folder).string(),
                                       substrate::dynamic_libraries_folder);
    auto report = springboard::boot(m_config, &error);
    if (!report) {
        if (command) return fail(*command, command_word(*command) + ": " + error);
        return fail_plain("boot: " + error);
    }
    m_booted = true;
    // From here state() reads the live device instead of the one that crashed.
    m_crash.reset();
    m_facts.os = m_config.os_version;
    m_facts.idiom = m_config.idiom;
    // Set back by the offset, so that times measured from it run on across reboots instead of
    // starting at 0 again.
    m_facts.boot_time = dispatch_control::now() - m_clock_offset;
    m_facts.loaded_libraries = report->loader.loaded;
    m_facts.safe_mode = report->loader.safe_mode;
    crash_reporter::set_clock_origin(m_facts.boot_time);
    crash_reporter::set_loaded_libraries(report->loader.loaded);
    json::Value booted = json::Value::object();
    booted["loadedLibraries"] = report->loader.loaded;
    booted["safeMode"] = report->loader.safe_mode;
    // Sent before the due work runs, so the other end knows of the boot even if the app's launch
    // code then crashes.
    device_channel::send(m_options.channel, json::Value{{"booted", booted}});
    // applicationDidFinishLaunching: is queued for this instant; the overlay is up
    // once it has run.
    dispatch_control::run_due();
    // Started after the due work, so the first frame already shows what launching put on the
    // screen.
    if (!start_video()) return false;
    for (const std::string& failed : report->loader.failed) m_err << "vantric-sim: a library failed to load: " << failed << "\n";
    if (m_narrator) {
        std::string libraries;
        for (const std::string& path : report->loader.loaded)
            libraries += (libraries.empty() ? "" : ", ") + fs::path(path).filename().string();
        CGRect screen = uikit_control::screen_bounds();
        m_narrator->note("device: OS " + std::to_string(m_config.os_version.major) + "." +
                         std::to_string(m_config.os_version.minor) +
                         (m_config.os_version.patch ? "." + std::to_string(m_config.os_version.patch) : "") + ", " +
                         (m_config.idiom == 1 ? "pad" : "phone") + " " + number_words(screen.size.width) + "x" +
                         number_words(screen.size.height) + ", loaded " + (libraries.empty() ? "no libraries" : libraries) +
                         (report->loader.safe_mode ? " (safe mode)" : ""));
    }
    return true;
}

// Continues an earlier part only in a resumed run; a part file left over from another run is
// removed, or its pictures would end up in this video.
bool Session::start_video() {
    if (!m_options.video) return true;
    VideoOptions video = *m_options.video;
    const fs::path part = video_part_file(video.file);
    std::error_code ec;
    // A part is this run's only when a device process of it rebooted.
    if (m_options.resume && fs::is_regular_file(part, ec)) video.earlier = part;
    else fs::remove(part, ec);
    std::string error;
    m_video = VideoCapture::start(video, dispatch_control::now(), &error);
    if (!m_video) return fail_plain("video: " + error);
    m_video->set_caption(caption());
    // A frame is taken at once, so the video does not depend on a later change for its first
    // picture.
    m_video->take_frame(dispatch_control::now());
    set_frame_sink(m_video.get());
    return true;
}

bool Session::end_video() {
    if (!m_video) return true;
    // Taking the capture out of m_video makes a second call do nothing.
    std::unique_ptr<VideoCapture> video = std::move(m_video);
    const fs::path part = video_part_file(video->options().file);
    if (m_reboot_asked) {
        // Before a reboot the recording is only saved as a part, for the next process to pick up
        // in start_video.
        if (auto problem = video->finish_part(dispatch_control::now(), part)) return fail_plain("video: " + *problem);
        return true;
    }
    drawing::RecordingSummary summary;
    if (auto problem = video->finish(dispatch_control::now(), &summary)) return fail_plain("video: " + *problem);
    std::error_code ec;
    // Removed only after finish has succeeded, so a failed finish leaves the earlier pictures on
    // disk.
    fs::remove(part, ec);
    const std::string path = video->options().file.string();
    if (m_narrator)
        m_narrator->note("video: " + path + " (" + std::to_string(summary.frames) + " frames, " +
                         number_words(static_cast<double>(summary.video_ms) / 1000) + " s)");
    else
        m_out << path << "\n";
    return true;
}

// Step 2, "Open Settings", reads "2. Open Settings"; before the first step the caption is empty.
std::string Session::caption() const { return m_step ? std::to_string(m_step) + ". " + m_step_text : std::string(); }

void Session::narrate_before(std::string words) {
    if (m_narrator) m_narrator->before(std::move(words));
}

void Session::narrate_after() {
    if (m_narrator) m_narrator->after();
}

// Replaces the words given beforehand, for a command whose outcome is known only once it has run.
void Session::narrate_after(std::string words) {
    if (!m_narrator) return;
    m_narrator->retell(std::move(words));
    m_narrator->after();
}

// The old step and its part are closed while m_step still has their number; counting up first
// would file them under the new step.
bool Session::begin_step(const std::string& text) {
    if (!end_step()) return false;
    end_part();
    ++m_step;
    m_step_text = text;
    m_step_open = true;
    if (m_video) m_video->set_caption(caption());
    if (m_narrator) m_narrator->begin_step(m_step, text);
    return true;
}

OutputPath Session::output_path(const std::string& name) const { return resolve_output(m_options.out_dir, name); }

bool Session::write_text(const Command& c, const std::string& text) {
    if (c.name.empty()) {
        m_out << text;
        m_out.flush();
        return true;
    }
    OutputPath out = output_path(c.name);
    if (!out.path) return fail(c, command_word(c) + ": " + out.error);
    const fs::path& path = *out.path;
    std::error_code ec;
    if (!path.parent_path().empty()) fs::create_directories(path.parent_path(), ec);
    std::ofstream file(path, std::ios::binary | std::ios::trunc);
    if (!file) return fail(c, "cannot write " + out.shown.string());
    file << text;
    // Closed by hand so that errors from the last flush are seen by the check below.
    file.close();
    if (!file) return fail(c, "cannot write " + out.shown.string());
    return true;
}

std::optional<std::string> Session::screenshot(const fs::path& path, double scale, int quarter_turns) {
    if (!m_booted) return "the device has not booted";
    return screenshot::write(path, scale, quarter_turns);
}

// Safe to call with no step open. Before boot a step closes without a picture instead of failing.
bool Session::end_step() {
    if (!m_step_open) return true;
    m_step_open = false;
    if (!m_options.step_screenshots || !m_booted) return true;
    char number[16];
    std::snprintf(number, sizeof number, "%02d", m_step);
    OutputPath out = output_path(std::string(number) + "-" + step_slug(m_step_text) + ".png");
    if (!out.path) return fail_plain("step " + std::to_string(m_step) + ": screenshot: " + out.error);
    const fs::path& path = *out.path;
    if (auto problem = screenshot(path, 2)) return fail_plain("step " + std::to_string(m_step) + ": screenshot: " + *problem);
    if (m_narrator) m_narrator->note("screenshot: " + out.shown.string());
    else m_out << out.shown.string() << "\n";
    return true;
}

}  // namespace sim::runner
