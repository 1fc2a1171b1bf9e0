// Reading and writing property-list files at device paths.

#include "property_list_files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <optional>
#include <string>

#include "foundation_classes.h"
#include "platform/device_fs.h"
#include "object_builder.h"
#include "plist/builder.h"
#include "plist/plist.h"
#include "property_list_convert.h"
#include "string_state.h"

namespace foundation {

namespace {

// The list at a device path, read through the device root (so that no link leads
// outside it) straight from the parser's tree into objects. The root is made of the
// caller's class (so a mutable class answers a mutable root) and must be of
// root_kind, or the read stops at once; the containers inside are immutable.
id read_file(Class cls, id device_path, plist::Kind root_kind) {
    const device::RootDirectory* root = device::root_directory();
    if (!root || !is_kind(device_path, string_class())) return nil;
    // O_NONBLOCK: opening a FIFO must not wait for a writer; the reader refuses it.
    device::Descriptor file = root->open_path(string_text(device_path), O_RDONLY | O_NONBLOCK);
    if (!file) return nil;
    Class array_cls = root_kind == plist::Kind::Array ? cls : array_class();
    Class dictionary_cls = root_kind == plist::Kind::Dictionary ? cls : dictionary_class();
    ObjectBuilder builder(array_cls, dictionary_cls, ObjectBuilder::Text::checked, root_kind);
    return plist::read_open_file(file.get(), builder) ? builder.take().take() : nil;
}

bool write_all(int fd, const std::string& bytes) {
    std::size_t written = 0;
    while (written < bytes.size()) {
        ssize_t n = ::write(fd, bytes.data() + written, bytes.size() - written);
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        written += static_cast<std::size_t>(n);
    }
    return true;
}

// Over the file in place: only a regular file is cut and written (a FIFO or device
// node is left alone).
bool write_in_place(const device::RootDirectory& root, const std::string& path, const std::string& bytes) {
    device::Descriptor file = root.open_path(path, O_WRONLY | O_CREAT | O_NONBLOCK, nullptr, 0644);
    struct stat info {};
    if (!file || ::fstat(file.get(), &info) != 0 || !S_ISREG(info.st_mode)) return false;
    if (::ftruncate(file.get(), 0) != 0) return false;
    bool ok = write_all(file.get(), bytes);
    return ::close(file.release()) == 0 && ok;
}

// A name for a temporary file beside the target, unlikely to be taken.
std::string temporary_name(const std::string& name, unsigned attempt) {
    static std::atomic<std::uint64_t> counter{0};
    std::uint64_t seed = std::uint64_t(::getpid()) * 0x9E3779B97F4A7C15ull ^
                         std::uint64_t(std::chrono::steady_clock::now().time_since_epoch().count()) ^
                         (counter.fetch_add(1) + attempt) * 0xBF58476D1CE4E5B9ull;
    static const char letters[] = "abcdefghijklmnopqrstuvwxyz0123456789";
    std::string suffix;
    for (int i = 0; i < 6; ++i, seed /= 36) suffix += letters[seed % 36];
    return name + "." + suffix;
}

// A temporary file beside the target, renamed over it once complete, so a reader sees
// the old list or the new one and never a part. A link at the target is replaced, not
// followed.
bool write_atomically(const device::RootDirectory& root, const std::string& path, const std::string& bytes) {
    std::optional<device::RootDirectory::Entry> entry = root.entry(path, device::RootDirectory::Folders::existing);
    if (!entry) return false;
    const int folder = entry->folder.get();
    constexpr unsigned attempts = 64;
    for (unsigned attempt = 0; attempt < attempts; ++attempt) {
        std::string temporary = temporary_name(entry->name, attempt);
        int fd = ::openat(folder, temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
        if (fd < 0) {
            if (errno == EEXIST) continue;
            return false;
        }
        bool ok = write_all(fd, bytes) && ::fchmod(fd, 0644) == 0 && ::fsync(fd) == 0;
        ok = ::close(fd) == 0 && ok;
        if (ok && ::renameat(folder, temporary.c_str(), folder, entry->name.c_str()) == 0) return true;
        ::unlinkat(folder, temporary.c_str(), 0);
        return false;
    }
    return false;
}

}  // namespace

id read_dictionary_file(Class cls, id device_path) { return read_file(cls, device_path, plist::Kind::Dictionary); }

id read_array_file(Class cls, id device_path) { return read_file(cls, device_path, plist::Kind::Array); }

bool write_property_list_file(id object, id device_path, bool atomically) {
    const device::RootDirectory* root = device::root_directory();
    if (!root || !is_kind(device_path, string_class())) return false;
    std::optional<plist::Value> value = value_from_object(object);
    if (!value) return false;
    std::string xml = plist::to_xml(*value);
    if (xml.empty()) return false;
    std::string path = string_text(device_path);
    return atomically ? write_atomically(*root, path, xml) : write_in_place(*root, path, xml);
}

}  // namespace foundation
