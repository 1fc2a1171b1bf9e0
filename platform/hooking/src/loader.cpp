/*
 * Loads the device folder's libraries into the process and reports what became of each. The folder
 * is listed and sorted first; then each library in turn has its filter evaluated and, if let in,
 * is opened through the device's dlopen. Without a device root the report comes back empty, and in
 * safe mode the libraries are listed as skipped with no filter read. Messages go through one
 * replaceable sink shared by the process.
 */
#include <dirent.h>
#include <dlfcn.h>
#include <fcntl.h>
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
    // An empty function set as the sink silences the loader.
    if (log_sink()) log_sink()(message);
}

// The text must be longer than the suffix, so a file named just ".dylib" is passed over and no
// library has an empty stem.
bool ends_with(const std::string& text, const std::string& suffix) {
    return text.size() > suffix.size() && text.compare(text.size() - suffix.size(), suffix.size(), suffix) == 0;
}

// Whether a device path leads to a regular file inside the root.
bool is_file(const device::RootDirectory& root, const std::string& device_path) {
    // O_PATH takes a handle without opening the contents, so a FIFO cannot block here and fstat
    // still tells its type.
    device::Descriptor file = root.open_path(device_path, O_PATH);
    struct stat info {};
    return file && ::fstat(file.get(), &info) == 0 && S_ISREG(info.st_mode);
}

// The ".dylib" files of the folder, by byte order of their names. The folder and
// each library are resolved inside the root, so a linked folder or library that
// leads outside it offers nothing.
std::vector<std::string> library_names(const device::RootDirectory& root) {
    std::vector<std::string> names;
    device::Descriptor folder = root.open_path(dynamic_libraries_folder, O_RDONLY | O_DIRECTORY);
    if (!folder) return names;
    DIR* dir = ::fdopendir(folder.get());
    if (!dir) return names;
    // Released only once fdopendir has succeeded: before that the Descriptor closes the folder,
    // afterwards closedir does, so it is closed once.
    folder.release();  // the DIR owns it now
    while (dirent* entry = ::readdir(dir)) {
        std::string name = entry->d_name;
        if (ends_with(name, ".dylib")) names.push_back(name);
    }
    ::closedir(dir);
    std::erase_if(names, [&](const std::string& name) {
        return !is_file(root, std::string(dynamic_libraries_folder) + "/" + name);
    });
    // readdir promises no order; sorting fixes the load order, with "Zeta.dylib" ahead of
    // "alpha.dylib".
    std::sort(names.begin(), names.end());
    return names;
}

}  // namespace

void set_log_sink(std::function<void(const std::string&)> sink) { log_sink() = std::move(sink); }

LoadReport load_dynamic_libraries(const ProcessIdentity& process, LoadMode mode) {
    LoadReport report;
    report.safe_mode = mode == LoadMode::safe;
    const device::RootDirectory* root = device::root_directory();
    if (!root) {
        log("no device root: nothing loaded");
        return report;
    }
    if (report.safe_mode) log("safe mode: no library of " + std::string(dynamic_libraries_folder) + " is loaded");
    for (const std::string& name : library_names(*root)) {
        std::string device_path = std::string(dynamic_libraries_folder) + "/" + name;
        if (report.safe_mode) {
            report.skipped.push_back(device_path);
            continue;
        }
        // "Tweak.dylib" has 11 characters, less 6 leaves "Tweak", so its filter is "Tweak.plist".
        std::string stem = name.substr(0, name.size() - std::string(".dylib").size());
        std::string filter_path = std::string(dynamic_libraries_folder) + "/" + stem + ".plist";
        // Evaluated just before each load rather than for all libraries up front, so a "Classes"
        // filter is checked after the initialisers of earlier libraries have run.
        switch (detail::evaluate_filter(*root, filter_path, process)) {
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
        // RTLD_NOW binds every function at load, so an unresolved one is reported as a failure
        // here instead of stopping the process at its first call.
        if (device::dlopen(device_path.c_str(), RTLD_NOW)) {
            report.loaded.push_back(device_path);
        } else {
            const char* reason = device::dlerror();
            // The reason from dlerror already begins with the device path, as the fallback text
            // does.
            std::string message = reason ? reason : device_path + ": cannot load";
            log(message);
            report.failed.push_back(message);
        }
    }
    return report;
}

}  // namespace substrate
