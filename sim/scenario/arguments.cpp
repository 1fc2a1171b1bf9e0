/*
 * Checks and converts single arguments of a scenario line for the verbs that use them. The methods
 * share one pattern: on success they fill the out parameter and answer true, on failure they leave
 * it alone and answer false with the reason recorded through the value reader. A caller checks
 * arity first, because arg does not check its index.
 */
#include "scenario/arguments.h"

#include "platform/root_directory.h"

namespace sim::scenario {

bool Arguments::arity(std::size_t low, std::size_t high, const char* usage) {
    if (count() < low || count() > high) return fail(verb_word() + ": expected `" + usage + "`");
    return true;
}

bool Arguments::point(std::size_t first, CGPoint& out, const char* what) {
    auto x = m_values.coordinate(arg(first), what);
    if (!x) return false;
    // Both coordinates are read before out is written, so a bad second one leaves no half-changed
    // point.
    auto y = m_values.coordinate(arg(first + 1), what);
    if (!y) return false;
    out = CGPoint{*x, *y};
    return true;
}

bool Arguments::identifier(std::size_t i, const char* what, std::string& out) {
    if (arg(i).empty()) return fail(verb_word() + ": the " + what + " is empty");
    out = arg(i);
    return true;
}

bool Arguments::device_path(std::size_t i, std::string& out) {
    const std::string& path = arg(i);
    if (path.empty() || path[0] != '/')
        return fail(verb_word() + ": the device path \"" + path + "\" must be absolute (start with /)");
    // Compares whole parts between slashes: "/a/../b" is refused at its third part, while "/a..b"
    // passes. A trailing slash yields one last empty part.
    for (std::size_t start = 0; start <= path.size();) {
        std::size_t slash = path.find('/', start);
        std::string part = path.substr(start, slash == std::string::npos ? std::string::npos : slash - start);
        if (part == "..") return fail(verb_word() + ": the device path \"" + path + "\" may not contain ..");
        if (slash == std::string::npos) break;
        start = slash + 1;
    }
    std::optional<std::string> relative = device::relative_device_path(path);
    if (!relative) return fail(verb_word() + ": the device path \"" + path + "\" is not a device path");
    if (relative->empty()) return fail(verb_word() + ": the device path \"" + path + "\" names the device root itself");
    out = path;
    return true;
}

bool Arguments::host_path(std::size_t i, std::string& out) {
    if (arg(i).empty()) return fail(verb_word() + ": the host path is empty");
    std::filesystem::path host(arg(i));
    // The normalising works on the text alone, so the file need not exist.
    out = (host.is_absolute() ? host : m_folder / host).lexically_normal().string();
    return true;
}

bool Arguments::hold(std::size_t i, double& out) {
    // A missing argument is a success that leaves the caller's default in out.
    if (count() <= i) return true;
    auto hold = m_values.seconds(arg(i), "the hold", max_hold_seconds, false);
    if (!hold) return false;
    out = *hold;
    return true;
}

bool Arguments::steps(std::size_t i, long& out) {
    if (count() <= i) return true;
    auto steps = m_values.integer(arg(i), "steps", 1, max_drag_steps);
    if (!steps) return false;
    out = *steps;
    return true;
}

}  // namespace sim::scenario
