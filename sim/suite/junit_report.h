#pragma once

// A JUnit XML report, the format CI systems read: <testsuites> holding a
// <testsuite> per group, each with a <testcase> per run (name, classname, file,
// time in seconds), which holds <failure message=... type=...> with the details
// for a failed or crashed run, <skipped message=...> for one not run, and the
// run's <system-out> and <system-err>. Counts (tests, failures, errors, skipped)
// and times are on every suite and on the whole; errors is always 0, since a crash
// is a failure of the scenario (type "crash").
//
// Text that is not well-formed UTF-8, or holds characters XML 1.0 cannot carry
// (control characters other than tab and line ends), is written with U+FFFD in
// their place, so that any output of a run makes a report a parser accepts.
//
// Thread rule: pure functions, apart from writing the file.

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "suite/system_run.h"

namespace sim::suite {

struct JunitCase {
    std::string name;
    std::string classname;
    std::string file;
    double seconds = 0;
    Outcome outcome = Outcome::passed;
    // failed and crashed: the one-line message; skipped: the reason.
    std::string message;
    // failed and crashed: the report (the error stream, the crash report).
    std::string details;
    std::string output, errors;
};

struct JunitSuite {
    std::string name;
    std::vector<JunitCase> cases;
};

std::string junit_xml(const std::vector<JunitSuite>& suites, const std::string& name);
// Nothing on success, else the reason.
std::optional<std::string> write_junit(const std::vector<JunitSuite>& suites, const std::string& name,
                                       const std::filesystem::path& path);

// The text with every ill-formed UTF-8 sequence and every character XML 1.0 does
// not allow replaced by U+FFFD.
std::string xml_safe_text(std::string_view text);

}  // namespace sim::suite
