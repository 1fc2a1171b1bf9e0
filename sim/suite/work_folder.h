#pragma once

// The folder a matrix or a suite keeps its runs in: the one given with --out (made
// when missing, kept), or a fresh temporary one, removed with the WorkFolder or
// when the run is interrupted (runner/interrupts.h; one such folder at a time).
//
// Thread rule: one owner.

#include <filesystem>
#include <optional>
#include <string>

namespace sim::suite {

class WorkFolder {
public:
    // Nothing with the reason in `error` when the folder cannot be made.
    static std::optional<WorkFolder> make(const std::optional<std::filesystem::path>& given, const char* purpose,
                                          std::string* error);
    WorkFolder(WorkFolder&& other) noexcept;
    WorkFolder& operator=(WorkFolder&&) = delete;
    WorkFolder(const WorkFolder&) = delete;
    ~WorkFolder();

    const std::filesystem::path& path() const { return m_path; }
    bool temporary() const { return m_temporary; }

private:
    WorkFolder(std::filesystem::path path, bool temporary) : m_path(std::move(path)), m_temporary(temporary) {}

    std::filesystem::path m_path;
    bool m_temporary = false;
};

}  // namespace sim::suite
