#pragma once

// The frames of the calling thread's stack, symbolised: each return address with
// its function (demangled), source file and line from the images' DWARF (libdw's
// dwfl over this process's own maps; in code inlined into the function, the line
// of the function that calls it) and the image it lies in (dladdr). Used by the
// crash reporter, which calls it from a dying process: it allocates, so a crash in
// the allocator may not get this far (the supervisor then reports the signal alone).
//
// Thread rule: any thread; one caller at a time.

#include <cstdint>
#include <string>
#include <vector>

namespace sim::runner::backtrace {

struct Frame {
    std::uintptr_t address = 0;
    // Empty when unknown.
    std::string function;
    std::string file;
    int line = 0;
    // The host path of the image (executable or shared library) holding the address.
    std::string image;
};

// Up to `limit` frames of the calling thread, innermost first, this function's own
// frame left out.
std::vector<Frame> capture(int limit = 64);

// "function at file:line" (or what of it is known, else the address).
std::string describe(const Frame& frame);

}  // namespace sim::runner::backtrace
