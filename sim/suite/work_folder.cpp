/*
 * Makes or adopts the folder and ties a temporary one's removal to the object that owns it. The
 * m_temporary flag alone decides whether the destructor deletes anything, so a folder the caller
 * gave is kept.
 */
#include "suite/work_folder.h"

#include <stdlib.h>

#include <cerrno>
#include <cstring>

#include "runner/interrupts.h"

namespace sim::suite {

namespace fs = std::filesystem;

std::optional<WorkFolder> WorkFolder::make(const std::optional<fs::path>& given, const char* purpose, std::string* error) {
    std::error_code ec;
    if (given) {
        fs::create_directories(*given, ec);
        // The check on the folder itself decides, so one that already exists is accepted.
        if (!fs::is_directory(*given, ec)) {
            *error = "cannot make the folder " + given->string();
            return std::nullopt;
        }
        return WorkFolder(*given, false);
    }
    fs::path base = fs::temp_directory_path(ec);
    if (ec) base = "/tmp";
    std::string pattern = (base / (std::string("vantric-sim-") + purpose + "-XXXXXX")).string();
    // mkdtemp replaces the X's in place, so from here `pattern` is the real path.
    if (!::mkdtemp(pattern.data())) {
        *error = "cannot make a temporary folder in " + base.string() + ": " + std::strerror(errno);
        return std::nullopt;
    }
    // An interrupted matrix or suite removes it too (runner/interrupts.h).
    runner::interrupts::guard_root(pattern);
    return WorkFolder(pattern, true);
}

WorkFolder::WorkFolder(WorkFolder&& other) noexcept : m_path(std::move(other.m_path)), m_temporary(other.m_temporary) {
    // Ownership moves with the flag; otherwise the moved-from object would delete the folder still
    // in use.
    other.m_temporary = false;
}

WorkFolder::~WorkFolder() {
    if (!m_temporary) return;
    runner::interrupts::unguard_root();
    std::error_code ec;
    fs::remove_all(m_path, ec);
}

}  // namespace sim::suite
