/*
 * Keeps the record of a run as an append-only file of JSON lines, with one state file per part
 * beside it, and reads that folder back. The writing methods each build one object and hand it to
 * append, which opens and closes the file itself, so the recorder holds no open handle between
 * calls. read_run_record tells the lines apart by the key they carry, so a key renamed in a writer
 * must be renamed there too.
 */
#include "runner/run_record.h"

#include <cstdio>
#include <fstream>

#include "json/json_writer.h"

namespace sim::runner {

namespace fs = std::filesystem;

namespace {

constexpr const char* s_record_name = "record.jsonl";
constexpr const char* s_parts_folder = "parts";

}  // namespace

// A folder used before starts empty: an old record would read as this run's.
RunRecorder::RunRecorder(fs::path folder, double picture_scale, bool continuing)
    : m_folder(std::move(folder)), m_picture_scale(picture_scale) {
    // A continuing process must leave before the removals below, or it would wipe what the earlier
    // process recorded.
    if (continuing) return;
    std::error_code ec;
    fs::remove(m_folder / s_record_name, ec);
    fs::remove_all(m_folder / s_parts_folder, ec);
    // Errors go to ec and are dropped, so a folder that cannot be made does not throw here.
    fs::create_directories(m_folder / s_parts_folder, ec);
}

// A null found leaves the key out altogether, which the reader keeps apart from a found JSON null.
void RunRecorder::expectation(int line, const json::Value* found, const std::optional<std::string>& failure) {
    json::Value record = json::Value::object();
    record["expect"] = line;
    record["held"] = !failure;
    if (found) record["found"] = *found;
    if (failure) record["message"] = *failure;
    append(record);
}

void RunRecorder::note(const std::string& message) {
    json::Value record = json::Value::object();
    record["note"] = message;
    append(record);
}

void RunRecorder::failure(int line, const std::string& message) {
    json::Value record = json::Value::object();
    record["failed"] = line;
    record["message"] = message;
    append(record);
}

// Part 7 with ".json" gives parts/07.json; 100 and above simply take three digits.
fs::path RunRecorder::part_file(int part, const char* extension) const {
    char name[32];
    std::snprintf(name, sizeof name, "%02d%s", part, extension);
    return m_folder / s_parts_folder / name;
}

void RunRecorder::write_part(int part, const json::Value& state, const std::optional<fs::path>& picture) {
    fs::path path = part_file(part, ".json");
    {
        // The inner block closes the state file before its line is appended, so a crash in between
        // leaves a file without a line and not a line naming a half-written file.
        std::ofstream file(path, std::ios::binary | std::ios::trunc);
        file << json::write(state) << "\n";
    }
    json::Value record = json::Value::object();
    record["part"] = part;
    // Paths are stored relative to the folder, so the record still reads after the folder is
    // moved.
    record["state"] = path.lexically_relative(m_folder).string();
    if (picture) record["shot"] = picture->lexically_relative(m_folder).string();
    append(record);
}

// Opened and closed for each record: the device process and the supervisor after a
// crash both append, and nothing waits in a buffer when a process dies.
void RunRecorder::append(const json::Value& record) {
    // Indent -1 keeps the object on one line, and invalid UTF-8 is replaced instead of throwing.
    std::string line = record.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace) + "\n";
    if (std::FILE* file = std::fopen((m_folder / s_record_name).c_str(), "ab")) {
        std::fwrite(line.data(), 1, line.size(), file);
        std::fclose(file);
    }
}

RunRecord read_run_record(const fs::path& folder) {
    RunRecord run;
    std::ifstream in(folder / s_record_name, std::ios::binary);
    std::string line;
    while (std::getline(in, line)) {
        // With exceptions off, a broken line gives a discarded value, which is not an object and
        // is skipped.
        json::Value record = json::Value::parse(line, nullptr, false);
        if (!record.is_object()) continue;  // the last line, cut by a dying process
        std::string message = record.value("message", std::string());
        if (record.contains("expect") && record["expect"].is_number_integer()) {
            // A line number or part recorded twice shares one entry, and the later record
            // overwrites the fields it carries.
            ExpectationRecord& expectation = run.expectations[record["expect"].get<int>()];
            expectation.held = record.value("held", false);
            if (record.contains("found")) expectation.found = record["found"];
            expectation.message = message;
        } else if (record.contains("failed") && record["failed"].is_number_integer()) {
            // The first failure is the one that stopped the run; later ones do not replace it.
            if (!run.stop) run.stop = std::pair{record["failed"].get<int>(), message};
        } else if (record.contains("note")) {
            run.notes.push_back(record.value("note", std::string()));
        } else if (record.contains("part") && record["part"].is_number_integer()) {
            PartRecord& part = run.parts[record["part"].get<int>()];
            part.state = folder / record.value("state", std::string());
            if (record.contains("shot") && record["shot"].is_string()) part.picture = folder / record["shot"].get<std::string>();
        }
    }
    return run;
}

}  // namespace sim::runner
