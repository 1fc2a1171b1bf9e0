#include "runner/backtrace.h"

#include <cxxabi.h>
#include <dlfcn.h>
#include <elfutils/libdwfl.h>
#include <execinfo.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <memory>

namespace sim::runner::backtrace {
namespace {

std::string demangled(const char* name) {
    if (!name) return {};
    int status = 0;
    std::unique_ptr<char, decltype(&std::free)> text(abi::__cxa_demangle(name, nullptr, nullptr, &status), &std::free);
    return status == 0 && text ? std::string(text.get()) : std::string(name);
}

// This process's images, as its maps list them.
struct Session {
    Dwfl* dwfl = nullptr;
    Dwfl_Callbacks callbacks{};
    char* debuginfo_path = nullptr;
    Session() {
        callbacks.find_elf = dwfl_linux_proc_find_elf;
        callbacks.find_debuginfo = dwfl_standard_find_debuginfo;
        callbacks.debuginfo_path = &debuginfo_path;
        dwfl = dwfl_begin(&callbacks);
        if (!dwfl) return;
        dwfl_report_begin(dwfl);
        if (dwfl_linux_proc_report(dwfl, ::getpid()) != 0 || dwfl_report_end(dwfl, nullptr, nullptr) != 0) {
            dwfl_end(dwfl);
            dwfl = nullptr;
        }
    }
    Session(const Session&) = delete;
    Session& operator=(const Session&) = delete;
    ~Session() {
        if (dwfl) dwfl_end(dwfl);
    }
};

void symbolise(Session& session, Frame& frame, std::uintptr_t lookup) {
    if (Dl_info info{}; ::dladdr(reinterpret_cast<void*>(lookup), &info) && info.dli_fname) {
        frame.image = info.dli_fname;
        if (info.dli_sname) frame.function = demangled(info.dli_sname);
    }
    if (!session.dwfl) return;
    Dwfl_Module* module = dwfl_addrmodule(session.dwfl, lookup);
    if (!module) return;
    if (const char* name = dwfl_module_addrname(module, lookup)) frame.function = demangled(name);
    if (Dwfl_Line* line = dwfl_module_getsrc(module, lookup)) {
        int number = 0;
        if (const char* file = dwfl_lineinfo(line, nullptr, &number, nullptr, nullptr, nullptr)) {
            frame.file = file;
            frame.line = number;
        }
    }
}

}  // namespace

std::vector<Frame> capture(int limit) {
    std::vector<void*> addresses(static_cast<std::size_t>(limit) + 1);
    const int count = ::backtrace(addresses.data(), limit + 1);
    Session session;
    std::vector<Frame> frames;
    for (int i = 1; i < count; ++i) {
        Frame frame;
        frame.address = reinterpret_cast<std::uintptr_t>(addresses[i]);
        // A return address points after its call, which may be another line's.
        symbolise(session, frame, frame.address - 1);
        frames.push_back(std::move(frame));
    }
    return frames;
}

std::string describe(const Frame& frame) {
    std::string text = frame.function;
    if (text.empty()) {
        char address[32];
        std::snprintf(address, sizeof address, "0x%zx", static_cast<std::size_t>(frame.address));
        text = address;
    }
    if (!frame.file.empty()) text += " at " + frame.file + ":" + std::to_string(frame.line);
    return text;
}

}  // namespace sim::runner::backtrace
