/*
 * Turns a fatal stop of the process into one JSON crash message on the device channel, then ends
 * the process with device_crashed_exit. A platform::fatal call, a listed signal and, in sanitizer
 * builds, the sanitizer's death callback all lead to report_and_exit, which combines the stack's
 * frames with the globals kept here. install and the setters fill those globals beforehand, so the
 * dying process only has to read them.
 */
#include "runner/crash_reporter.h"

#include <signal.h>
#include <ucontext.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <cstring>
#include <filesystem>

#include "dispatch/dispatch_control.h"
#include "json/json_value.h"
#include "platform/fatal.h"
#include "runner/backtrace.h"
#include "runner/device_channel.h"

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/asan_interface.h>
#include <sanitizer/common_interface_defs.h>
#endif

namespace sim::runner::crash_reporter {
namespace {

constexpr int s_signals[] = {SIGSEGV, SIGBUS, SIGILL, SIGFPE, SIGABRT};
// Room for symbolising on a stack of its own, sanitizer build included.
constexpr std::size_t s_stack_size = 1 << 20;
// A report that hangs (a lock held by the frame that stopped) ends by this alarm.
constexpr unsigned s_report_seconds = 30;

int g_channel = -1;
std::string g_host_folder;
std::string g_device_folder;
std::vector<std::string> g_loaded;
std::atomic<std::uint64_t> g_origin{0};
std::atomic<bool> g_clock_set{false};
std::atomic_flag g_reporting = ATOMIC_FLAG_INIT;
// Static, so that it needs no allocation; a thread that has overflowed its own stack has no room
// left there for the handler.
alignas(16) char g_stack[s_stack_size];

// The device path of a library of the dynamic-library folder, or "".
std::string library_of(const std::string& image) {
    if (image.empty() || g_host_folder.empty()) return {};
    std::error_code ec;
    // Both sides of the comparison are canonical, so a symbolic link in the image's path does not
    // hide a match. Only files directly in the folder count: with host folder /h/lib and device
    // folder /d, /h/lib/a.so becomes /d/a.so, while /h/lib/x/a.so gives an empty string.
    const std::filesystem::path path = std::filesystem::weakly_canonical(image, ec);
    if (ec || path.parent_path() != g_host_folder) return {};
    return g_device_folder + "/" + path.filename().string();
}

json::Value frame_value(const backtrace::Frame& frame) {
    json::Value out = json::Value::object();
    out["function"] = frame.function.empty() ? json::Value() : json::Value(frame.function);
    out["file"] = frame.file.empty() ? json::Value() : json::Value(frame.file);
    // The line depends on the file: without a file the frame's 0 is no real line, so it is
    // reported as null.
    out["line"] = frame.file.empty() ? json::Value() : json::Value(frame.line);
    out["image"] = std::filesystem::path(frame.image).filename().string();
    const std::string library = library_of(frame.image);
    out["library"] = library.empty() ? json::Value() : json::Value(library);
    char address[32];
    std::snprintf(address, sizeof address, "0x%zx", static_cast<std::size_t>(frame.address));
    out["address"] = address;
    return out;
}

// The frames from the one that stopped on: those of the reporter and of the stop
// itself (platform::fatal, the signal's delivery) are left out.
std::vector<backtrace::Frame> stopped_frames(std::uintptr_t fault_pc) {
    std::vector<backtrace::Frame> frames = backtrace::capture();
    // Stays 0 when neither mark is found, so an unrecognised stack is reported whole, the
    // reporter's own frames included.
    std::size_t from = 0;
    for (std::size_t i = 0; i < frames.size(); ++i) {
        // The interrupted frame appears in the backtrace with the very address the signal context
        // holds. It is the one that stopped and is kept, whereas the platform::fatal frame is
        // dropped with those before it: found at index 3, it removes 0 to 3.
        const bool is_fault = fault_pc && frames[i].address == fault_pc;
        const bool is_stop = frames[i].function.starts_with("platform::fatal(");
        if (is_fault) {
            from = i;
            break;
        }
        if (is_stop) {
            from = i + 1;
            break;
        }
    }
    frames.erase(frames.begin(), frames.begin() + static_cast<std::ptrdiff_t>(from));
    return frames;
}

[[noreturn]] void report_and_exit(const std::string& reason, const char* signal_name, std::uintptr_t fault_pc) {
    // The flag is never cleared, since the first caller to set it does not return.
    if (g_reporting.test_and_set()) {
        // A second stop while reporting (another thread, or the report itself).
        ::_exit(device_crashed_exit);
    }
    ::alarm(s_report_seconds);
    json::Value report = json::Value::object();
    report["reason"] = reason;
    report["signal"] = signal_name ? json::Value(signal_name) : json::Value();
    json::Value frames = json::Value::array();
    json::Value library;
    for (const backtrace::Frame& frame : stopped_frames(fault_pc)) {
        json::Value value = frame_value(frame);
        // Frames run innermost first, so the library reported is the one nearest to the stop.
        if (library.is_null() && !value["library"].is_null()) library = value["library"];
        frames.push_back(std::move(value));
    }
    report["library"] = library;
    // Seconds since the origin, null until one is set: an origin of 2000000000 and a clock at
    // 5500000000 give 3.5.
    report["clock"] = g_clock_set ? json::Value(static_cast<double>(dispatch_control::now() - g_origin) / 1e9) : json::Value();
    report["backtrace"] = std::move(frames);
    report["loadedLibraries"] = g_loaded;
    device_channel::send(g_channel, json::Value{{"crash", report}});
    // _exit does not flush stdio buffers, so pending output would be lost without these calls.
    std::fflush(stdout);
    std::fflush(stderr);
    ::_exit(device_crashed_exit);
}

void on_fatal(std::string_view layer, std::string_view message) {
    // With no signal there is no fault address, so stopped_frames finds the stop by the function's
    // name.
    report_and_exit(std::string(layer) + ": " + std::string(message), nullptr, 0);
}

std::string signal_reason(int signo, const siginfo_t* info) {
    const char* name = sigabbrev_np(signo);
    const char* description = sigdescr_np(signo);
    std::string reason = std::string("SIG") + (name ? name : "?") + " (" + (description ? description : "") + ")";
    // An abort has no faulting address, and si_addr shares its storage with other fields of
    // siginfo_t, so it is left out for SIGABRT.
    if (signo != SIGABRT && info) {
        char address[32];
        std::snprintf(address, sizeof address, " at %p", info->si_addr);
        reason += address;
    }
    return reason;
}

void on_signal(int signo, siginfo_t* info, void* context) {
    std::uintptr_t pc = 0;
#if defined(__x86_64__)
    if (context) pc = static_cast<std::uintptr_t>(static_cast<ucontext_t*>(context)->uc_mcontext.gregs[REG_RIP]);
#elif defined(__aarch64__)
    if (context) pc = static_cast<std::uintptr_t>(static_cast<ucontext_t*>(context)->uc_mcontext.pc);
#endif
    const char* name = sigabbrev_np(signo);
    static char signal_name[16];
    std::snprintf(signal_name, sizeof signal_name, "SIG%s", name ? name : "?");
    report_and_exit(signal_reason(signo, info), signal_name, pc);
}

#if defined(__SANITIZE_ADDRESS__)
void on_sanitizer_death() {
    std::string reason = "a sanitizer stopped the home screen (its report is on the error output)";
    if (__asan_report_present()) reason = std::string("AddressSanitizer: ") + __asan_get_report_description();
    report_and_exit(reason, nullptr, 0);
}
#endif

}  // namespace

void install(int channel) {
    g_channel = channel;
    platform::set_fatal_hook(on_fatal);
    stack_t stack{};
    stack.ss_sp = g_stack;
    stack.ss_size = sizeof g_stack;
    ::sigaltstack(&stack, nullptr);
    struct sigaction action {};
    action.sa_sigaction = on_signal;
    // SA_ONSTACK selects the alternate stack, and SA_RESETHAND restores the default action on
    // entry, so the same signal does not enter the handler twice.
    action.sa_flags = SA_SIGINFO | SA_ONSTACK | SA_RESETHAND;
    sigemptyset(&action.sa_mask);
    // All the listed signals are blocked while one is handled; a fault raised by the report itself
    // then makes the kernel end the process.
    for (int signo : s_signals) sigaddset(&action.sa_mask, signo);
    for (int signo : s_signals) ::sigaction(signo, &action, nullptr);
#if defined(__SANITIZE_ADDRESS__)
    __sanitizer_set_death_callback(on_sanitizer_death);
#endif
}

void set_library_folder(const std::string& host_folder, const std::string& device_folder) {
    std::error_code ec;
    // Stored in canonical form because library_of compares it with a canonical parent path. On an
    // error it becomes empty, and library_of then matches nothing.
    g_host_folder = std::filesystem::weakly_canonical(host_folder, ec).string();
    g_device_folder = device_folder;
}

void set_loaded_libraries(const std::vector<std::string>& device_paths) { g_loaded = device_paths; }

void set_clock_origin(std::uint64_t origin_ns) {
    // The origin is stored before the flag, so a report on another thread that sees the flag also
    // sees the origin.
    g_origin = origin_ns;
    g_clock_set = true;
}

}  // namespace sim::runner::crash_reporter
