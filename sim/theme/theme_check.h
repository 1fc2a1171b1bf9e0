#pragma once

// `vantric-sim theme check`: a theme file read exactly as the main library reads
// it (the platform's property-list reader through Foundation, the product's key
// table of common/theme_keys.h and its conversions of common/theme_reading.h), and
// each problem a theme author would want to hear of, with its key path:
//
//   unreadable   the file is no dictionary: the default theme file is used instead
//   unknown      an element or key the product never reads, with the nearest known
//                name ("did you mean `Color`?")
//   kind         a value of another kind than the key takes, and what it reads as
//   range        a colour component above 1 (probably written 0-255), a negative or
//                non-finite number
//   no-effect    a key the product ignores: TitleBar.Frame.X/Y/Width other than
//                the bar it builds (0, 0, 100), darkmode in the theme file,
//                FontSize under a button, RightAnchor or CornerRadius where the
//                element reads none
//   invisible    a missing value that makes something transparent or zero-sized
//   outside      an element's frame beyond the 100-point bar or its height
//   overlap      elements that overlap in the bar at its design width (100) or in a
//                window of a typical width (195, the first frame on a phone); the
//                title label, which widens with the bar and takes no touches, only
//                counts at the typical width
//
// The installed default theme file is checked as such (its name, or --default):
// there `darkmode` is the dark-mode flag.
//
// Thread rule: main thread only (it reads through Foundation and lays the bar out
// with UIKit); no device needs to boot.

#include <filesystem>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

namespace sim::theme {

enum class Role { theme, default_theme };

inline constexpr const char* theme_file_name = "lodrel.vantrictheme.plist";
inline constexpr const char* default_theme_file_name = "lodrel.vantricthemedefault.plist";

// The default theme's role for a file of its name, the theme's otherwise.
Role role_for(const std::filesystem::path& file);

struct Problem {
    std::string path;  // the key path ("CloseButton.Color.Red"), "" for the file
    std::string kind;  // as in the table above
    std::string message;
};

struct CheckReport {
    std::string file;
    Role role = Role::theme;
    bool readable = false;
    std::vector<Problem> problems;
};

CheckReport check_theme_file(const std::filesystem::path& file, Role role);

// "FILE: PATH: message" a line each, then a count; or "FILE: no problems".
std::string text_report(const CheckReport& report);
nlohmann::ordered_json json_report(const CheckReport& report);

}  // namespace sim::theme
