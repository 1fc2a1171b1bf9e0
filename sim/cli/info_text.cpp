/*
 * Builds the plain text that describes what the simulator models. Each section is a function that
 * appends lines to one shared string, so the order of the calls is the order of the report. The
 * facts come from the springboard tables, functions and default-constructed structs rather than
 * from text kept here, so a change to the model shows up in the report. Only the theme section
 * reads a file, and a failure there becomes a line of the report instead of stopping it.
 */
#include "cli/info_text.h"

#include <algorithm>
#include <cstdio>

#include "common/theme_keys.h"
#include "json/json_writer.h"
#include "plist/plist.h"
#include "runner/words.h"
#include "springboard/device.h"
#include "springboard/models.h"

#ifndef VANTRIC_SIM_VERSION
// Must be a string literal, also when the build defines it, because info_text() joins it to its
// neighbours by literal concatenation.
#define VANTRIC_SIM_VERSION "0"
#endif

namespace sim::cli {
namespace {

namespace keys = common::theme_keys;

// Where the product reads its default theme on the device.
constexpr const char* default_theme_path = "var/mobile/Library/Preferences/lodrel.vantricthemedefault.plist";

// Minor is always written, patch only when it is not zero: 15.0.0 gives "15.0", 16.1.2 gives
// "16.1.2".
std::string version_words(device::OSVersion v) {
    return std::to_string(v.major) + "." + std::to_string(v.minor) + (v.patch ? "." + std::to_string(v.patch) : "");
}

std::string size_words(CGSize size) { return runner::number_words(size.width) + " x " + runner::number_words(size.height); }

// Two columns: a label, then text from a fixed column.
void row(std::string& out, const std::string& label, const std::string& text, std::size_t column = 28) {
    out += "  " + label;
    // The two leading blanks count towards the column: "process" (7) with column 28 gets 19
    // blanks. The comparison comes before the subtraction because the sizes are unsigned and would
    // wrap round; a label that reaches the column still gets one blank.
    out.append(label.size() + 2 < column ? column - label.size() - 2 : 1, ' ');
    out += text + "\n";
}

void versions(std::string& out) {
    out += "OS versions (`os`, from " + version_words(springboard::oldest_modelled_version) +
           "; default 15.0): from each version on, the home screen's classes differ so:\n";
    std::vector<springboard::VersionDifference> rows = springboard::version_differences();
    // Stable, so differences that begin with the same version keep the order of the springboard's
    // table.
    std::stable_sort(rows.begin(), rows.end(), [](const auto& a, const auto& b) { return a.since < b.since; });
    row(out, version_words(springboard::oldest_modelled_version), "the oldest modelled: none of the differences below", 10);
    for (const auto& difference : rows) {
        row(out, version_words(difference.since), difference.from, 10);
        // The empty label puts the earlier behaviour directly under the new one.
        row(out, "", "(before: " + difference.before + ")", 10);
    }
    out += "  A later version has every difference of the versions before it.\n";
}

void idioms(std::string& out) {
    const auto& rows = springboard::idiom_traits();
    // Turns the table on its side: one line per trait, one cell per idiom. Cells are padded to 20
    // characters; a cell of 20 or more gets a single blank and pushes the later ones right. The
    // blanks after the last cell are dropped.
    auto line = [&](const std::string& label, auto text_of) {
        std::string text;
        for (const auto& traits : rows) {
            std::string cell = text_of(traits);
            text += cell + std::string(cell.size() < 20 ? 20 - cell.size() : 1, ' ');
        }
        while (!text.empty() && text.back() == ' ') text.pop_back();
        row(out, label, text, 40);
    };
    auto yes_no = [](bool value) { return std::string(value ? "yes" : "no"); };
    out += "\nidioms (`idiom`; default phone), what differs between their home screens:\n";
    // The heading line: no label, so the idiom names stand above their cells.
    line("", [](const auto& t) { return std::string(t.name); });
    line("default screen (`screen`)", [](const auto& t) { return size_words(t.default_screen); });
    line("icons a row", [](const auto& t) { return std::to_string(t.icon_columns); });
    line("switcher cards a row", [](const auto& t) { return std::to_string(t.switcher_columns); });
    line("status bar height", [](const auto& t) { return runner::number_words(t.status_bar_height); });
    line("dock", [](const auto& t) { return std::string(t.dock_spans_screen ? "spans the screen" : "centred"); });
    line("upside down turns status bar", [&](const auto& t) { return yes_no(t.status_bar_follows_upside_down); });
    line("landscape screen: apps start", [](const auto& t) {
        return std::string(t.landscape_screen_starts_apps_landscape ? "in landscape" : "in portrait");
    });
}

void default_apps(std::string& out) {
    // Default-constructed, so the rows show the initial values of AppConfig itself.
    const springboard::AppConfig app;
    std::string shortcuts;
    // Unset titles are treated as an empty list, and both end up as "none" below.
    for (const std::string& title : app.shortcut_titles.value_or(std::vector<std::string>{}))
        shortcuts += (shortcuts.empty() ? "" : ", ") + json::quote(title);
    out += "\ndefault apps (`app ID \"Name\"` with nothing more):\n";
    row(out, "process", app.running_at_boot ? "running at boot" : "not running at boot");
    row(out, "layers", runner::layer_words(app.layers));
    row(out, "split-screen capable", std::string(app.medusa_capable ? "yes" : "no") + " (medusa=)");
    // Converted to double before dividing, which keeps the fraction: 500'000'000 ns is 0.5 s.
    row(out, "launch to scene", runner::number_words(double(app.launch_delay_ns) / 1e9) + " s (launch=)");
    row(out, "quick actions", shortcuts.empty() ? "none" : shortcuts);
    out += "  the scene's frame and orientation, by idiom and screen:\n";
    for (const auto& traits : springboard::idiom_traits()) {
        std::vector<CGSize> screens{traits.default_screen};
        // Such an idiom gets a second row with the sides swapped, since the frame and orientation
        // depend on the screen's shape as well.
        if (traits.landscape_screen_starts_apps_landscape)
            screens.push_back(CGSizeMake(traits.default_screen.height, traits.default_screen.width));
        for (CGSize screen : screens) {
            long orientation = springboard::default_interface_orientation(traits.idiom, screen);
            row(out, std::string(traits.name) + " " + size_words(screen),
                "frame " + runner::rect_words(springboard::default_scene_frame(screen)) + ", " +
                    runner::interface_orientation_name(orientation) + " (" + std::to_string(orientation) + ")");
        }
    }
}

// Never fails: a null group or an absent key gives "missing", so callers can pass on the result of
// a failed lookup unchecked. The value is tried as a real, an integer and then a boolean, and the
// first that fits is printed.
std::string number_at(const plist::Value* group, const char* key) {
    const plist::Value* value = group ? group->find(key) : nullptr;
    if (!value) return "missing";
    if (auto real = value->as_real()) return json::format_number(*real);
    if (auto integer = value->as_int64()) return std::to_string(*integer);
    if (auto flag = value->as_bool()) return *flag ? "true" : "false";
    return "not a number";
}

// The row says which keys are read for this element, and only those are printed. A null element
// still gives a full line, with "missing" for each value.
std::string element_words(const plist::Value* element, const keys::ElementKeys& row) {
    const plist::Value* colour = element ? element->find(keys::color_group) : nullptr;
    std::string text = "Color (";
    for (std::size_t i = 0; i < std::size(keys::color_keys); ++i)
        text += (i ? ", " : "") + number_at(colour, keys::color_keys[i]);
    text += ")";
    const plist::Value* frame = element ? element->find(keys::frame_group) : nullptr;
    if (row.frame.size() == 1) {
        // The enum value is used as an index, so frame_key_names must keep the order of the enum.
        const char* key = keys::frame_key_names[static_cast<std::size_t>(row.frame[0])];
        text += ", Frame." + std::string(key) + " " + number_at(frame, key);
    } else {
        text += ", Frame (";
        for (std::size_t i = 0; i < row.frame.size(); ++i)
            text += (i ? ", " : "") + number_at(frame, keys::frame_key_names[static_cast<std::size_t>(row.frame[i])]);
        text += ")";
    }
    // These keys sit directly in the element, not in its colour or frame group.
    if (row.corner_radius == keys::Read::yes) text += ", CornerRadius " + number_at(element, keys::corner_radius_key);
    if (row.right_anchor == keys::Read::yes) text += ", RightAnchor " + number_at(element, keys::right_anchor_key);
    if (row.font_size == keys::Read::yes) text += ", FontSize " + number_at(element, keys::font_size_key);
    return text;
}

void default_theme(std::string& out, const std::filesystem::path& template_dir) {
    // The default path has to stay relative: joining an absolute one would discard template_dir.
    const std::filesystem::path path = template_dir / default_theme_path;
    out += "\nthe installed default theme (" + path.string() + "), the keys the product reads:\n";
    // The path is already in the heading by now, so a failed read still shows which file was
    // tried.
    auto theme = plist::read_dictionary_file(path.string());
    if (!theme) {
        out += "  cannot be read (build the product, or name the template with --template DIR)\n";
        return;
    }
    row(out, keys::dark_mode_key, number_at(&*theme, keys::dark_mode_key), 17);
    // Goes through the product's elements, not the file's: one absent from the file still gets its
    // row, and extra entries in the file are not shown.
    for (const keys::ElementKeys& element : keys::elements)
        row(out, element.name, element_words(theme->find(element.name), element), 17);
}

}  // namespace

std::string version_text() { return std::string("vantric-sim ") + VANTRIC_SIM_VERSION + "\n"; }

std::string info_text(const std::filesystem::path& template_dir) {
    std::string out = "vantric-sim " VANTRIC_SIM_VERSION ": what the simulated home screen models\n\n";
    // The title ends with a blank line, so this section adds none; the later ones begin with their
    // own newline.
    versions(out);
    idioms(out);
    default_apps(out);
    default_theme(out, template_dir);
    return out;
}

}  // namespace sim::cli
