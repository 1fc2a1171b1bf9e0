#pragma once

// The record of a run, for a tool that runs scenarios on others' behalf (a matrix of
// systems, a suite) and reads back what happened line by line: in its folder,
//   record.jsonl     one JSON object a line, appended and closed as the run goes, so
//                    that what was done before a crash stays (the device process and,
//                    after a crash, the supervisor both append):
//                      {"expect": LINE, "held": BOOL, "found": VALUE}   the value at
//                        the path ("found" left out when the path does not resolve,
//                        with "message" the reason); "message" also when it failed
//                      {"failed": LINE, "message": TEXT}   what stopped the run (LINE 0
//                        when no line did: the end's own writing, say)
//                      {"note": TEXT}   a problem that stopped nothing (a picture)
//                      {"part": N, "state": FILE, "shot": FILE}   the end of part N
//   parts/NN.json    the state at the end of part NN, parts/NN.png its picture.
// A part is the stretch of the scenario from one `step` line to the next: part 0 is
// what comes before the first step, part k is step k. A part ends at the next step,
// at the run's end, or where a line stops the run; a part that ends before the
// device has booted has no state.
//
// Thread rule: main thread only; one recorder per run.

#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "json/json_value.h"

namespace sim::runner {

class RunRecorder {
public:
    // `picture_scale` above 0 takes a picture at the end of each part, at that scale.
    // `continuing`: a later device process of the same run appends to the record.
    RunRecorder(std::filesystem::path folder, double picture_scale, bool continuing = false);

    void expectation(int line, const json::Value* found, const std::optional<std::string>& failure);
    void failure(int line, const std::string& message);
    void note(const std::string& message);
    // The end of a part, with the state then; the picture through `shoot` (which
    // answers the reason it could not), when pictures are taken.
    template <typename Shoot>
    void part_end(int part, const json::Value& state, Shoot&& shoot) {
        std::optional<std::filesystem::path> picture;
        if (m_picture_scale > 0) {
            picture = part_file(part, ".png");
            if (auto problem = shoot(*picture, m_picture_scale)) {
                note("part " + std::to_string(part) + ": picture: " + *problem);
                picture.reset();
            }
        }
        write_part(part, state, picture);
    }

private:
    std::filesystem::path part_file(int part, const char* extension) const;
    void write_part(int part, const json::Value& state, const std::optional<std::filesystem::path>& picture);
    void append(const json::Value& record);

    std::filesystem::path m_folder;
    double m_picture_scale;
};

struct ExpectationRecord {
    bool held = false;
    std::optional<json::Value> found;
    std::string message;
};

struct PartRecord {
    std::filesystem::path state;
    std::optional<std::filesystem::path> picture;
};

struct RunRecord {
    // By the expect's line.
    std::map<int, ExpectationRecord> expectations;
    // What stopped the run: its line (0 when no line did) and message.
    std::optional<std::pair<int, std::string>> stop;
    // Problems that stopped nothing (a picture that could not be taken).
    std::vector<std::string> notes;
    std::map<int, PartRecord> parts;
};

// Reads a run's record folder; a missing or cut record reads as far as it goes.
RunRecord read_run_record(const std::filesystem::path& folder);

}  // namespace sim::runner
