/*
 * Keeps one root directory for the whole process and maps device paths to host paths by joining
 * text, without looking at the disk. Until set_root succeeds, the lookups answer nothing or an
 * empty path.
 */
#include "platform/device_fs.h"

namespace device {

namespace {

struct Root {
    std::string path;
    std::optional<RootDirectory> directory;
};

Root& root_storage() {
    static Root root;
    return root;
}

}  // namespace

void set_root(const std::string& host_directory) {
    Root& storage = root_storage();
    storage.directory = RootDirectory::open(host_directory);
    // A failed open also clears the previous root.
    storage.path = storage.directory ? storage.directory->host_path() : std::string();
}

const std::string& root() { return root_storage().path; }

const RootDirectory* root_directory() {
    const Root& storage = root_storage();
    return storage.directory ? &*storage.directory : nullptr;
}

std::optional<std::string> host_path(std::string_view device_path) {
    const std::string& base = root_storage().path;
    if (base.empty()) return std::nullopt;
    std::optional<std::string> relative = relative_device_path(device_path);
    if (!relative) return std::nullopt;
    if (relative->empty()) return base;
    // A base of "/" is dropped, so "etc" gives "/etc" and not "//etc".
    return (base == "/" ? "" : base) + "/" + *relative;
}

}  // namespace device
