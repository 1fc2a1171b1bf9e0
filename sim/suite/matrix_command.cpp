/*
 * Runs one scenario on each pairing of idiom and OS version asked for and reports the outcome as a
 * table and, with a kept folder, as files. Specs and columns are built side by side, so the index
 * of a finished job finds both its spec and its column. The order of the later steps matters:
 * fill_matrix needs the results of the runs, the sheets need the filled matrix, and matrix.json
 * needs the sheets' paths.
 */
#include "suite/matrix_command.h"

#include <fstream>
#include <ostream>

#include "json/json_writer.h"
#include "suite/contact_sheets.h"
#include "suite/matrix_table.h"
#include "suite/work_folder.h"
#include "supervise/supervisor.h"
#include "verbs/scenario_parser.h"

namespace sim::suite {

namespace fs = std::filesystem;

namespace {

constexpr int s_crash_status = supervise::crashed_exit_status;

std::optional<std::string> write_text(const fs::path& path, const std::string& text) {
    std::ofstream file(path, std::ios::binary | std::ios::trunc);
    file << text;
    file.close();
    if (!file) return "cannot write " + path.string();
    return std::nullopt;
}

}  // namespace

int run_matrix(const MatrixOptions& options, std::ostream& out, std::ostream& err) {
    verbs::ParseOutcome parsed = verbs::parse_scenario_file(options.scenario_path);
    if (!parsed.scenario) {
        err << parsed.error << "\n";
        return 1;
    }
    const scenario::Scenario& scenario = *parsed.scenario;
    std::string error;
    std::optional<WorkFolder> folder = WorkFolder::make(options.out_dir, "matrix", &error);
    if (!folder) {
        err << "vantric-sim matrix: " << error << "\n";
        return 1;
    }
    const bool keep = !folder->temporary();

    Matrix matrix;
    matrix.scenario = scenario.file;
    std::vector<SystemRunSpec> specs;
    // Idioms form the outer loop so that columns of one idiom stay adjacent, which the contact
    // sheets rely on for their rows.
    for (long idiom : options.idioms)
        for (const device::OSVersion& os : options.os_versions) {
            const scenario::System system{os, idiom};
            // An excluded system gets neither a column nor a spec, so the two vectors keep equal
            // indexes.
            if (auto reason = scenario::excluded_by(scenario, system)) {
                matrix.excluded.push_back({system, *reason});
                continue;
            }
            // This reference, like spec below, points into a vector that may move at the next
            // emplace_back, so neither may outlive this round of the loop.
            MatrixColumn& column = matrix.columns.emplace_back();
            column.system = system;
            column.label = scenario::system_label(system);
            column.folder = folder->path() / scenario::system_slug(system);
            SystemRunSpec& spec = specs.emplace_back();
            spec.scenario = &scenario;
            spec.system = system;
            spec.folder = column.folder;
            spec.template_dir = options.template_dir;
            spec.keep_going = true;
            spec.picture_scale = keep ? options.scale : 0;
            spec.libraries = options.libraries;
        }
    if (matrix.columns.empty()) {
        err << scenario.file << ": not run: its only lines leave out every system asked for\n";
        return 0;
    }

    std::vector<Job> jobs;
    for (const SystemRunSpec& spec : specs) jobs.push_back(system_run_job(spec));
    run_jobs(jobs, options.jobs, [&](std::size_t index, const JobEnd& end) {
        matrix.columns[index].result = read_system_run(specs[index], end);
    });
    fill_matrix(scenario, matrix);

    int status = 0;
    // A sheet problem is printed but leaves the status alone; a matrix.json that cannot be written
    // sets it to 1.
    if (keep) {
        for (const std::string& problem : write_contact_sheets(matrix, folder->path() / "sheets", options.scale))
            err << "vantric-sim matrix: " << problem << "\n";
        if (auto problem = write_text(folder->path() / "matrix.json", json::write(matrix_json(matrix, folder->path())) + "\n")) {
            err << "vantric-sim matrix: " << *problem << "\n";
            status = 1;
        }
    }
    out << scenario.file << " on " << matrix.columns.size() << " system" << (matrix.columns.size() == 1 ? "" : "s") << "\n\n";
    out << matrix_text(matrix);
    if (keep) out << "\nwritten: " << (folder->path() / "matrix.json").string() << ", a folder per system, sheets/\n";
    out.flush();

    for (const MatrixColumn& column : matrix.columns) {
        // A crash decides the status at once, while another failure only sets 1 and the loop goes
        // on, because a later column may have crashed.
        if (column.result.outcome == Outcome::crashed) return s_crash_status;
        if (column.result.outcome != Outcome::passed) status = 1;
    }
    return status;
}

}  // namespace sim::suite
