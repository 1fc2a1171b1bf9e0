#include <dlfcn.h>
#include <sys/stat.h>

#include <string>

#include "platform/device_fs.h"
#include "substrate/loader.h"

namespace device {

namespace {
thread_local std::string t_error;
}

void* dlopen(const char* device_path, int mode) {
    if (!device_path) {
        t_error = "no path";
        return nullptr;
    }
    std::optional<std::string> host = host_path(device_path);
    if (!host) {
        t_error = std::string(device_path) + ": not a path on the device";
        return nullptr;
    }
    struct stat info {};
    if (::stat(host->c_str(), &info) != 0 || !S_ISREG(info.st_mode)) {
        t_error = std::string(device_path) + ": no such file";
        return nullptr;
    }
    // The host's loader keeps one copy per file, so a second open of the same
    // library returns it without running its initialisers again.
    void* handle = ::dlopen(host->c_str(), mode);
    if (!handle) {
        const char* reason = ::dlerror();
        t_error = std::string(device_path) + ": " + (reason ? reason : "cannot load");
    }
    return handle;
}

const char* dlerror() { return t_error.empty() ? nullptr : t_error.c_str(); }

}  // namespace device
