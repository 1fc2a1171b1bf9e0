#pragma once

// A run that is interrupted (Ctrl-C, SIGTERM, a closed terminal or a closed pipe
// on its output) still removes its temporary device root: the handler of SIGINT,
// SIGTERM, SIGHUP and SIGPIPE ends the device process first (when the device runs
// in one), so that nothing writes into the root while it goes, removes the root
// with async-signal-safe calls only, and then dies of the same signal, so that the
// shell sees the run as interrupted. A kept root (--keep, --device) is never
// touched.
//
// Thread rule: the functions run on the main thread; the handler on whichever
// thread the signal lands on, reading only what they stored before.

#include <signal.h>
#include <sys/types.h>

#include <filesystem>

namespace sim::runner::interrupts {

// The temporary root the handler removes (installing the handler on first use);
// another call replaces it, and unguard_root() forgets it (the root was removed or
// is kept).
void guard_root(const std::filesystem::path& root);
void unguard_root();

// The device process the handler ends before it removes the root; 0 for none.
void set_device_process(pid_t pid);
// In a device process, before its work: the signals' default actions again, since
// the root is the supervisor's to remove, and no longer held (the supervisor forks
// it under Held).
void reset_in_device_process();

// While one lives, the signals the handler takes wait (on this thread), so a step
// that must not be cut in two is not.
class Held {
public:
    Held();
    ~Held();
    Held(const Held&) = delete;
    Held& operator=(const Held&) = delete;

private:
    sigset_t m_previous;
};

// Removes a folder and everything in it without following symbolic links, with
// async-signal-safe calls only (as the handler does); false when something stayed.
bool remove_tree(const char* path);

}  // namespace sim::runner::interrupts
