/*
 * Builds, opens and edits the host folder that plays a device's file system. Both factories check
 * the template where they need it, fill an empty folder through one shared copy-then-mark step,
 * and end by opening the root directory. The edits for files resolve device paths through that
 * open directory and refuse the two marker files, while the safe-mode mark is handled by host
 * path. Ownership is a pair of flags: only a temporary root that is not kept is deleted on
 * release, and a move hands that duty over. Failures come back as text for the user.
 */
#include "runner/device_root.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <vector>

#include "platform/descriptor.h"
#include "substrate/loader.h"
#include "runner/interrupts.h"

namespace sim::runner {

namespace fs = std::filesystem;

namespace {

// No leading slash: joining a path with an absolute right side would drop the template folder.
constexpr const char* main_library = "Library/MobileSubstrate/DynamicLibraries/Vantric2.dylib";

// The length test comes first because the subtraction is unsigned and would wrap for a text
// shorter than the suffix. "a.dylib" (7) with ".dylib" (6) compares from position 1.
bool ends_with(const std::string& text, const std::string& suffix) {
    return text.size() >= suffix.size() && text.compare(text.size() - suffix.size(), suffix.size(), suffix) == 0;
}

// One write may take only part of the bytes, so the pointer and the remaining size advance by what
// was taken until nothing is left. After a false, errno is there for the caller to read.
bool write_all(int fd, const char* bytes, std::size_t size) {
    while (size > 0) {
        ssize_t n = ::write(fd, bytes, size);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        bytes += n;
        size -= std::size_t(n);
    }
    return true;
}

// Copies everything from one descriptor to the other; 0 or the errno value.
int copy_bytes(int from, int to) {
    std::vector<char> buffer(std::size_t(1) << 16);
    while (true) {
        ssize_t got = ::read(from, buffer.data(), buffer.size());
        if (got < 0 && errno == EINTR) continue;
        if (got < 0) return errno;
        if (got == 0) return 0;
        // A write that returns 0 need not set errno; EIO keeps such a failure from being returned
        // as 0, which means success.
        if (!write_all(to, buffer.data(), std::size_t(got))) return errno ? errno : EIO;
    }
}

std::string reason(int error) { return std::strerror(error); }

// Libraries are code that nothing on the device writes, so they are hard-linked
// from the template when the file system allows (a boot then costs no copy of
// megabytes); `file` and `remove` unlink a device path before changing it, so the
// template never changes through a link. Everything else is copied.
std::optional<std::string> copy_template(const fs::path& template_dir, const fs::path& destination) {
    std::error_code ec;
    // Captures ec by reference, so the message describes the error at the time of the call, not at
    // this line.
    auto problem = [&](const fs::path& what) {
        return "cannot copy the device template " + template_dir.string() + " to " + destination.string() + " (" +
               what.string() + "): " + ec.message();
    };
    fs::create_directories(destination, ec);
    if (ec) return problem(destination);
    // A failed construction or increment sets ec and ends the loop like a normal finish, which is
    // why ec is tested once more after it.
    for (fs::recursive_directory_iterator it(template_dir, ec), end; !ec && it != end; it.increment(ec)) {
        const fs::path target = destination / fs::relative(it->path(), template_dir);
        // A fresh device never starts in safe mode, whatever a template holds.
        if (it.depth() == 0 && it->path().filename() == safe_mode_marker) continue;
        const fs::file_status status = it->symlink_status(ec);
        if (ec) return problem(it->path());
        if (fs::is_symlink(status)) {
            fs::copy_symlink(it->path(), target, ec);
        } else if (fs::is_directory(status)) {
            fs::create_directories(target, ec);
        } else if (fs::is_regular_file(status)) {
            bool linked = false;
            if (it->path().extension() == ".dylib") {
                // A separate error code: a refused link, for example across file systems, is no
                // failure of the fill, only the cue to copy instead.
                std::error_code link_error;
                fs::create_hard_link(it->path(), target, link_error);
                linked = !link_error;
            }
            if (!linked) fs::copy_file(it->path(), target, ec);
        }
        if (ec) return problem(it->path());
    }
    if (ec) return problem(template_dir);
    return std::nullopt;
}

std::optional<std::string> write_marker(const fs::path& root) {
    std::ofstream marker(root / device_root_marker, std::ios::binary | std::ios::trunc);
    marker << "a device root that vantric-sim filled from its device template\n";
    // The text may sit in the stream's buffer until the close, so a full disk can show only here;
    // the stream is tested afterwards for that reason.
    marker.close();
    if (!marker) return "cannot write " + (root / device_root_marker).string();
    return std::nullopt;
}

// Fills an empty root and marks it; on failure the root is emptied again, since
// everything in it is the fill's.
std::optional<std::string> fill(const fs::path& template_dir, const fs::path& root) {
    auto problem = copy_template(template_dir, root);
    // Marked only after the copy succeeded, because the marker is what later lets use_existing
    // accept a folder that is not empty.
    if (!problem) problem = write_marker(root);
    if (problem) {
        std::error_code ec;
        // The entries are listed before the first removal, so the folder does not change under its
        // iterator. The root folder itself stays, since it may be one the user named; this ec is
        // local, so the first problem is still the one reported.
        std::vector<fs::path> made;
        for (fs::directory_iterator it(root, ec), end; !ec && it != end; it.increment(ec)) made.push_back(it->path());
        for (const fs::path& path : made) fs::remove_all(path, ec);
    }
    return problem;
}

// The status is that of the entry itself, so a symbolic link with the marker's name does not
// count, even when it leads to a regular file. A missing marker or a failed lookup answers false.
bool marked(const fs::path& root) {
    std::error_code ec;
    return fs::is_regular_file(fs::symlink_status(root / device_root_marker, ec));
}

}  // namespace

std::optional<std::string> template_problem(const fs::path& template_dir) {
    std::error_code ec;
    if (!fs::is_directory(template_dir, ec))
        return "the device template " + template_dir.string() +
               " is missing (build the product first, or name an installed template with --template DIR or "
               "VANTRIC_DEVICE_TEMPLATE)";
    // One required library stands for a built template, so an empty or unrelated folder is turned
    // down before any root is made or filled from it.
    if (!fs::is_regular_file(template_dir / main_library, ec))
        return "the device template " + template_dir.string() + " has no " + main_library + " (build the product first)";
    return std::nullopt;
}

// Checks the template, makes a uniquely named folder, guards it against interrupts, fills it and
// opens it. Each failure returns nothing with *error set.
std::optional<DeviceRoot> DeviceRoot::make_fresh(const fs::path& template_dir, std::string* error, Lifetime lifetime) {
    if (auto problem = template_problem(template_dir)) {
        *error = *problem;
        return std::nullopt;
    }
    std::error_code ec;
    fs::path base = fs::temp_directory_path(ec);
    if (ec) base = "/tmp";
    std::string pattern = (base / "vantric-sim-XXXXXX").string();
    // mkdtemp writes the chosen name over the XXXXXX in place, so it needs a writable,
    // null-terminated buffer rather than the string's constant text.
    std::vector<char> buffer(pattern.begin(), pattern.end());
    buffer.push_back('\0');
    if (!mkdtemp(buffer.data())) {
        *error = "cannot make a temporary device folder in " + base.string() + ": " + std::strerror(errno);
        return std::nullopt;
    }
    // From here the object owns the folder, so an early return deletes it unless keep() has been
    // called.
    DeviceRoot root(fs::path(buffer.data()), true);
    interrupts::guard_root(root.m_path);
    // A kept root stops being guarded as it becomes whole: the marker that makes it
    // a device root and the end of the guard come under one blocking of the
    // signals, so an interrupt finds either a half-made folder to remove or a kept
    // root to leave.
    std::optional<interrupts::Held> held;
    // A root to be removed needs no hold: it stays guarded until release() has deleted it.
    if (lifetime == Lifetime::kept) held.emplace();
    if (auto problem = fill(template_dir, root.m_path)) {
        *error = *problem;
        return std::nullopt;  // the destructor removes the half-made folder
    }
    if (lifetime == Lifetime::kept) root.keep();
    held.reset();
    if (!root.open_directory(error)) return std::nullopt;
    return root;
}

// Accepts a missing or empty folder, which it fills, or a marked one, which it opens unchanged.
// The result is not temporary, so neither the destructor nor the interrupt guard applies to it.
std::optional<DeviceRoot> DeviceRoot::use_existing(const fs::path& dir, const fs::path& template_dir, std::string* error) {
    std::error_code ec;
    bool exists = fs::exists(dir, ec);
    if (exists && !fs::is_directory(dir, ec)) {
        *error = "the device root " + dir.string() + " is not a folder";
        return std::nullopt;
    }
    // A missing folder counts as empty; it is created further down, after the template has passed
    // its check.
    bool empty = !exists || fs::is_empty(dir, ec);
    // Made absolute so that the stored path keeps its meaning if the working directory changes.
    fs::path absolute = fs::absolute(dir, ec);
    if (!empty && !marked(absolute)) {
        *error = "the device root " + dir.string() + " is not empty and vantric-sim did not fill it (it has no " +
                 device_root_marker + "); name a new or empty folder, which is filled from the device template, or "
                 "one that vantric-sim filled before";
        return std::nullopt;
    }
    // The template is consulted only in this branch, so a root filled earlier opens even when the
    // template is gone.
    if (empty) {
        if (auto problem = template_problem(template_dir)) {
            *error = *problem;
            return std::nullopt;
        }
        fs::create_directories(absolute, ec);
        if (ec) {
            *error = "cannot make the device root " + dir.string() + ": " + ec.message();
            return std::nullopt;
        }
        if (auto problem = fill(template_dir, absolute)) {
            *error = *problem;
            return std::nullopt;
        }
    }
    DeviceRoot root(absolute, false);
    if (!root.open_directory(error)) return std::nullopt;
    return root;
}

// Must succeed before add_file or remove is used, since both go through m_directory without
// testing it; the factories return a root only after it has.
bool DeviceRoot::open_directory(std::string* error) {
    int failure = 0;
    m_directory = device::RootDirectory::open(m_path.string(), &failure);
    if (!m_directory) *error = "cannot open the device root " + m_path.string() + ": " + reason(failure);
    return m_directory.has_value();
}

// The source gives up both its temporary flag and its path, so its destructor deletes nothing and
// the folder has a single owner.
DeviceRoot::DeviceRoot(DeviceRoot&& other) noexcept
    : m_path(std::move(other.m_path)), m_directory(std::move(other.m_directory)), m_temporary(other.m_temporary),
      m_keep(other.m_keep) {
    other.m_temporary = false;
    other.m_path.clear();
}

DeviceRoot& DeviceRoot::operator=(DeviceRoot&& other) noexcept {
    // Without this test a self-assignment would delete the temporary folder that the object is
    // meant to go on holding.
    if (this != &other) {
        release();
        m_path = std::move(other.m_path);
        m_directory = std::move(other.m_directory);
        m_temporary = other.m_temporary;
        m_keep = other.m_keep;
        other.m_temporary = false;
        other.m_path.clear();
    }
    return *this;
}

DeviceRoot::~DeviceRoot() { release(); }

void DeviceRoot::keep() {
    m_keep = true;
    // Only make_fresh guards a root, and its roots are the temporary ones; for a given root there
    // is nothing to unguard.
    if (m_temporary) interrupts::unguard_root();
}

// Does nothing for a given, kept or moved-from root. Clearing the path at the end makes a second
// call harmless.
void DeviceRoot::release() {
    if (!m_temporary || m_keep || m_path.empty()) return;
    std::error_code ec;
    fs::remove_all(m_path, ec);
    // The guard ends only after the removal, so an interrupt during a long delete still finds the
    // folder registered.
    interrupts::unguard_root();
    m_path.clear();
}

fs::path DeviceRoot::host_path(const std::string& device_path) const {
    // The leading slash has to go, or the join would discard m_path. With the root /tmp/r,
    // "/var/./x" becomes /tmp/r/var/x.
    fs::path relative = fs::path(device_path).relative_path();
    return (m_path / relative).lexically_normal();
}

// Compares device and inode numbers of the two opened folders, so different spellings or links
// that lead to one folder count as equal. A folder that cannot be opened gives false.
bool DeviceRoot::in_folder(const device::RootDirectory::Entry& entry, const char* device_folder) const {
    device::Descriptor folder = m_directory->open_path(device_folder, O_PATH | O_DIRECTORY);
    struct stat wanted {}, entry_folder {};
    return folder && ::fstat(folder.get(), &wanted) == 0 && ::fstat(entry.folder.get(), &entry_folder) == 0 &&
           wanted.st_dev == entry_folder.st_dev && wanted.st_ino == entry_folder.st_ino;
}

// The marker is found by where the path leads, so that no spelling ("/./") or link
// reaches it.
bool DeviceRoot::is_marker(const device::RootDirectory::Entry& entry) const {
    // The names are reserved only at the top: /var/.vantric-sim-device is an ordinary file.
    return (entry.name == device_root_marker || entry.name == safe_mode_marker) && in_folder(entry, "/");
}

bool DeviceRoot::safe_mode_pending() const {
    std::error_code ec;
    // Only the presence of a regular file counts; the text inside is for a person who finds it.
    return fs::is_regular_file(fs::symlink_status(m_path / safe_mode_marker, ec));
}

std::optional<std::string> DeviceRoot::set_safe_mode(bool on) const {
    const fs::path mark = m_path / safe_mode_marker;
    std::error_code ec;
    if (!on) {
        // Removing a mark that is not there leaves ec clear, so turning safe mode off twice
        // succeeds.
        fs::remove(mark, ec);
        if (ec) return "cannot remove " + mark.string() + ": " + ec.message();
        return std::nullopt;
    }
    std::ofstream file(mark, std::ios::binary | std::ios::trunc);
    file << "the home screen crashed with libraries loaded: its next boot is in safe mode\n";
    file.close();
    if (!file) return "cannot write " + mark.string();
    return std::nullopt;
}

std::optional<std::string> DeviceRoot::add_file(const std::string& device_path, const fs::path& host_file,
                                                Libraries libraries) const {
    // O_NONBLOCK: a FIFO named as the host file must not wait for a writer.
    device::Descriptor source(::open(host_file.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY));
    if (!source) return errno == ENOENT ? "no such file " + host_file.string() : "cannot read " + host_file.string() + ": " + reason(errno);
    // The check is made on the open descriptor, so it concerns the very file that will be copied,
    // whatever happens to the name meanwhile. A folder or FIFO ends here, before anything in the
    // device changes.
    struct stat source_info {};
    if (::fstat(source.get(), &source_info) != 0 || !S_ISREG(source_info.st_mode)) return host_file.string() + " is not a file";

    int error = 0;
    auto entry = m_directory->entry(device_path, device::RootDirectory::Folders::make, &error);
    if (!entry) {
        if (error == EBUSY) return "the device path " + device_path + " names the device root itself";
        return "cannot make the device folder for " + device_path + ": " + reason(error);
    }
    if (is_marker(*entry)) return device_path + " is the simulator's mark of a device root it filled";
    if (libraries == Libraries::refuse && ends_with(entry->name, ".dylib") &&
        in_folder(*entry, substrate::dynamic_libraries_folder))
        return device_path + " would put a library into " + substrate::dynamic_libraries_folder +
               ", and the simulator would run its code; run with --allow-libraries to allow that";
    // Both borrow from entry, which has to outlive them. Working by name within the open folder
    // avoids resolving the device path a second time.
    const int folder = entry->folder.get();
    const char* name = entry->name.c_str();
    struct stat existing {};
    // The link itself is examined, so a symbolic link to a folder is replaced like a file, while a
    // real folder is refused.
    if (::fstatat(folder, name, &existing, AT_SYMLINK_NOFOLLOW) == 0 && S_ISDIR(existing.st_mode))
        return "the device path " + device_path + " is a folder";
    // Unlinked first: the old file may be a link to the template's, or a symbolic link.
    if (::unlinkat(folder, name, 0) != 0 && errno != ENOENT) return "cannot replace " + device_path + ": " + reason(errno);
    // O_EXCL insists on a new file: if something appears under the name after the unlink, the open
    // fails instead of writing into it.
    device::Descriptor target(::openat(folder, name, O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644));
    if (!target) return "cannot copy " + host_file.string() + " to " + device_path + ": " + reason(errno);
    int failure = copy_bytes(source.get(), target.get());
    // A close can report a delayed write error, so it is checked. release() gives up ownership
    // first, which keeps the descriptor from being closed again by its destructor.
    if (failure == 0 && ::close(target.release()) != 0) failure = errno;
    // A partly written file is removed, so the device never shows a truncated copy as if it were
    // whole.
    if (failure != 0) {
        ::unlinkat(folder, name, 0);
        return "cannot copy " + host_file.string() + " to " + device_path + ": " + reason(failure);
    }
    return std::nullopt;
}

std::optional<std::string> DeviceRoot::remove(const std::string& device_path) const {
    // Looks up without making folders. When the lookup fails the check is passed over, and the
    // removal below supplies the error to report.
    if (auto entry = m_directory->entry(device_path, device::RootDirectory::Folders::existing); entry && is_marker(*entry))
        return device_path + " is the simulator's mark of a device root it filled";
    switch (int error = m_directory->remove(device_path)) {
    case 0: return std::nullopt;
    case ENOENT:
    // ENOTDIR means a file stands where the path needs a folder, so the named file cannot exist
    // either.
    case ENOTDIR: return "no device file " + device_path;
    case EBUSY: return "the device path " + device_path + " names the device root itself";
    default: return "cannot remove " + device_path + ": " + reason(error);
    }
}

}  // namespace sim::runner
