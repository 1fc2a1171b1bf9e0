#pragma once

// Session: the one simulated device a scenario runs on, and what the verbs act
// through. It makes the device root (a fresh copy of the template, or --device
// DIR), gathers the configuration that lines before `boot` give, boots the home
// screen with the product libraries (springboard::boot), holds the person's hands,
// the summary and the story's steps, and writes what lines ask for (state, trees,
// screenshots) under the output folder.
//
// A line that cannot be done is reported as "FILE:LINE: what is wrong" on the error
// stream and answers false; whatever was written before stays.
//
// Thread rule: main thread only; one session per process, since a device boots once.

#include <filesystem>
#include <iosfwd>
#include <memory>
#include <optional>
#include <string>

#include "json/json_value.h"
#include "runner/device_root.h"
#include "runner/narrator.h"
#include "runner/output_paths.h"
#include "runner/person.h"
#include "runner/run_record.h"
#include "runner/video_capture.h"
#include "scenario/scenario.h"
#include "springboard/device.h"
#include "state/state_dump.h"

namespace sim::runner {

// Where a device process takes up a run that an earlier one began (the supervisor,
// runner/supervisor.h, starts a device process for each boot): the command to start
// at, what the run had come to, and after a crash that the scenario foresaw, the
// report and the state at the crash, which the lines read until a `reboot`.
struct Resume {
    std::size_t from = 0;
    // The state's clock when the device before ended; a boot carries it on.
    std::uint64_t clock_ns = 0;
    int step = 0;
    std::string step_text;
    bool step_open = false;
    bool expectation_failed = false;
    std::optional<json::Value> crash;
    json::Value crash_state;
};
json::Value resume_value(const Resume& resume);
Resume resume_from(const json::Value& value);

struct RunOptions {
    // Where the files a run writes go; nothing is written anywhere else.
    std::filesystem::path out_dir = ".";
    std::filesystem::path template_dir;
    // Use and keep this device root instead of a fresh one.
    std::optional<std::filesystem::path> device_dir;
    // Keep the fresh device root (its path goes to the error stream).
    bool keep = false;
    // Print the readable summary, step by step, with the final state.
    bool summary = false;
    // Write a screenshot into out_dir at the end of each `step` and print its path.
    bool step_screenshots = false;
    // Write the final state as JSON into out_dir under this name ("" for none).
    std::string final_state_file;
    // Boot at the end when the scenario never does (for a screenshot of it).
    bool boot_if_needed = false;
    // Record a video of the run from the boot on.
    std::optional<VideoOptions> video;
    // Whether `file` may put libraries into the dynamic-library folder
    // (--allow-libraries): they are host code the simulator would run.
    Libraries libraries = Libraries::refuse;
    // An expectation that does not hold is reported and the run goes on; the run
    // still fails at its end.
    bool keep_going = false;
    // Record the run into this folder for the tool that started it (run_record.h),
    // with a picture at the end of each part when the scale is above 0.
    std::optional<std::filesystem::path> record_dir;
    double record_picture_scale = 0;
    // The device process's channel to its supervisor (runner/device_channel.h), -1
    // for none, and where it takes up the run.
    int channel = -1;
    std::optional<Resume> resume;
};

class Session {
public:
    // `file` names the scenario in messages.
    Session(std::string file, RunOptions options, std::ostream& out, std::ostream& err);
    Session(const Session&) = delete;
    Session& operator=(const Session&) = delete;

    // Makes the device root; false once reported.
    bool prepare();
    // The end of a run: the boot a screenshot needs, the last step's screenshot,
    // the final state (file and summary).
    bool finish();
    // Writes the video of the run so far, also after a line failed; false once
    // reported.
    bool end_video();

