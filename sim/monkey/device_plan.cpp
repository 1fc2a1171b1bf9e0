/*
 * Draws the scenario lines that set up and boot one device, and the random files those lines copy
 * in. After the system's two lines, plan_device draws the apps, the file changes, the keepalive
 * and the absent classes from one random source in that order. Adding, dropping or moving a draw
 * therefore changes what is drawn after it for the same seed. Lines and files are returned side by
 * side, tied by the file names, and writing the files to disk is left to the caller.
 */
#include "monkey/device_plan.h"

#include "monkey/plist_maker.h"
#include "springboard/device.h"

namespace sim::monkey {
namespace {

struct AppChoice {
    const char* bundle_identifier;
    const char* name;
};

// A few apps of every kind of name (short, long, with spaces, not ASCII).
constexpr AppChoice s_apps[] = {
    {"com.example.notes", "Notes"},
    {"com.example.maps", "Maps"},
    {"com.example.music", "Music"},
    {"com.example.mail", "Mail"},
    {"com.example.photos", "Photos and Videos of a Very Long Name"},
    {"org.example.café", "Café"},
};

constexpr const char* s_layer_lists[] = {"app", "app,external", "app,keyboard", "external", "keyboard",
                                         "app,external,keyboard", "none", "keyboard,app,app"};

std::string frame_words(RandomSource& random) {
    // Mostly on screen; sometimes anywhere the language allows.
    const bool wild = random.chance(0.15);
    const double reach = wild ? 10'000 : 1'200;
    const double x = random.real(wild ? -reach : -50, reach, 1);
    const double y = random.real(wild ? -reach : -50, reach, 1);
    const double w = random.real(0.5, wild ? 10'000 : 1'400, 1);
    const double h = random.real(0.5, wild ? 10'000 : 1'400, 1);
    return "frame=" + number_text(x) + "," + number_text(y) + "," + number_text(w) + "," + number_text(h);
}

std::string app_line(RandomSource& random, const AppChoice& app) {
    std::string line = std::string("app ") + app.bundle_identifier + " \"" + app.name + "\"";
    if (random.chance(0.6)) line += " running";
    if (random.chance(0.3)) line += " " + frame_words(random);
    if (random.chance(0.3)) line += " orientation=" + std::to_string(random.between(1, 4));
    if (random.chance(0.4)) line += std::string(" layers=") + random.pick(std::span<const char* const>(s_layer_lists));
    if (random.chance(0.2)) line += random.chance(0.5) ? " medusa=yes" : " medusa=no";
    // The upper bound is drawn first: one time in ten the delay may go up to 5, otherwise up to
    // 1.5.
    if (random.chance(0.4)) line += " launch=" + number_text(random.real(0, random.chance(0.1) ? 5 : 1.5, 2));
    if (random.chance(0.2)) line += random.chance(0.5) ? " shortcuts=none" : " shortcuts=\"Compose,Search\"";
    return line;
}

std::vector<std::string> chosen_apps(RandomSource& random) {
    std::vector<std::string> apps;
    const long count = random.between(1, static_cast<long>(std::size(s_apps)));
    std::vector<std::size_t> order(std::size(s_apps));
    for (std::size_t i = 0; i < order.size(); ++i) order[i] = i;
    // Shuffles the indexes, of which the first count are then kept, so an app cannot appear twice:
    // an order starting 3, 0 with a count of 2 gives mail and notes.
    for (std::size_t i = order.size(); i > 1; --i) std::swap(order[i - 1], order[random.below(i)]);
    order.resize(static_cast<std::size_t>(count));
    for (std::size_t index : order) apps.push_back(s_apps[index].bundle_identifier);
    return apps;
}

// An identifier that is not in the table falls back to the first app, so there is an app to refer
// to in any case; those from chosen_apps are found.
const AppChoice& app_choice(const std::string& bundle_identifier) {
    for (const AppChoice& app : s_apps)
        if (bundle_identifier == app.bundle_identifier) return app;
    return s_apps[0];
}

}  // namespace

FileChange random_file_change(RandomSource& random, const std::vector<std::string>& apps, FileNames& names,
                              Removal removal) {
    FileChange change;
    const std::uint64_t kind = random.below(10);
    // Of ten kinds, 0 to 4 give a theme, 5 to 8 a scale mode and 9 a default theme. The later
    // comparisons of path are between pointers, which works because path is set from these same
    // constants.
    const char* path = kind < 5 ? theme_path : kind < 9 ? scale_mode_path : default_theme_path;
    // The chance is drawn before the removal rule is looked at, so the rule does not change how
    // many draws this test takes.
    if (random.chance(0.15) && (removal == Removal::any || (removal == Removal::default_theme_only && path == default_theme_path))) {
        change.line = std::string("remove ") + path;
        return change;
    }
    HostFile file;
    file.name = names.next();
    file.bytes = path == scale_mode_path ? random_scale_mode(random, apps) : random_theme(random);
    change.line = std::string("file ") + path + " " + file.name;
    change.files.push_back(std::move(file));
    return change;
}

DevicePlan plan_device(RandomSource& random, const scenario::System& system, FileNames& names) {
    DevicePlan plan;
    plan.lines.push_back("os " + scenario::os_text(system.os));
    plan.lines.push_back(std::string("idiom ") + scenario::idiom_name(system.idiom));
    plan.apps = chosen_apps(random);
    for (const std::string& app : plan.apps) plan.lines.push_back(app_line(random, app_choice(app)));
    const long file_changes = random.chance(0.5) ? random.between(1, 3) : 0;
    Removal removal = Removal::default_theme_only;
    for (long i = 0; i < file_changes; ++i) {
        FileChange change = random_file_change(random, plan.apps, names, removal);
        // After one removal the rest of the plan may only put files in place.
        if (change.line.rfind("remove ", 0) == 0) removal = Removal::none;
        plan.lines.push_back(change.line);
        for (HostFile& file : change.files) plan.files.push_back(std::move(file));
    }
    if (random.chance(0.3)) plan.lines.push_back("keepalive");
    if (random.chance(0.08)) {
        const std::vector<std::string> classes = springboard::platform_class_names();
        const long absent = random.between(1, 2);
        // An empty class list adds no line, and nothing is drawn from it.
        for (long i = 0; i < absent && !classes.empty(); ++i)
            plan.lines.push_back("without-class " + classes[random.below(classes.size())]);
    }
    // Last, because DeviceRun reads the lines after boot with another parser and counts them as
    // events.
    plan.lines.push_back("boot");
    return plan;
}

}  // namespace sim::monkey
