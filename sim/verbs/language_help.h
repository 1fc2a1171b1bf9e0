#pragma once

// The scenario language's part of `run --help` and `shot --help`, written from the
// verb table: a section for each place a verb may stand, each verb's help lines in
// the table's order.
//
// Thread rule: pure functions.

#include <string>

namespace sim::verbs {

std::string language_help();

}  // namespace sim::verbs
