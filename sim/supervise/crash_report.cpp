/*
 * Builds the crash report from what the device sent, or from how its process ended, and turns a
 * report into the printed lines. crash_report fills in each key it knows, with null or an empty
 * array where there is nothing to tell, and the functions that read a report rely on that shape
 * while still checking the types.
 */
#include "supervise/crash_report.h"

#include <filesystem>

namespace sim::supervise {
namespace {

constexpr std::size_t s_product_frames = 6;
constexpr std::size_t s_other_frames = 4;

// A missing key and a value that is not a string both read as empty text, so a partial device
// report cannot stop the reporting.
std::string text_of(const json::Value& value, const char* key) {
    return value.contains(key) && value[key].is_string() ? value[key].get<std::string>() : std::string();
}

std::string frame_line(const json::Value& frame) {
    std::string function = text_of(frame, "function");
    // A frame without a function name shows its address instead. A full line reads "  in
    // Foo.dylib: draw at view.mm:42", with the file's folders dropped.
    if (function.empty()) function = text_of(frame, "address");
    std::string line = "  in " + text_of(frame, "image") + ": " + function;
    if (const std::string file = text_of(frame, "file"); !file.empty())
        line += " at " + std::filesystem::path(file).filename().string() + ":" +
                std::to_string(frame.value("line", 0));
    return line + "\n";
}

}  // namespace

json::Value crash_report(const std::optional<json::Value>& device, const std::string& ending, const std::string& file,
                         const scenario::Command* command) {
    json::Value report = json::Value::object();
    report["reason"] = device ? text_of(*device, "reason") : "the home screen " + ending;
    report["file"] = file;
    // Null means that no command could be tied to the crash; crash_headline then leaves the line
    // number out.
    report["line"] = command ? json::Value(command->line) : json::Value();
    report["source"] = command ? json::Value(command->source) : json::Value();
    for (const char* key : {"library", "signal", "clock"})
        report[key] = device && device->contains(key) ? (*device)[key] : json::Value();
    report["backtrace"] = device && device->contains("backtrace") ? (*device)["backtrace"] : json::Value::array();
    report["loadedLibraries"] =
        device && device->contains("loadedLibraries") ? (*device)["loadedLibraries"] : json::Value::array();
    return report;
}

bool libraries_were_loaded(const json::Value& report) {
    if (report.contains("library") && report["library"].is_string()) return true;  // one crashed while loading
    return report.contains("loadedLibraries") && report["loadedLibraries"].is_array() && !report["loadedLibraries"].empty();
}

std::string crash_headline(const json::Value& report) {
    std::string where = text_of(report, "file");
    if (report.contains("line") && report["line"].is_number_integer()) where += ":" + std::to_string(report["line"].get<int>());
    return where + ": the home screen crashed: " + text_of(report, "reason");
}

std::string crash_message(const json::Value& report) {
    std::string text = crash_headline(report) + "\n";
    const json::Value& frames = report["backtrace"];
    if (!frames.is_array()) return text;
    std::size_t shown = 0;
    // Frames with a `library` string are picked wherever they lie in the backtrace, up to six, so
    // system frames between them do not use up the limit.
    for (const json::Value& frame : frames)
        if (frame.is_object() && frame.contains("library") && frame["library"].is_string() && shown < s_product_frames) {
            text += frame_line(frame);
            ++shown;
        }
    // Only when no such frame was found do the first four frames of any kind follow, under a line
    // that says so.
    if (shown || frames.empty()) return text;
    text += "  (no library of the dynamic-library folder was running; the innermost frames:)\n";
    for (std::size_t i = 0; i < frames.size() && i < s_other_frames; ++i) text += frame_line(frames[i]);
    return text;
}

bool foresees_crash(const scenario::Command& next) {
    if (next.verb != scenario::Verb::expect) return false;
    const std::string& path = next.name;
    // The dot matters: "crash.signal" counts as foreseeing a crash, while "crashes" does not.
    return path == "crashed" || path == "crash" || path.starts_with("crash.");
}

}  // namespace sim::supervise
