/*
 * Walks the calling thread's stack and turns raw return addresses into names and source lines.
 * capture collects the addresses, opens one Session on the process's memory maps and passes each
 * address through symbolise, which asks the dynamic linker first and the debug information second.
 * call_site is tried before the plain line lookup, so that the line belongs to the function named
 * in the same frame. describe only formats a finished frame.
 */
#include "runner/backtrace.h"

#include <cxxabi.h>
#include <dlfcn.h>
#include <dwarf.h>
#include <elfutils/libdw.h>
#include <elfutils/libdwfl.h>
#include <execinfo.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <memory>

namespace sim::runner::backtrace {
namespace {

// A name that does not demangle, such as main, comes back unchanged, and null gives an empty
// string. __cxa_demangle allocates its result with malloc, hence the free deleter.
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
    // If libdwfl cannot start or cannot read the maps, dwfl stays null and symbolise fills in only
    // what dladdr knows.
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
    // A copy would end the same Dwfl twice, and libdwfl keeps the pointer to this object's
    // callbacks, so a session stays where it was built.
    Session(const Session&) = delete;
    Session& operator=(const Session&) = delete;
    ~Session() {
        if (dwfl) dwfl_end(dwfl);
    }
};

// Where the frame's own function runs code inlined into it at `lookup`: the call
// site of the outermost inlined scope, which is a line of that function.
bool call_site(Dwfl_Module* module, std::uintptr_t lookup, Frame& frame) {
    Dwarf_Addr bias = 0;
    Dwarf_Die* cu = dwfl_module_addrdie(module, lookup, &bias);
    if (!cu) return false;
    // The innermost scope at the address, then the scopes that hold it in the tree
    // of concrete instances (an inlined scope's own lexical scopes lead elsewhere).
    Dwarf_Die* scopes = nullptr;
    // The debug information uses the file's own addresses, so the load bias comes off first.
    const int count = dwarf_getscopes(cu, lookup - bias, &scopes);
    if (count <= 0) return false;
    std::unique_ptr<Dwarf_Die, decltype(&std::free)> owned(scopes, &std::free);
    if (dwarf_tag(&scopes[0]) != DW_TAG_inlined_subroutine &&
        (count < 2 || dwarf_tag(&scopes[1]) != DW_TAG_inlined_subroutine))
        return false;
    Dwarf_Die* holders = nullptr;
    const int depth = dwarf_getscopes_die(&scopes[0], &holders);
    if (depth <= 0) return false;
    std::unique_ptr<Dwarf_Die, decltype(&std::free)> owned_holders(holders, &std::free);
    // The walk goes outward and each inlined scope replaces the one before, up to the function
    // itself. With B inlined into A and A into F, the holders run B, A, F: A is kept, and its call
    // line lies in F.
    Dwarf_Die* outermost = nullptr;
    for (int i = 0; i < depth && dwarf_tag(&holders[i]) != DW_TAG_subprogram; ++i)
        if (dwarf_tag(&holders[i]) == DW_TAG_inlined_subroutine) outermost = &holders[i];
    if (!outermost) return false;
    Dwarf_Attribute attribute;
    Dwarf_Word file_index = 0, line = 0;
    if (dwarf_formudata(dwarf_attr(outermost, DW_AT_call_file, &attribute), &file_index) != 0 ||
        dwarf_formudata(dwarf_attr(outermost, DW_AT_call_line, &attribute), &line) != 0)
        return false;
    Dwarf_Files* files = nullptr;
    std::size_t file_count = 0;
    if (dwarf_getsrcfiles(cu, &files, &file_count) != 0 || file_index >= file_count) return false;
    const char* name = dwarf_filesrc(files, file_index, nullptr, nullptr);
    if (!name) return false;
    // The frame is written only after the last check, so a false return leaves it untouched for
    // the caller's plain line lookup.
    frame.file = name;
    frame.line = static_cast<int>(line);
    return true;
}

void symbolise(Session& session, Frame& frame, std::uintptr_t lookup) {
    if (Dl_info info{}; ::dladdr(reinterpret_cast<void*>(lookup), &info) && info.dli_fname) {
        frame.image = info.dli_fname;
        if (info.dli_sname) frame.function = demangled(info.dli_sname);
    }
    if (!session.dwfl) return;
    Dwfl_Module* module = dwfl_addrmodule(session.dwfl, lookup);
    if (!module) return;
    // The symbol table can also name functions that are not exported, which dladdr cannot see, so
    // this answer replaces the earlier one.
    if (const char* name = dwfl_module_addrname(module, lookup)) frame.function = demangled(name);
    if (call_site(module, lookup, frame)) return;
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
    // The extra slot holds capture's own frame, which the loop skips by starting at 1: a limit of
    // 64 asks for 65 addresses.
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
