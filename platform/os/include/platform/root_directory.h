#pragma once

// RootDirectory: a host directory that stands for a device's "/", held open, with
// every device path resolved inside it by the kernel (openat2 with RESOLVE_IN_ROOT),
// so that nothing reaches outside: ".." stops at the root, and a symbolic link is
// read as the device would read it (an absolute target starts at the device's "/",
// a relative one at the link's own folder), whether it is the file named or a folder
// on the way. Links through /proc ("magic links") are refused.
//
// Device paths are absolute. They are first normalised as text ("." and empty
// components dropped, ".." taking back the component before it); one that climbs
// above "/" that way is refused. Errors are errno values (ENOENT, ENOTDIR, ELOOP,
// EACCES...): EINVAL for a path that is not a device path, EBUSY for a change of the
// root itself, which has no name to change it by.
//
// Thread rule: any thread; a RootDirectory does not change once open.

#include <sys/types.h>

#include <optional>
#include <string>
#include <string_view>

#include "platform/descriptor.h"
#include "platform/export.h"

namespace device {

// The device path relative to the root, normalised as above ("" for the root
// itself); nothing when it is not absolute, holds a NUL or climbs above "/".
PLATFORM_API std::optional<std::string> relative_device_path(std::string_view device_path);

class PLATFORM_API RootDirectory {
public:
    // Whether missing folders on the way to an entry are made.
    enum class Folders { existing, make };

    // The host directory opened as a root; nothing (and *error) when it is not one.
    static std::optional<RootDirectory> open(const std::string& host_directory, int* error = nullptr);

    // The host directory as given, without trailing slashes.
    const std::string& host_path() const { return m_host_path; }

    // Opens a device path; `flags` as open(2), with O_CLOEXEC added (and O_NOCTTY
    // unless O_PATH). A link as the last component is followed inside the root, also
    // when O_CREAT makes the file it names. An invalid descriptor and *error when not.
    Descriptor open_path(std::string_view device_path, int flags, int* error = nullptr, mode_t mode = 0) const;

    // The folder that holds a device path's last component, resolved inside the
    // root, and that component's name, which is not followed: the *at calls on the
    // pair change the entry itself (a link, not what it names). EBUSY for the root.
    struct Entry {
        Descriptor folder;
        std::string name;
    };
    std::optional<Entry> entry(std::string_view device_path, Folders folders, int* error = nullptr) const;

    // Deletes a device file or link (never what a link names), or a folder with
    // everything in it; 0, or the errno value (ENOENT when there is nothing, EBUSY
    // for the root itself).
    int remove(std::string_view device_path) const;

    // The host path of a descriptor opened inside this root, for host calls that
    // take a path (the host's dlopen): the kernel's own name for the open file,
    // checked to lie inside the root; nothing when it does not.
    std::optional<std::string> host_path_of(const Descriptor& file) const;

private:
    RootDirectory(Descriptor folder, std::string host_path, std::string canonical)
        : m_folder(std::move(folder)), m_host_path(std::move(host_path)), m_canonical(std::move(canonical)) {}

    Descriptor m_folder;
    std::string m_host_path;
    // The kernel's name for the root, what host_path_of answers start with.
    std::string m_canonical;
};

}  // namespace device
