#include <dirent.h>
#include <dlfcn.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstdio>

#include "library_filter.h"
#include "platform/device_fs.h"
#include "substrate/loader.h"

namespace substrate {

namespace {

std::function<void(const std::string&)>& log_sink() {
    static auto* sink = new std::function<void(const std::string&)>(
        [](const std::string& message) { std::fprintf(stderr, "substrate: %s\n", message.c_str()); });
    return *sink;
}

void log(const std::string& message) {
    if (log_sink()) log_sink()(message);
}

bool ends_with(const std::string& text, const std::string& suffix) {
    return text.size() > suffix.size() && text.compare(text.size() - suffix.size(), suffix.size(), suffix) == 0;
}

// The ".dylib" files of the folder, by byte order of their names.
std::vector<std::string> library_names(const std::string& host_folder) {
    std::vector<std::string> names;
    DIR* dir = ::opendir(host_folder.c_str());
    if (!dir) return names;
    while (dirent* entry = ::readdir(dir)) {
        std::string name = entry->d_name;
        if (!ends_with(name, ".dylib")) continue;
        struct stat info {};
        if (::stat((host_folder + "/" + name).c_str(), &info) == 0 && S_ISREG(info.st_mode)) names.push_back(name);
    }
    ::closedir(dir);
    std::sort(names.begin(), names.end());
    return names;
}

}  // namespace

void set_log_sink(std::function<void(const std::string&)> sink) { log_sink() = std::move(sink); }

LoadReport load_dynamic_libraries(const ProcessIdentity& process) {
    LoadReport report;
    std::optional<std::string> host_folder = device::host_path(dynamic_libraries_folder);
    if (!host_folder) {
        log("no device root: nothing loaded");
        return report;
    }
    for (const std::string& name : library_names(*host_folder)) {
        std::string device_path = std::string(dynamic_libraries_folder) + "/" + name;
        std::string stem = name.substr(0, name.size() - std::string(".dylib").size());
        std::string filter_path = *host_folder + "/" + stem + ".plist";
        switch (detail::evaluate_filter(filter_path, process)) {
        case detail::FilterVerdict::FilteredOut:
            report.filtered_out.push_back(device_path);
            continue;
        case detail::FilterVerdict::Unreadable:
            log(device_path + ": filter " + stem + ".plist cannot be read; not loaded");
            report.skipped.push_back(device_path);
            continue;
        case detail::FilterVerdict::Load:
            break;
        }
        if (device::dlopen(device_path.c_str(), RTLD_NOW)) {
            report.loaded.push_back(device_path);
        } else {
            const char* reason = device::dlerror();
            std::string message = reason ? reason : device_path + ": cannot load";
            log(message);
            report.failed.push_back(message);
        }
    }
    return report;
}

}  // namespace substrate
