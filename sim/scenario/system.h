#pragma once

// System: the OS version and idiom a scenario runs on, which is what a matrix's
// columns are, and the conditions of `only` lines, with which a scenario restricts
// the systems it is meant for.
//
// A scenario's own system is that of its `os` and `idiom` lines (the last of each
// counts), else the device's defaults (15.0, phone). A matrix runs it on other
// systems by replacing those lines.
//
// Conditions read `os OP VERSION` or `idiom OP IDIOM`, written with or without
// spaces around the operator: `os>=14`, `os < 16.2`, `idiom=pad`. OS versions
// compare major first ("14" is 14.0.0); the operators are < <= > >= == != and =
// (the same as ==); an idiom takes only == = !=. Every condition of every `only`
// line must hold.
//
// Thread rule: pure functions.

#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/os_version.h"

namespace sim::scenario {

struct Scenario;

struct System {
    device::OSVersion os{15, 0, 0};
    long idiom = 0;  // as the device's configuration: 0 phone, 1 pad
    friend bool operator==(const System&, const System&) = default;
};

// "15.0", or "15.0.1" when there is a patch.
std::string os_text(const device::OSVersion& os);
const char* idiom_name(long idiom);
// "15.0 phone", for tables and messages.
std::string system_label(const System& system);
// "15.0-phone", for folders and file names.
std::string system_slug(const System& system);

// The OS versions the stand-in simulates, oldest first, and the idioms; a matrix
// runs on all of them unless told otherwise.
std::span<const device::OSVersion> simulated_os_versions();

// The versions an `os` line (and --os) may name: the oldest system the home screen
// models up to 99.99.99; later ones than it knows behave as the latest it knows.
inline constexpr device::OSVersion oldest_os{12, 0, 0};
inline constexpr long max_os_part = 99;
bool os_in_range(const device::OSVersion& os);
std::vector<long> simulated_idioms();

// "12.5,13.7" into versions, "phone,pad" into idioms (in the order given, each once);
// nothing with the reason in `error` for a word that is neither.
std::optional<std::vector<device::OSVersion>> parse_os_list(std::string_view text, std::string* error);
std::optional<std::vector<long>> parse_idiom_list(std::string_view text, std::string* error);

struct SystemCondition {
    enum class Subject { os, idiom };
    enum class Relation { less, less_equal, equal, not_equal, greater_equal, greater };
    Subject subject = Subject::os;
    Relation relation = Relation::equal;
    device::OSVersion os{};
    long idiom = 0;
    // As written without spaces ("os>=14"), for messages.
    std::string text;
};

// The conditions of a line's text after `only`; nothing with the reason in `error`.
std::optional<std::vector<SystemCondition>> parse_conditions(std::string_view text, std::string* error);
bool holds(const SystemCondition& condition, const System& system);

// The scenario's own system.
System system_of(const Scenario& scenario);
// The scenario with its os and idiom lines set to `system` (added at its start when
// it has none), for a run on another system.
Scenario on_system(const Scenario& scenario, const System& system);
// Why the scenario is not meant for `system` ("only os>=14"), or nothing when it is.
std::optional<std::string> excluded_by(const Scenario& scenario, const System& system);

}  // namespace sim::scenario
