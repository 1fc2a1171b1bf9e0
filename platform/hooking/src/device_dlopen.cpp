#include <dlfcn.h>
#include <fcntl.h>
#include <sys/stat.h>

#include <cerrno>
#include <cstring>
#include <string>

#include "platform/device_fs.h"
#include "substrate/loader.h"

namespace device {

namespace {

thread_local std::string t_error;

void* refuse(const char* device_path, const std::string& reason) {
    t_error = std::string(device_path) + ": " + reason;
    return nullptr;
}

}  // namespace

void* dlopen(const char* device_path, int mode) {
    if (!device_path) {
        t_error = "no path";
        return nullptr;
    }
    const RootDirectory* root = root_directory();
    if (!root || !relative_device_path(device_path)) return refuse(device_path, "not a path on the device");
    // The library is found inside the root (links included); the host's loader then
    // takes the kernel's own name for that file, which holds no link to follow.
    int error = 0;
    Descriptor file = root->open_path(device_path, O_PATH, &error);
    struct stat opened {};
    if (!file) return refuse(device_path, error == ENOENT ? "no such file" : std::strerror(error));
    if (::fstat(file.get(), &opened) != 0 || !S_ISREG(opened.st_mode)) return refuse(device_path, "no such file");
    std::optional<std::string> host = root->host_path_of(file);
    struct stat named {};
    if (!host || ::stat(host->c_str(), &named) != 0 || named.st_dev != opened.st_dev || named.st_ino != opened.st_ino)
        return refuse(device_path, "the file changed while it was being opened");
    // The host's loader keeps one copy per file, so a second open of the same
    // library returns it without running its initialisers again.
    void* handle = ::dlopen(host->c_str(), mode);
    if (!handle) {
        const char* reason = ::dlerror();
        return refuse(device_path, reason ? reason : "cannot load");
    }
    return handle;
}

const char* dlerror() { return t_error.empty() ? nullptr : t_error.c_str(); }

}  // namespace device
