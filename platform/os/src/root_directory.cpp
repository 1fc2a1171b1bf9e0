/*
 * Opens, finds and deletes files below a root folder held as a descriptor, so that links met on
 * the way resolve inside it. open_path and entry first reduce the device path to a clean relative
 * one, then resolve it with openat2 from that descriptor. Work on a name itself, such as remove,
 * takes the parent folder from entry and uses the *at calls there. Opening and finding report an
 * errno value through an optional pointer; remove returns it, with 0 for success.
 */
#include "platform/root_directory.h"

#include <dirent.h>
#include <fcntl.h>
#include <linux/openat2.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdint>
#include <cstdio>
#include <vector>

namespace device {

namespace {

void set_error(int* error, int value) {
    if (error) *error = value;
}

// The kernel answers EAGAIN when a rename elsewhere raced the lookup; a few
// retries settle it.
constexpr int lookup_retries = 8;

// Resolves `relative` ("" for the root itself) under the root descriptor.
Descriptor open_in_root(int root, const std::string& relative, int flags, mode_t mode, int* error) {
    open_how how{};
    // Unlike openat, openat2 fails with EINVAL on flags that O_PATH would make meaningless, so
    // O_NOCTTY is left out beside it.
    how.flags = std::uint64_t(flags | O_CLOEXEC | ((flags & O_PATH) ? 0 : O_NOCTTY));
    how.mode = (flags & (O_CREAT | O_TMPFILE)) ? mode : 0;
    // The descriptor acts as "/" for the whole lookup: a link to "/etc/x" leads to etc/x under the
    // root, and ".." cannot climb above it.
    how.resolve = RESOLVE_IN_ROOT | RESOLVE_NO_MAGICLINKS;
    // An empty path would fail with ENOENT; "." names the root folder.
    const char* path = relative.empty() ? "." : relative.c_str();
    for (int attempt = 0;; ++attempt) {
        long fd = ::syscall(SYS_openat2, root, path, &how, sizeof how);
        if (fd >= 0) return Descriptor(int(fd));
        // An interrupted call is retried without limit, but it uses up attempts too: EAGAIN is
        // retried only on attempts 0 to 7.
        if (errno == EINTR || (errno == EAGAIN && attempt < lookup_retries)) continue;
        set_error(error, errno);
        return Descriptor();
    }
}

std::vector<std::string> components(const std::string& relative) {
    std::vector<std::string> parts;
    std::size_t start = 0;
    while (start < relative.size()) {
        std::size_t slash = relative.find('/', start);
        if (slash == std::string::npos) slash = relative.size();
        parts.push_back(relative.substr(start, slash - start));
        start = slash + 1;
    }
    return parts;
}

std::optional<std::string> descriptor_path(int fd) {
    char link[64];
    std::snprintf(link, sizeof link, "/proc/self/fd/%d", fd);
    char target[PATH_MAX];
    ssize_t length = ::readlink(link, target, sizeof target);
    // readlink cuts a long target short without an error and adds no NUL, so a completely filled
    // buffer counts as failure.
    if (length <= 0 || std::size_t(length) >= sizeof target) return std::nullopt;
    return std::string(target, std::size_t(length));
}

// Deletes the folder `name` in `parent` and everything in it, following no link.
// The names are read first, so that no deletion disturbs the listing.
int remove_folder(int parent, const std::string& name) {
    Descriptor folder(::openat(parent, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    if (!folder) return errno;
    std::vector<std::string> children;
    {
        // closedir also closes the descriptor behind the listing, so it gets a duplicate; the
        // deletions below still need folder.
        Descriptor listing(::dup(folder.get()));
        if (!listing) return errno;
        DIR* dir = ::fdopendir(listing.get());
        if (!dir) return errno;
        listing.release();  // the DIR owns it now
        while (dirent* item = ::readdir(dir)) {
            std::string child = item->d_name;
            if (child != "." && child != "..") children.push_back(std::move(child));
        }
        ::closedir(dir);
    }
    for (const std::string& child : children) {
        struct stat info {};
        // Without AT_SYMLINK_NOFOLLOW a link to a folder would look like a folder; this way the
        // link itself is unlinked.
        if (::fstatat(folder.get(), child.c_str(), &info, AT_SYMLINK_NOFOLLOW) != 0) return errno;
        int result = S_ISDIR(info.st_mode) ? remove_folder(folder.get(), child)
                                           : (::unlinkat(folder.get(), child.c_str(), 0) == 0 ? 0 : errno);
        // The first failure ends the whole removal, and what was deleted before it stays deleted.
        if (result != 0) return result;
    }
    return ::unlinkat(parent, name.c_str(), AT_REMOVEDIR) == 0 ? 0 : errno;
}

}  // namespace

// Works on the text alone, before any link is followed: "/a/./b//../c" becomes "a/c" and "/"
// becomes "". A ".." with nothing left to drop refuses the path instead of stopping at the root.
std::optional<std::string> relative_device_path(std::string_view device_path) {
    if (device_path.empty() || device_path.front() != '/') return std::nullopt;
    // The system calls take C strings and would stop at a NUL, acting on a shorter path than the
    // one given.
    if (device_path.find('\0') != std::string_view::npos) return std::nullopt;
    std::vector<std::string_view> parts;
    std::size_t i = 0;
    while (i < device_path.size()) {
        std::size_t j = device_path.find('/', i);
        if (j == std::string_view::npos) j = device_path.size();
        std::string_view part = device_path.substr(i, j - i);
        if (part == "..") {
            if (parts.empty()) return std::nullopt;
            parts.pop_back();
        } else if (!part.empty() && part != ".") {
            parts.push_back(part);
        }
        i = j + 1;
    }
    std::string out;
    for (std::string_view part : parts) {
        if (!out.empty()) out += '/';
        out += part;
    }
    return out;
}

std::optional<RootDirectory> RootDirectory::open(const std::string& host_directory, int* error) {
    std::string path = host_directory;
    while (path.size() > 1 && path.back() == '/') path.pop_back();
    if (path.empty()) {
        set_error(error, EINVAL);
        return std::nullopt;
    }
    // O_PATH gives a handle to resolve from without needing read permission on the folder.
    Descriptor folder(::open(path.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC));
    if (!folder) {
        set_error(error, errno);
        return std::nullopt;
    }
    std::optional<std::string> canonical = descriptor_path(folder.get());
    if (!canonical) {
        set_error(error, errno ? errno : ENAMETOOLONG);
        return std::nullopt;
    }
    return RootDirectory(std::move(folder), std::move(path), std::move(*canonical));
}

Descriptor RootDirectory::open_path(std::string_view device_path, int flags, int* error, mode_t mode) const {
    std::optional<std::string> relative = relative_device_path(device_path);
    if (!relative) {
        set_error(error, EINVAL);
        return Descriptor();
    }
    return open_in_root(m_folder.get(), *relative, flags, mode, error);
}

// Answers the open parent folder and the last name, which is neither resolved nor required to
// exist. For "/a/b/c" the loop opens "a", then "a/b", and the result is that folder with "c". The
// root has no parent to answer, hence EBUSY.
std::optional<RootDirectory::Entry> RootDirectory::entry(std::string_view device_path, Folders folders, int* error) const {
    std::optional<std::string> relative = relative_device_path(device_path);
    if (!relative) {
        set_error(error, EINVAL);
        return std::nullopt;
    }
    std::vector<std::string> parts = components(*relative);
    if (parts.empty()) {
        set_error(error, EBUSY);
        return std::nullopt;
    }
    // Each folder on the way is resolved from the root by its whole path, so that an
    // absolute link anywhere starts at the root; a missing one is made in the folder
    // resolved before it.
    Descriptor folder = open_in_root(m_folder.get(), "", O_PATH | O_DIRECTORY, 0, error);
    if (!folder) return std::nullopt;
    std::string prefix;
    for (std::size_t i = 0; i + 1 < parts.size(); ++i) {
        prefix += (prefix.empty() ? "" : "/") + parts[i];
        int failure = 0;
        Descriptor next = open_in_root(m_folder.get(), prefix, O_PATH | O_DIRECTORY, 0, &failure);
        if (!next && failure == ENOENT && folders == Folders::make) {
            // EEXIST is no failure here: the folder may have appeared since the first lookup. The
            // second open decides whether the name now leads to a folder.
            if (::mkdirat(folder.get(), parts[i].c_str(), 0755) != 0 && errno != EEXIST) {
                set_error(error, errno);
                return std::nullopt;
            }
            next = open_in_root(m_folder.get(), prefix, O_PATH | O_DIRECTORY, 0, &failure);
        }
        if (!next) {
            set_error(error, failure);
            return std::nullopt;
        }
        folder = std::move(next);
    }
    return Entry{std::move(folder), parts.back()};
}

int RootDirectory::remove(std::string_view device_path) const {
    int error = 0;
    std::optional<Entry> found = entry(device_path, Folders::existing, &error);
    if (!found) return error;
    struct stat info {};
    // The last name is not followed, so removing a link leaves its target alone.
    if (::fstatat(found->folder.get(), found->name.c_str(), &info, AT_SYMLINK_NOFOLLOW) != 0) return errno;
    if (S_ISDIR(info.st_mode)) return remove_folder(found->folder.get(), found->name);
    return ::unlinkat(found->folder.get(), found->name.c_str(), 0) == 0 ? 0 : errno;
}

std::optional<std::string> RootDirectory::host_path_of(const Descriptor& file) const {
    if (!file) return std::nullopt;
    std::optional<std::string> path = descriptor_path(file.get());
    if (!path) return std::nullopt;
    if (*path == m_canonical) return path;
    // The closing slash keeps a sibling out: with a root of "/srv/dev", "/srv/dev2/x" must not
    // count as inside.
    std::string inside = m_canonical == "/" ? "/" : m_canonical + "/";
    if (path->compare(0, inside.size(), inside) != 0) return std::nullopt;
    return path;
}

}  // namespace device
