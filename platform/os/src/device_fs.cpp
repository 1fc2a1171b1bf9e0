#include "platform/device_fs.h"

#include <vector>

namespace device {

namespace {
std::string& root_storage() {
    static std::string root;
    return root;
}
}  // namespace

void set_root(const std::string& host_directory) {
    std::string root = host_directory;
    while (root.size() > 1 && root.back() == '/') root.pop_back();
    root_storage() = root;
}

const std::string& root() { return root_storage(); }

std::optional<std::string> host_path(std::string_view device_path) {
    const std::string& base = root_storage();
    if (base.empty() || device_path.empty() || device_path.front() != '/') return std::nullopt;
    if (device_path.find('\0') != std::string_view::npos) return std::nullopt;
    // Normalise lexically so that ".." can never leave the root.
    std::vector<std::string_view> parts;
    size_t i = 0;
    while (i < device_path.size()) {
        size_t j = device_path.find('/', i);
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
    std::string out = base;
    for (std::string_view part : parts) {
        out += '/';
        out += part;
    }
    return out;
}

}  // namespace device
