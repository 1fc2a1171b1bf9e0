#pragma once

// DeviceRoot: the host folder that stands for a simulated device's "/" during one
// run. A fresh root is a new temporary folder filled with a copy of the installed
// device template (the product libraries with their filter lists, the default theme
// file), so that `file` and `remove` lines change that run only; it is removed when
// the DeviceRoot goes away unless keep() was called, and also when the run is
// interrupted by a signal (runner/interrupts.h). A given root (--device DIR) is
// used and kept: filled from the template first when it is missing or empty, used
// as it is when it carries the marker that a fill leaves, and refused, before
// anything in it changes, otherwise: `remove` in a folder that merely happens to be
// named must not delete a person's files.
//
// The template's libraries are hard-linked rather than copied where the file system
// allows (nothing on the device writes code); every change of a device path
// unlinks it first, so a run never changes the template.
//
// Device paths are absolute and resolved inside the root (platform/root_directory.h):
// a link in the root, or a linked folder, never leads `file` or `remove` outside it,
// and the root itself cannot be removed.
//
// Thread rule: one thread.

#include <filesystem>
#include <optional>
#include <string>

#include "platform/root_directory.h"

namespace sim::runner {

// The file at the top of every root the simulator filled; scenarios may neither
// write nor remove it.
inline constexpr const char* device_root_marker = ".vantric-sim-device";
// Beside it after the home screen crashed with product libraries loaded: the next
// boot of the root is in safe mode (and takes the mark away). Scenarios may neither
// write nor remove it either; `safe-mode on|off` sets it.
inline constexpr const char* safe_mode_marker = ".vantric-sim-safe-mode";

// Whether `file` may put a library where the loader takes libraries from: a library
// there is host code that the simulator runs.
enum class Libraries { refuse, allow };

class DeviceRoot {
public:
    // Nothing, with the reason in *error, when the template is missing or the copy
    // fails. A kept one stays after the run and after an interrupt from the moment
    // it is whole.
    enum class Lifetime { removed, kept };
    static std::optional<DeviceRoot> make_fresh(const std::filesystem::path& template_dir, std::string* error,
                                                Lifetime lifetime = Lifetime::removed);
    static std::optional<DeviceRoot> use_existing(const std::filesystem::path& dir,
                                                  const std::filesystem::path& template_dir, std::string* error);

    DeviceRoot(DeviceRoot&& other) noexcept;
    DeviceRoot& operator=(DeviceRoot&& other) noexcept;
    DeviceRoot(const DeviceRoot&) = delete;
    ~DeviceRoot();

    const std::filesystem::path& path() const { return m_path; }
    bool temporary() const { return m_temporary; }
    // The folder stays after the run (and after an interrupt).
    void keep();

    // Copies a regular host file into the device, making the folders on the way; what
    // was at the device path (a file or a link) is replaced, never written through.
    // The reason when it cannot, or when it would put a ".dylib" into the dynamic-
    // library folder and libraries are refused.
    std::optional<std::string> add_file(const std::string& device_path, const std::filesystem::path& host_file,
                                        Libraries libraries) const;
    // Deletes a device file, link or folder; the reason when there is none, it is the
    // root itself, or it cannot.
    std::optional<std::string> remove(const std::string& device_path) const;

    // Whether the next boot is in safe mode; setting it answers the reason it could not.
    bool safe_mode_pending() const;
    std::optional<std::string> set_safe_mode(bool on) const;

    // The host path a device path names as text, for messages.
    std::filesystem::path host_path(const std::string& device_path) const;

private:
    // Removes a temporary root that is not kept.
    void release();
    DeviceRoot(std::filesystem::path path, bool temporary) : m_path(std::move(path)), m_temporary(temporary) {}
    // Opens the folder as the root every device path is resolved in.
    bool open_directory(std::string* error);
    // Whether the entry's folder is the device folder named.
    bool in_folder(const device::RootDirectory::Entry& entry, const char* device_folder) const;
    bool is_marker(const device::RootDirectory::Entry& entry) const;

    std::filesystem::path m_path;
    std::optional<device::RootDirectory> m_directory;
    bool m_temporary = false;
    bool m_keep = false;
};

// Checks that a folder looks like an installed device template: the reason when not.
std::optional<std::string> template_problem(const std::filesystem::path& template_dir);

}  // namespace sim::runner
