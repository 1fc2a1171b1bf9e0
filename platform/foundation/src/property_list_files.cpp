// Reading and writing property-list files at device paths.

#include "property_list_files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <optional>
#include <string>

#include "foundation_classes.h"
#include "platform/device_fs.h"
#include "plist/plist.h"
#include "property_list_convert.h"
#include "string_state.h"

namespace foundation {

namespace {

std::optional<std::string> host_path_of(id device_path) {
    if (!is_kind(device_path, string_class())) return std::nullopt;
    return device::host_path(string_text(device_path));
}

// The root is made of the caller's class (so a mutable class answers a mutable root);
// the containers inside are immutable.
id read_file(Class cls, id device_path, plist::Kind root_kind) {
    std::optional<std::string> host = host_path_of(device_path);
    if (!host) return nil;
    std::optional<plist::Value> value = plist::read_file(*host);
    if (!value || value->kind() != root_kind) return nil;
    Class array_cls = root_kind == plist::Kind::Array ? cls : array_class();
    Class dictionary_cls = root_kind == plist::Kind::Dictionary ? cls : dictionary_class();
    return object_from_value(*value, array_cls, dictionary_cls).take();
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

bool write_bytes(const std::string& path, const std::string& bytes, bool atomically) {
    if (!atomically) {
        int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
        if (fd < 0) return false;
        bool ok = write_all(fd, bytes);
        return ::close(fd) == 0 && ok;
    }
    // A temporary file beside the target, renamed over it once complete, so a reader
    // sees the old list or the new one and never a part.
    std::string temporary = path + ".XXXXXX";
    int fd = ::mkstemp(temporary.data());
    if (fd < 0) return false;
    bool ok = write_all(fd, bytes) && ::fchmod(fd, 0644) == 0 && ::fsync(fd) == 0;
    ok = ::close(fd) == 0 && ok;
    if (ok && ::rename(temporary.c_str(), path.c_str()) == 0) return true;
    ::unlink(temporary.c_str());
    return false;
}

}  // namespace

id read_dictionary_file(Class cls, id device_path) { return read_file(cls, device_path, plist::Kind::Dictionary); }

id read_array_file(Class cls, id device_path) { return read_file(cls, device_path, plist::Kind::Array); }

bool write_property_list_file(id object, id device_path, bool atomically) {
    std::optional<std::string> host = host_path_of(device_path);
    if (!host) return false;
    std::optional<plist::Value> value = value_from_object(object);
    if (!value) return false;
    std::string xml = plist::to_xml(*value);
    if (xml.empty()) return false;
    return write_bytes(*host, xml, atomically);
}

}  // namespace foundation
