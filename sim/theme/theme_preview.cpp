/*
 * Draws one theme on several simulated devices and gathers the screenshots on a contact sheet.
 * write_preview gives each row of s_devices a numbered folder with a scenario in it, starts this
 * same program on all of them, and then waits for them in the same order. A child saves a state
 * file and a picture for each shot under the shot's name, and the sheet is built by looking for
 * those names; the state gives the crop and the size in the label. A failed child or write makes
 * the result 1, but a sheet is still attempted from what is there.
 */
#include "theme/theme_preview.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <fstream>
#include <ostream>
#include <sstream>
#include <tuple>
#include <vector>

#include "json/json_reader.h"
#include "json/json_path.h"
#include "plist/plist.h"
#include "screenshot/drawing_module.h"
#include "theme/theme_check.h"

extern char** environ;

namespace sim::theme {

namespace fs = std::filesystem;

namespace {

constexpr const char* preferences = "/var/mobile/Library/Preferences/";
// Used for the screenshots, the crop and the sheet alike; window_crop turns points into pixels
// with it, so the pictures must be taken at this same scale.
constexpr double picture_scale = 2;
constexpr double tile_margin = 10;  // points around the window
// The chrome is all in the title bar: a tile shows the window's top, no taller.
constexpr double tile_height = 180;

struct Device {
    const char* label;
    const char* idiom;
    double screen_width;
    bool dark;
};

const Device s_devices[] = {
    {"phone", "phone", 390, false},
    {"phone, dark mode", "phone", 390, true},
    {"pad", "pad", 820, false},
    {"pad, dark mode", "pad", 820, true},
};

struct Shot {
    const char* name;   // the files' stem
    const char* label;  // the tile's label
    bool in_dark;       // also taken in dark mode
};

// scenario() picks these by index while write_preview loops over them, so a shot moved or inserted
// here needs its index changed there.
const Shot s_shots[] = {
    {"first", "first frame", true},
    {"unlocked", "lock off", false},
    {"floor", "floor", false},
    {"wide", "wide", false},
    {"minimised", "minimised", true},
};

// Puts a backslash before quotes and backslashes, so that a path with spaces or quotes stays one
// word of the scenario: a"b becomes "a\"b".
std::string quoted(const fs::path& path) {
    std::string text = path.string(), out = "\"";
    for (char c : text) out += c == '"' || c == '\\' ? std::string("\\") + c : std::string(1, c);
    return out + "\"";
}

void take(std::ostringstream& s, const Shot& shot, bool dark) {
    // The same condition skips the tile in write_preview; the two must agree, or the sheet would
    // hold empty tiles.
    if (dark && !shot.in_dark) return;
    s << "state " << shot.name << ".json\nscreenshot " << shot.name << ".png scale=" << picture_scale << "\n";
}

// The story each device tells; the wide window spans the screen but 40 points.
std::string scenario(const Device& device, const fs::path& theme, const fs::path& dark_default) {
    std::ostringstream s;
    s << "idiom " << device.idiom << "\n"
      << "app com.example.notes \"Notes\" running\n"
      << "file " << preferences << theme_file_name << " " << quoted(theme) << "\n";
    // A device that is not dark keeps the default theme that comes with the template.
    if (device.dark) s << "file " << preferences << default_theme_file_name << " " << quoted(dark_default) << "\n";
    s << "boot\nswitcher\nlongpress-card com.example.notes\nwait 0.3\n";
    take(s, s_shots[0], device.dark);
    // The three shots in this block are not taken in dark mode, so dark devices skip the steps
    // that lead to them as well.
    if (!device.dark) {
        s << "stretch 0 doubletap\nwait 0.3\n";
        take(s, s_shots[1], false);
        // The drag is far longer than any screen in s_devices, so the window ends at its smallest.
        // The next one then widens it: 390 - 40 - 100 = 250 points on a phone, which from a width
        // of 100 gives 350, the screen but 40 points.
        s << "stretch 0 drag -4000 0\nwait 0.1\n";
        take(s, s_shots[2], false);
        // In small steps, so little of the drag goes to the pan's start.
        s << "stretch 0 drag " << device.screen_width - 40 - 100 << " 0 50\nwait 0.1\n";
        take(s, s_shots[3], false);
    }
    s << "button 0 min\nwait 0.3\n";
    take(s, s_shots[4], device.dark);
    return s.str();
}

// The installed default theme with its darkmode flag exchanged, as XML.
std::optional<std::string> dark_default_theme(const fs::path& template_dir, std::string* error) {
    // The leading slash is cut off because joining an absolute path to template_dir would replace
    // it instead of extending it.
    const fs::path installed = template_dir / (std::string(preferences).substr(1) + default_theme_file_name);
    std::optional<plist::Value> value = plist::read_dictionary_file(installed.string());
    if (!value) {
        *error = "the device template has no readable default theme file (" + installed.string() + ")";
        return std::nullopt;
    }
    plist::Dictionary& entries = *value->as_dictionary();
    bool found = false;
    for (plist::Entry& entry : entries) {
        if (entry.key != "darkmode") continue;
        entry.value = plist::Value::boolean(!entry.value.as_bool().value_or(false));
        found = true;
    }
    // An absent flag counts as false and so becomes true, as does one that as_bool gives no answer
    // for.
    if (!found) entries.push_back({"darkmode", plist::Value::boolean(true)});
    return plist::to_xml(*value);
}

bool write_text(const fs::path& path, const std::string& text) {
    std::ofstream file(path, std::ios::binary | std::ios::trunc);
    file << text;
    // Closed before the state is tested, so that an error in writing out the last buffered bytes
    // is noticed too.
    file.close();
    return static_cast<bool>(file);
}

// Starts `self run SCENARIO --out DIR --template T`, its output in DIR/log.txt.
pid_t spawn_child(const PreviewOptions& options, const fs::path& folder) {
    const std::string log = (folder / "log.txt").string();
    std::vector<std::string> words = {options.self, "run", (folder / "preview.scenario").string(), "--out",
                                      folder.string(), "--template", options.template_dir.string()};
    // argv holds pointers into `words`, which must stay unchanged until posix_spawn has returned.
    // The list has to end with a null pointer.
    std::vector<char*> argv;
    for (std::string& word : words) argv.push_back(word.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    // Comes after standard output is opened on the log, so both streams land in that one file.
    posix_spawn_file_actions_adddup2(&actions, STDOUT_FILENO, STDERR_FILENO);
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    pid_t pid = -1;
    // posix_spawn does not search PATH, so options.self has to be a usable path. A pid of -1 marks
    // a child that did not start.
    if (posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ) != 0) pid = -1;
    posix_spawn_file_actions_destroy(&actions);
    return pid;
}

// A file that cannot be opened gives an empty text, which the state readers then fail to parse and
// treat as no window.
std::string read_text(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// The window's rectangle on the screenshot, in pixels with the margin, from the
// state written beside it; nothing when there is no window.
std::optional<std::array<int, 4>> window_crop(const fs::path& state_file) {
    json::ParseResult state = json::parse(read_text(state_file));
    if (!state.value) return std::nullopt;
    json::PathResult frame = json::resolve(*state.value, "windows.0.screenFrame");
    if (!frame.value || !frame.value->is_array() || frame.value->size() != 4) return std::nullopt;
    const json::Value& f = *frame.value;
    auto px = [](double points) { return static_cast<int>(std::floor(points * picture_scale)); };
    const double x = f[0].get<double>() - tile_margin, y = f[1].get<double>() - tile_margin;
    const double w = f[2].get<double>() + 2 * tile_margin;
    const double h = std::min(f[3].get<double>(), tile_height) + 2 * tile_margin;
    // The size is the difference of two rounded edges, not a rounded size, so the far edge lands
    // on the right pixel. A window at x 20, 195 wide, gives x = 10 and w = 215 in points, and in
    // pixels 20 and 450 - 20 = 430.
    return std::array<int, 4>{px(x), px(y), px(x + w) - px(x), px(y + h) - px(y)};
}

// Gives the window's size as in " · 195 x 300", or nothing when the state or the window is
// missing, so the label is then just the shot's name.
std::string width_words(const fs::path& state_file) {
    json::ParseResult state = json::parse(read_text(state_file));
    if (!state.value) return "";
    json::PathResult frame = json::resolve(*state.value, "windows.0.frame");
    if (!frame.value || !frame.value->is_array() || frame.value->size() != 4) return "";
    std::ostringstream out;
    out << " · " << (*frame.value)[2].get<double>() << " x " << (*frame.value)[3].get<double>();
    return out.str();
}

}  // namespace

int write_preview(const PreviewOptions& options, std::ostream& out, std::ostream& err) {
    const std::string name = options.theme_file.string();
    std::error_code ec;
    if (!fs::is_regular_file(options.theme_file, ec)) {
        err << name << ": no such theme file\n";
        return 1;
    }
    std::string error;
    const drawing::Module* module = screenshot::drawing_module(&error);
    if (!module) {
        err << "vantric-sim theme preview: " << error << "\n";
        return 1;
    }
    std::optional<std::string> dark = dark_default_theme(options.template_dir, &error);
    if (!dark) {
        err << "vantric-sim theme preview: " << error << "\n";
        return 1;
    }
    char pattern[] = "/tmp/vantric-theme-preview-XXXXXX";
    if (!::mkdtemp(pattern)) {
        err << "vantric-sim theme preview: no temporary folder\n";
        return 1;
    }
    const fs::path work = pattern;
    // The scenario carries this path to a child, so it is made absolute to mean the same file
    // there.
    const fs::path theme = fs::absolute(options.theme_file, ec);
    const fs::path dark_file = work / "dark-default.plist";
    bool ok = write_text(dark_file, *dark);

    std::vector<pid_t> children;
    // All children are started before the first is waited for, so they run side by side.
    for (std::size_t d = 0; d < std::size(s_devices); ++d) {
        const fs::path folder = work / std::to_string(d);
        fs::create_directories(folder, ec);
        // The write stands left of `&& ok` so that it happens even after an earlier failure.
        ok = write_text(folder / "preview.scenario", scenario(s_devices[d], theme, dark_file)) && ok;
        children.push_back(spawn_child(options, folder));
    }
    drawing::SheetSpec sheet;
    sheet.title = "Theme preview: " + options.theme_file.filename().string();
    sheet.scale = picture_scale;
    for (std::size_t d = 0; d < std::size(s_devices); ++d) {
        int status = -1;
        // The test matters: waitpid with -1 would wait for whichever child ends first and take its
        // status.
        if (children[d] > 0) ::waitpid(children[d], &status, 0);
        const fs::path folder = work / std::to_string(d);
        const bool child_ok = children[d] > 0 && WIFEXITED(status) && WEXITSTATUS(status) == 0;
        if (!child_ok) {
            ok = false;
            // The child's log is copied out here because the folder may be removed at the end.
            err << name << ": the " << s_devices[d].label << " could not be drawn:\n" << read_text(folder / "log.txt");
        }
        drawing::SheetRowSpec& row = sheet.rows.emplace_back();
        row.label = s_devices[d].label;
        for (const Shot& shot : s_shots) {
            if (s_devices[d].dark && !shot.in_dark) continue;
            drawing::SheetTileSpec& tile = row.tiles.emplace_back();
            const fs::path state = folder / (std::string(shot.name) + ".json");
            tile.label = shot.label + width_words(state);
            std::optional<std::array<int, 4>> crop = window_crop(state);
            // The tile keeps its label and place in the row, so the columns still line up.
            if (!crop) continue;  // an empty tile
            tile.png = (folder / (std::string(shot.name) + ".png")).string();
            std::tie(tile.crop_x, tile.crop_y, tile.crop_w, tile.crop_h) = std::tuple((*crop)[0], (*crop)[1], (*crop)[2], (*crop)[3]);
        }
    }
    fs::create_directories(options.out_dir, ec);
    const fs::path sheet_path = options.out_dir / preview_file_name;
    if (auto problem = module->write_contact_sheet(sheet, sheet_path.string())) {
        err << name << ": " << *problem << "\n";
        ok = false;
    } else {
        // The sheet's path is the one thing written to `out`; problems and the note on kept
        // folders go to `err`.
        out << sheet_path.string() << "\n";
    }
    if (options.keep) err << "vantric-sim: the preview's devices are kept at " << work.string() << "\n";
    else fs::remove_all(work, ec);
    return ok ? 0 : 1;
}

}  // namespace sim::theme
