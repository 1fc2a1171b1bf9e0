#pragma once

// What the supervisor makes of a device process that crashed: the report it writes
// as crash.json (the device's own, runner/crash_reporter.h, with the scenario's
// place added, or one made from how the process ended when it could not report)
// and the lines it prints.
//
// Thread rule: main thread only.

#include <optional>
#include <string>

#include "json/json_value.h"
#include "scenario/scenario.h"

namespace sim::supervise {

// The report of a crash at `command` (null when no line had started): `device` is
// the device's report, or nothing when the process died without one (`ending`
// tells how it ended).
json::Value crash_report(const std::optional<json::Value>& device, const std::string& ending, const std::string& file,
                         const scenario::Command* command);

// "FILE:LINE: the home screen crashed: REASON" and, indented under it, the last
// frames of the product's libraries (or the innermost frames when none ran).
std::string crash_message(const json::Value& report);
// Its first line alone.
std::string crash_headline(const json::Value& report);

// Whether libraries of the dynamic-library folder were loaded when it crashed, or
// one was being loaded.
bool libraries_were_loaded(const json::Value& report);

// Whether the scenario foresaw a crash before `next`: an expect of `crashed` or
// of `crash` and what lies under it.
bool foresees_crash(const scenario::Command& next);

}  // namespace sim::supervise
