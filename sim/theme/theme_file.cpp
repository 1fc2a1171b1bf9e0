/*
 * Copies a theme file into a private temporary folder, has Foundation read the copy through its
 * device path, and returns the dictionary together with a plain value made from it. One static
 * CheckRoot serves every call, so calls share a single place for the copy and clear it before and
 * after use. When no dictionary comes back, unreadable_reason examines the original file, not the
 * copy, to find words for the failure.
 */
#include "theme/theme_file.h"

#include <unistd.h>

#include <cstdlib>
#include <system_error>

#include "Foundation/Foundation.h"
#include "common/theme_reading.h"
#include "platform/device_fs.h"
#include "plist/limits.h"
#include "plist/plist.h"

namespace sim::theme {

namespace fs = std::filesystem;

namespace {

// The device's name for the copy that read_theme_file places under the root; the relative path
// spelled out there must stay the same as this one.
constexpr const char* theme_device_path = "/var/mobile/Library/Preferences/lodrel.vantrictheme.plist";

// The tool's device root, made once and removed when the process ends.
class CheckRoot {
public:
    // mkdtemp writes the final name into `pattern`, which is why it is a local array. If it fails,
    // m_path stays empty, and read_theme_file takes that as the sign that there is no folder.
    CheckRoot() {
        char pattern[] = "/tmp/vantric-theme-check-XXXXXX";
        if (!::mkdtemp(pattern)) return;
        m_path = pattern;
        std::error_code ec;
        fs::create_directories(m_path / "var/mobile/Library/Preferences", ec);
        device::set_root(m_path.string());
    }
    ~CheckRoot() {
        std::error_code ec;
        if (!m_path.empty()) fs::remove_all(m_path, ec);
    }
    const fs::path& path() const { return m_path; }

private:
    fs::path m_path;
};

// Why a file that Foundation would not read gives no dictionary.
std::string unreadable_reason(const fs::path& file) {
    // Goes from the cheapest test to the dearest, and checks the size before parsing, so an
    // oversized file is not read. The shift by 20 turns bytes into MiB: 1048576 gives 1.
    std::error_code ec;
    const fs::file_status status = fs::status(file, ec);
    if (ec || !fs::exists(status)) return "no such file";
    if (!fs::is_regular_file(status)) return "not a regular file";
    if (fs::file_size(file, ec) > plist::Limits{}.max_bytes)
        return "larger than the " + std::to_string(plist::Limits{}.max_bytes >> 20) + " MiB a property list may have";
    if (::access(file.c_str(), R_OK) != 0) return "not readable";
    std::optional<plist::Value> value = plist::read_file(file.string());
    if (!value) return "not a property list (XML or binary), or beyond the reader's bounds";
    return std::string("its root is ") + kind_words(value->kind()) + ", not a dictionary";
}

}  // namespace

const char* kind_words(plist::Kind kind) {
    switch (kind) {
    case plist::Kind::Boolean: return "a Boolean";
    case plist::Kind::Integer:
    case plist::Kind::Real: return "a number";
    case plist::Kind::String: return "a text";
    case plist::Kind::Date: return "a date";
    case plist::Kind::Data: return "data";
    case plist::Kind::Uid: return "a reference";
    case plist::Kind::Array: return "an array";
    case plist::Kind::Dictionary: return "a dictionary";
    }
    // For a kind outside the cases above; the switch has no default.
    return "a value";
}

ReadTheme read_theme_file(const fs::path& file) {
    static CheckRoot check_root;
    ReadTheme read;
    std::error_code ec;
    const fs::path copy = check_root.path() / "var/mobile/Library/Preferences/lodrel.vantrictheme.plist";
    // copy_file without an overwrite option fails when its target exists, so a leftover copy has
    // to go first.
    fs::remove(copy, ec);
    const bool regular = fs::is_regular_file(file, ec) && fs::file_size(file, ec) <= plist::Limits{}.max_bytes;
    if (check_root.path().empty() || !regular || !fs::copy_file(file, copy, ec)) {
        read.problem = unreadable_reason(file);
        if (check_root.path().empty()) read.problem = "no temporary folder for reading it";
        return read;
    }
    AutoreleasePool pool;
    read.root = common::theme_reading::read_dictionary(theme_device_path);
    // Done before the result is looked at, so no copy stays behind on either outcome.
    fs::remove(copy, ec);
    if (!read.root) {
        read.problem = unreadable_reason(file);
        return read;
    }
    read.value = ns::to_plist_value(read.root.get());
    return read;
}

}  // namespace sim::theme