    // "FILE:LINE: message" (or "FILE: message") on the error stream; answers false.
    bool fail(const scenario::Command& command, const std::string& message);
    bool fail_plain(const std::string& message);
    // "FILE: warning: message" on the error stream; the run goes on.
    void warn(const std::string& message);
    const RunOptions& options() const { return m_options; }
    // An expectation's outcome: what was found at its path (null when the path does
    // not resolve), and the failure's message unless it held. A failure is reported
    // as fail() reports it; answers whether the run goes on.
    bool expectation(const scenario::Command& command, const json::Value* found, const std::optional<std::string>& failure);
    // A refusal ("the finger is still down") as the command's failure, after its
    // word; true when there is none.
    bool refused(const scenario::Command& command, const std::optional<std::string>& problem);

    // Before boot: the configuration and files the device boots with.
    springboard::DeviceConfig& config() { return m_config; }
    const springboard::DeviceConfig& config() const { return m_config; }
    const DeviceRoot& root() const { return *m_root; }
    Libraries libraries() const { return m_options.libraries; }
    // Boots and runs what is due at that instant (the overlay comes up); `command`
    // is the boot line, or null for the boot a screenshot needs.
    bool boot(const scenario::Command* command);
    bool booted() const { return m_booted; }
    // `reboot` on a running device: its process ends here and the supervisor boots
    // the next one from this command on (false once reported).
    bool ask_reboot(const scenario::Command& command);
    bool reboot_asked() const { return m_reboot_asked; }
    // Where the next device process takes up the run, after the command at `from`.
    Resume carry(std::size_t from) const;
    // After a crash the scenario foresaw: the home screen is gone until a reboot.
    bool crashed() const { return m_crash.has_value(); }
    // The crash's line, for messages; 0 when none.
    int crash_line() const;
    // The device root's safe-mode mark (`safe-mode on|off`).
    bool set_safe_mode(const scenario::Command& command, bool on);
    // After a command that acted: the state, to the supervisor.
    void report_state() const;
    // The main queue's clock at boot, from which the state's clock counts.
    dispatch_time_t boot_time() const { return m_facts.boot_time; }

    Person& person() { return m_person; }
    // The summary around a command that acts: its words before it runs, what
    // changed after. Nothing without --summary.
    bool summarising() const { return m_narrator.has_value(); }
    void narrate_before(std::string words);
    void narrate_after();
    // narrate_after() with other words than narrate_before() was given.
    void narrate_after(std::string words);
    // Starts a step of the story (ending the one before).
    bool begin_step(const std::string& text);

    // The live state; after a crash, the state at the crash with `crashed` and `crash`.
    json::Value state() const;
    // The host path a file name stands for under the output folder; the reason when
    // it would lead anywhere else (runner/output_paths.h).
    OutputPath output_path(const std::string& name) const;
    // To the output stream when the command names no file, else into that file.
    bool write_text(const scenario::Command& command, const std::string& text);
    // Writes a screenshot of the screen now, turned by `quarter_turns` quarter turns
    // clockwise; the reason when it cannot.
    std::optional<std::string> screenshot(const std::filesystem::path& file, double scale, int quarter_turns = 0);

private:
    bool end_step();
    bool write_final_state();
    bool start_video();
    // The current step as a video's caption ("3. Stretch Maps"); empty before any.
    std::string caption() const;
    // The record's end of the part now running (run_record.h).
    void end_part();

    std::string m_file;
    RunOptions m_options;
    std::ostream& m_out;
    std::ostream& m_err;
    std::optional<DeviceRoot> m_root;
    springboard::DeviceConfig m_config;
    state::BootFacts m_facts;
    bool m_booted = false;
    Person m_person;
    std::optional<Narrator> m_narrator;
    int m_step = 0;
    std::string m_step_text;
    bool m_step_open = false;
    std::unique_ptr<VideoCapture> m_video;
    bool m_expectation_failed = false;
    std::optional<RunRecorder> m_recorder;
    std::uint64_t m_clock_offset = 0;
    std::optional<json::Value> m_crash;
    json::Value m_crash_state;
    bool m_reboot_asked = false;
};

// The word a command's line starts with, for its messages.
std::string command_word(const scenario::Command& command);

}  // namespace sim::runner
