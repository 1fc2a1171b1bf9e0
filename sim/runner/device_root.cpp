#include "runner/device_root.h"

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <vector>

namespace sim::runner {

namespace fs = std::filesystem;

namespace {

constexpr const char* main_library = "Library/MobileSubstrate/DynamicLibraries/Vantric2.dylib";

// Libraries are code that nothing on the device writes, so they are hard-linked
// from the template when the file system allows (a boot then costs no copy of
// megabytes); `file` and `remove` unlink a device path before changing it, so the
// template never changes through a link. Everything else is copied.
std::optional<std::string> copy_template(const fs::path& template_dir, const fs::path& destination) {
    std::error_code ec;
    auto problem = [&](const fs::path& what) {
        return "cannot copy the device template " + template_dir.string() + " to " + destination.string() + " (" +
               what.string() + "): " + ec.message();
    };
    fs::create_directories(destination, ec);
    if (ec) return problem(destination);
    for (fs::recursive_directory_iterator it(template_dir, ec), end; !ec && it != end; it.increment(ec)) {
        const fs::path target = destination / fs::relative(it->path(), template_dir);
        const fs::file_status status = it->symlink_status(ec);
        if (ec) return problem(it->path());
        if (fs::is_symlink(status)) {
            fs::copy_symlink(it->path(), target, ec);
        } else if (fs::is_directory(status)) {
            fs::create_directories(target, ec);
        } else if (fs::is_regular_file(status)) {
            bool linked = false;
            if (it->path().extension() == ".dylib") {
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
    marker.close();
    if (!marker) return "cannot write " + (root / device_root_marker).string();
    return std::nullopt;
}

// Fills an empty root and marks it; on failure the root is emptied again, since
// everything in it is the fill's.
std::optional<std::string> fill(const fs::path& template_dir, const fs::path& root) {
    auto problem = copy_template(template_dir, root);
    if (!problem) problem = write_marker(root);
    if (problem) {
        std::error_code ec;
        std::vector<fs::path> made;
        for (fs::directory_iterator it(root, ec), end; !ec && it != end; it.increment(ec)) made.push_back(it->path());
        for (const fs::path& path : made) fs::remove_all(path, ec);
    }
    return problem;
}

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
    if (!fs::is_regular_file(template_dir / main_library, ec))
        return "the device template " + template_dir.string() + " has no " + main_library + " (build the product first)";
    return std::nullopt;
}

std::optional<DeviceRoot> DeviceRoot::make_fresh(const fs::path& template_dir, std::string* error) {
    if (auto problem = template_problem(template_dir)) {
        *error = *problem;
        return std::nullopt;
    }
    std::error_code ec;
    fs::path base = fs::temp_directory_path(ec);
    if (ec) base = "/tmp";
    std::string pattern = (base / "vantric-sim-XXXXXX").string();
    std::vector<char> buffer(pattern.begin(), pattern.end());
    buffer.push_back('\0');
    if (!mkdtemp(buffer.data())) {
        *error = "cannot make a temporary device folder in " + base.string() + ": " + std::strerror(errno);
        return std::nullopt;
    }
    DeviceRoot root(fs::path(buffer.data()), true);
    if (auto problem = fill(template_dir, root.m_path)) {
        *error = *problem;
        return std::nullopt;  // the destructor removes the half-made folder
    }
    return root;
}

std::optional<DeviceRoot> DeviceRoot::use_existing(const fs::path& dir, const fs::path& template_dir, std::string* error) {
    std::error_code ec;
    bool exists = fs::exists(dir, ec);
    if (exists && !fs::is_directory(dir, ec)) {
        *error = "the device root " + dir.string() + " is not a folder";
        return std::nullopt;
    }
    bool empty = !exists || fs::is_empty(dir, ec);
    fs::path absolute = fs::absolute(dir, ec);
    if (!empty && !marked(absolute)) {
        *error = "the device root " + dir.string() + " is not empty and vantric-sim did not fill it (it has no " +
                 device_root_marker + "); name a new or empty folder, which is filled from the device template, or "
                 "one that vantric-sim filled before";
        return std::nullopt;
    }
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
    return DeviceRoot(absolute, false);
}

DeviceRoot::DeviceRoot(DeviceRoot&& other) noexcept
    : m_path(std::move(other.m_path)), m_temporary(other.m_temporary), m_keep(other.m_keep) {
    other.m_temporary = false;
    other.m_path.clear();
}

DeviceRoot& DeviceRoot::operator=(DeviceRoot&& other) noexcept {
    if (this != &other) {
        release();
        m_path = std::move(other.m_path);
        m_temporary = other.m_temporary;
        m_keep = other.m_keep;
        other.m_temporary = false;
        other.m_path.clear();
    }
    return *this;
}

DeviceRoot::~DeviceRoot() { release(); }

void DeviceRoot::release() {
    if (!m_temporary || m_keep || m_path.empty()) return;
    std::error_code ec;
    fs::remove_all(m_path, ec);
    m_path.clear();
}

fs::path DeviceRoot::host_path(const std::string& device_path) const {
    fs::path relative = fs::path(device_path).relative_path();
    return (m_path / relative).lexically_normal();
}

std::optional<std::string> DeviceRoot::add_file(const std::string& device_path, const fs::path& host_file) const {
    std::error_code ec;
    if (!fs::exists(host_file, ec)) return "no such file " + host_file.string();
    if (!fs::is_regular_file(host_file, ec)) return host_file.string() + " is not a file";
    fs::path target = host_path(device_path);
    fs::create_directories(target.parent_path(), ec);
    if (ec) return "cannot make the device folder for " + device_path + ": " + ec.message();
    if (fs::is_directory(target, ec)) return "the device path " + device_path + " is a folder";
    // Unlinked first: the old file may be a link to the template's.
    fs::remove(target, ec);
    fs::copy_file(host_file, target, ec);
    if (ec) return "cannot copy " + host_file.string() + " to " + device_path + ": " + ec.message();
    return std::nullopt;
}

std::optional<std::string> DeviceRoot::remove(const std::string& device_path) const {
    fs::path target = host_path(device_path);
    std::error_code ec;
    if (!fs::exists(fs::symlink_status(target, ec))) return "no device file " + device_path;
    fs::remove_all(target, ec);
    if (ec) return "cannot remove " + device_path + ": " + ec.message();
    return std::nullopt;
}

}  // namespace sim::runner
