#pragma once

// The crash reporter of a device process: a fatal condition of the simulated home
// screen (every stop of the platform, platform::fatal, and the fatal signals SIGSEGV,
// SIGBUS, SIGILL, SIGFPE and SIGABRT, and under the sanitizer build a sanitizer's
// report) ends the process after one report on the supervisor's channel
// (runner/device_channel.h): {"crash": {...}} with
//   reason      "objc: -[SBAppLayout rolesToLayoutItemsMap]: unrecognized selector
//               sent to instance", or "SIGSEGV (Segmentation fault) at 0x10"
//   signal      the signal's name, null for a platform stop
//   library     the device path of the library of the dynamic-library folder whose
//               code was running (its innermost frame), null when none was
//   clock       seconds on the state's clock, null before boot
//   loadedLibraries   the device paths the loader loaded at boot
//   backtrace   [{function, file, line, image, library, address}], innermost
//               first, from the frame that stopped (the reporter's own left out)
// and then the exit status device_crashed_exit. The supervisor adds the scenario's
// line. The signal handlers run on a stack of their own (a stack overflow reaches
// them) and win over the sanitizer's own SEGV handler, installed before them.
//
// Thread rule: install() and the setters on the main thread, before the device
// runs; the reports on whichever thread stops.

#include <cstdint>
#include <string>
#include <vector>

namespace sim::runner::crash_reporter {

// The exit status of a device process after its crash report.
inline constexpr int device_crashed_exit = 70;

void install(int channel);

// The host folder that is the device's dynamic-library folder (its images are the
// product's libraries) and its device path.
void set_library_folder(const std::string& host_folder, const std::string& device_folder);
// The main queue's clock reading that the state's clock counts from.
void set_clock_origin(std::uint64_t origin_ns);
void set_loaded_libraries(const std::vector<std::string>& device_paths);

}  // namespace sim::runner::crash_reporter
