#include "runner/session.h"

#include <cstdio>
#include <fstream>
#include <ostream>

#include "UIKit/uikit_control.h"
#include "dispatch/dispatch_control.h"
#include "json/json_writer.h"
#include "runner/words.h"
#include "screenshot/screenshot.h"

namespace sim::runner {

namespace fs = std::filesystem;
using scenario::Command;

std::string command_word(const Command& command) { return command.source.substr(0, command.source.find(' ')); }

Session::Session(std::string file, RunOptions options, std::ostream& out, std::ostream& err)
    : m_file(std::move(file)), m_options(std::move(options)), m_out(out), m_err(err) {
    if (m_options.summary) m_narrator.emplace(out);
    if (m_options.record_dir) m_recorder.emplace(*m_options.record_dir, m_options.record_picture_scale);
}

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

bool Session::expectation(const Command& command, const json::Value* found, const std::optional<std::string>& failure) {
    const std::string where = m_file + ":" + std::to_string(command.line) + ": ";
    if (m_recorder) m_recorder->expectation(command.line, found, failure ? std::optional(where + *failure) : std::nullopt);
    if (!failure) return true;
    if (!m_options.keep_going) return fail(command, *failure);
    m_err << where << *failure << "\n";
    m_expectation_failed = true;
    return true;
}

void Session::end_part() {
    if (!m_recorder || !m_booted) return;
    m_recorder->part_end(m_step, state(), [this](const fs::path& path, double scale) { return screenshot(path, scale); });
}

bool Session::refused(const Command& command, const std::optional<std::string>& problem) {
    return problem ? fail(command, command_word(command) + ": " + *problem) : true;
}

bool Session::prepare() {
    std::string error;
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

bool Session::finish() {
    if (!m_booted && m_options.boot_if_needed && !boot(nullptr)) return false;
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
        if (!file) return fail_plain("cannot write " + out.shown.string());
        if (m_narrator) m_narrator->note("full state: " + out.shown.string());
    }
    if (m_narrator) m_narrator->final_state(final_state);
    return true;
}

bool Session::boot(const Command* command) {
    std::string error;
    auto report = springboard::boot(m_config, &error);
    if (!report) {
        if (command) return fail(*command, "boot: " + error);
        return fail_plain("boot: " + error);
    }
    m_booted = true;
    m_facts.os = m_config.os_version;
    m_facts.idiom = m_config.idiom;
    m_facts.boot_time = dispatch_control::now();
    m_facts.loaded_libraries = report->loader.loaded;
    // applicationDidFinishLaunching: is queued for this instant; the overlay is up
    // once it has run.
    dispatch_control::run_due();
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
                         number_words(screen.size.height) + ", loaded " + (libraries.empty() ? "no libraries" : libraries));
    }
    return true;
}

bool Session::start_video() {
    if (!m_options.video) return true;
    std::string error;
    m_video = VideoCapture::start(*m_options.video, dispatch_control::now(), &error);
    if (!m_video) return fail_plain("video: " + error);
    m_video->set_caption(caption());
    m_video->take_frame(dispatch_control::now());
    set_frame_sink(m_video.get());
    return true;
}

bool Session::end_video() {
    if (!m_video) return true;
    std::unique_ptr<VideoCapture> video = std::move(m_video);
    drawing::RecordingSummary summary;
    if (auto problem = video->finish(dispatch_control::now(), &summary)) return fail_plain("video: " + *problem);
    const std::string path = video->options().file.string();
    if (m_narrator)
        m_narrator->note("video: " + path + " (" + std::to_string(summary.frames) + " frames, " +
                         number_words(static_cast<double>(summary.video_ms) / 1000) + " s)");
    else
        m_out << path << "\n";
    return true;
}

std::string Session::caption() const { return m_step ? std::to_string(m_step) + ". " + m_step_text : std::string(); }

void Session::narrate_before(std::string words) {
    if (m_narrator) m_narrator->before(std::move(words));
}

void Session::narrate_after() {
    if (m_narrator) m_narrator->after();
}

void Session::narrate_after(std::string words) {
    if (!m_narrator) return;
    m_narrator->retell(std::move(words));
    m_narrator->after();
}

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
    file.close();
    if (!file) return fail(c, "cannot write " + out.shown.string());
    return true;
}

std::optional<std::string> Session::screenshot(const fs::path& path, double scale, int quarter_turns) {
    if (!m_booted) return "the device has not booted";
    return screenshot::write(path, scale, quarter_turns);
}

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
