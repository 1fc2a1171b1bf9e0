/*
 * Carries out a parsed scenario line by line against one simulated device, stopping at the first
 * line that fails. Before boot, commands fill the device configuration or change files in the
 * device root; boot consumes both, and from then on commands either read the state or act on the
 * device. Each action is followed by the work due at that instant, so the next line sees its
 * effects. Failures are printed where they are found and travel up as a plain false, so a caller
 * must not report them again. The public class only forwards to Impl.
 */
#include "runner/scenario_runner.h"

#include <fstream>
#include <ostream>

#include "UIKit/uikit_control.h"
#include "dispatch/dispatch_control.h"
#include "json/json_path.h"
#include "json/json_writer.h"
#include "runner/device_root.h"
#include "runner/narrator.h"
#include "runner/person.h"
#include "runner/targets.h"
#include "screenshot/screenshot.h"
#include "springboard/device.h"
#include "springboard/device_control.h"
#include "springboard/device_readout.h"
#include "state/inspector.h"
#include "state/state_dump.h"
#include "state/tree_dump.h"

namespace sim::runner {

namespace fs = std::filesystem;
using scenario::Command;
using scenario::Verb;

namespace {

// Numbers of an expectation compare within this.
constexpr double expect_tolerance = 1e-9;

// Makes a file-name piece from a step's text: letters and digits are lowered, and each run of
// other characters becomes one dash. "Open Settings!" becomes "open-settings-", and the trailing
// dash is then trimmed. Leading punctuation adds nothing, and a text that leaves nothing gives
// "step".
std::string slug(const std::string& text) {
    std::string out;
    for (char c : text) {
        unsigned char u = static_cast<unsigned char>(c);
        if (std::isalnum(u)) out += static_cast<char>(std::tolower(u));
        else if (!out.empty() && out.back() != '-') out += '-';
        // Stops at 40 characters; the trim after the loop also covers a cut that lands right after
        // a dash.
        if (out.size() >= 40) break;
    }
    while (!out.empty() && out.back() == '-') out.pop_back();
    return out.empty() ? "step" : out;
}

// Keeps a large object or array found by an expectation from flooding the error stream; the limit
// counts bytes, and the ellipsis comes on top of it.
std::string shortened(std::string text, std::size_t limit = 400) {
    if (text.size() > limit) text = text.substr(0, limit) + "…";
    return text;
}

// Whether a command acts on the device (and so is narrated and followed by the
// work that falls due at that instant).
bool acts(Verb verb) {
    // A new verb counts as an action unless it is listed here, so a verb that only reads must be
    // added both to this list and to the inner switch in execute.
    switch (verb) {
    case Verb::state:
    case Verb::tree:
    case Verb::screenshot:
    case Verb::expect:
    case Verb::step:
        return false;
    default:
        return true;
    }
}

}  // namespace

// Holds the scenario and both streams by reference, so they must outlive the runner; the options
// are its own copy.
class ScenarioRunner::Impl {
public:
    Impl(const scenario::Scenario& scenario, RunOptions options, std::ostream& out, std::ostream& err)
        : m_scenario(scenario), m_options(std::move(options)), m_out(out), m_err(err) {
        // Without a summary the narrator stays empty, which is why each use of it is guarded.
        if (m_options.summary) m_narrator.emplace(out);
    }

    bool run();
    bool booted() const { return m_booted; }
    std::optional<std::string> screenshot(const fs::path& file, double scale);
    // A relative name lands under out_dir, an absolute one is taken as it stands.
    fs::path output_path(const std::string& name) const {
        fs::path path(name);
        return path.is_absolute() ? path : m_options.out_dir / path;
    }

private:
    // Answers false in every case, so that a caller can report and give up in one `return
    // fail(...)`.
    bool fail(const Command& command, const std::string& message) {
        m_err << m_scenario.file << ":" << command.line << ": " << message << "\n";
        return false;
    }
    // For problems that belong to no line, such as the device root or the final state file.
    bool fail_plain(const std::string& message) {
        m_err << m_scenario.file << ": " << message << "\n";
        return false;
    }

    bool prepare_root();
    bool execute(const Command& command);
    bool execute_setup(const Command& command);
    bool boot(const Command* command);
    bool execute_action(const Command& command);
    bool expect(const Command& command);
    bool write_text(const Command& command, const std::string& text);
    bool end_step();

    // Built anew on each call, so it shows the device as it is now; m_facts is filled in by boot
    // and means nothing before that.
    json::Value state() const { return state::build_state(m_facts); }

    const scenario::Scenario& m_scenario;
    RunOptions m_options;
    std::ostream& m_out;
    std::ostream& m_err;
    std::optional<DeviceRoot> m_root;
    // Gathered by the setup commands and handed over once in boot; a change after that reaches no
    // device.
    springboard::DeviceConfig m_config;
    state::BootFacts m_facts;
    bool m_booted = false;
    Person m_person;
    std::optional<Narrator> m_narrator;
    // Stays 0 until the first `step` line, so the steps count from 1.
    int m_step = 0;
    std::string m_step_text;
    // True from a `step` line until end_step has closed it.
    bool m_step_open = false;
};

// Must come before any command, since file and remove lines work on m_root and boot needs
// m_config.root.
bool ScenarioRunner::Impl::prepare_root() {
    std::string error;
    if (m_options.device_dir) m_root = DeviceRoot::use_existing(*m_options.device_dir, m_options.template_dir, &error);
    else m_root = DeviceRoot::make_fresh(m_options.template_dir, &error);
    if (!m_root) return fail_plain(error);
    std::error_code ec;
    // Only a warning: a root given by the user may lack the folder on purpose, and the device can
    // still boot without the product.
    if (!m_root->temporary() && !fs::is_directory(m_root->host_path("/Library/MobileSubstrate/DynamicLibraries"), ec))
        m_err << "vantric-sim: the device root " << m_root->path().string()
              << " has no /Library/MobileSubstrate/DynamicLibraries; the product will not load\n";
    // Only a temporary root needs keeping. The path is printed because the user has no other way
    // to learn where it was made.
    if (m_options.keep && m_root->temporary()) {
        m_root->keep();
        m_err << "vantric-sim: the device root is kept at " << m_root->path().string() << "\n";
    }
    m_config.root = m_root->path().string();
    return true;
}

// The order matters: root, commands, the optional late boot, the last step's end, then the final
// state. A failure at any point skips all that follows, the open step's screenshot included.
bool ScenarioRunner::Impl::run() {
    if (!prepare_root()) return false;
    for (const Command& command : m_scenario.commands)
        if (!execute(command)) return false;
    // Comes before end_step, so that a scenario without a boot line can still get its last step's
    // screenshot.
    if (!m_booted && m_options.boot_if_needed && !boot(nullptr)) return false;
    // No further `step` line comes to close the last step, so it is closed here.
    if (!end_step()) return false;
    // The state is built only if somebody will see it, and once, so the file and the summary
    // agree.
    if (m_booted && (m_narrator || !m_options.final_state_file.empty())) {
        json::Value final_state = state();
        if (!m_options.final_state_file.empty()) {
            fs::path path = output_path(m_options.final_state_file);
            std::error_code ec;
            fs::create_directories(path.parent_path(), ec);
            std::ofstream file(path, std::ios::binary | std::ios::trunc);
            file << json::write(final_state) << "\n";
            if (!file) return fail_plain("cannot write " + path.string());
            if (m_narrator) m_narrator->note("full state: " + path.string());
        }
        if (m_narrator) m_narrator->final_state(final_state);
    }
    return true;
}

bool ScenarioRunner::Impl::execute(const Command& command) {
    // Handled ahead of the boot check, so steps may also group setup lines. The step before is
    // closed first, while m_step and m_step_text still name it.
    if (command.verb == Verb::step) {
        if (!end_step()) return false;
        ++m_step;
        m_step_text = command.name;
        m_step_open = true;
        if (m_narrator) m_narrator->begin_step(m_step, command.name);
        return true;
    }
    // Until the device is up, everything but step and boot is taken as setup.
    if (!m_booted) {
        if (command.verb == Verb::boot) return boot(&command);
        return execute_setup(command);
    }
    // Reads leave the narrator and the due work alone, so looking at the state does not change it.
    if (!acts(command.verb)) {
        switch (command.verb) {
        case Verb::state: return write_text(command, json::write(state()) + "\n");
        case Verb::tree: return write_text(command, state::tree_dump());
        case Verb::expect: return expect(command);
        case Verb::screenshot: {
            fs::path path = output_path(command.name);
            if (auto problem = screenshot(path, command.scale)) return fail(command, "screenshot: " + *problem);
            return true;
        }
        default: return true;
        }
    }
    if (m_narrator) m_narrator->before(command);
    if (!execute_action(command)) return false;
    // Work the action queued for this same instant runs now; without this, a following `expect`
    // would see the state before it. The clock does not move.
    dispatch_control::run_due();
    if (m_narrator) m_narrator->after();
    return true;
}

// Configuration lines only change m_config, where a second os, idiom or screen line replaces the
// first while apps add up. File and remove lines change the device root at once, in scenario
// order.
bool ScenarioRunner::Impl::execute_setup(const Command& command) {
    switch (command.verb) {
    case Verb::os: m_config.os_version = command.os; return true;
    case Verb::idiom: m_config.idiom = command.idiom; return true;
    case Verb::screen: m_config.screen_size = command.screen; return true;
    case Verb::app: m_config.apps.push_back(command.app); return true;
    case Verb::file:
        if (auto problem = m_root->add_file(command.device_path, command.host_path)) return fail(command, "file: " + *problem);
        return true;
    case Verb::remove:
        if (auto problem = m_root->remove(command.device_path)) return fail(command, "remove: " + *problem);
        return true;
    case Verb::without_class: m_config.absent_classes.insert(command.name); return true;
    case Verb::keepalive: m_config.keep_alive_manager = true; return true;
    default: return fail(command, "internal: a device command after boot");
    }
}

// A null command means run() boots on its own, in which case errors carry no line number and the
// narrator gets no before/after pair.
bool ScenarioRunner::Impl::boot(const Command* command) {
    if (m_narrator && command) m_narrator->before(*command);
    std::string error;
    auto report = springboard::boot(m_config, &error);
    if (!report) {
        if (command) return fail(*command, "boot: " + error);
        return fail_plain("boot: " + error);
    }
    // Set only after a successful boot, since it opens the way to state, screenshots and actions.
    // The facts are filled in before the due work runs.
    m_booted = true;
    m_facts.os = m_config.os_version;
    m_facts.idiom = m_config.idiom;
    m_facts.boot_time = dispatch_control::now();
    m_facts.loaded_libraries = report->loader.loaded;
    // applicationDidFinishLaunching: is queued for this instant; the overlay is up
    // once it has run.
    dispatch_control::run_due();
    // A library that fails to load is reported but does not fail the boot.
    for (const std::string& failed : report->loader.failed) m_err << "vantric-sim: a library failed to load: " << failed << "\n";
    if (m_narrator) {
        std::string libraries;
        for (const std::string& path : report->loader.loaded)
            libraries += (libraries.empty() ? "" : ", ") + fs::path(path).filename().string();
        CGRect screen = uikit_control::screen_bounds();
        // A patch of 0 is left out: 14.2.0 reads "OS 14.2", while 14.2.1 is given in full.
        m_narrator->note("device: OS " + std::to_string(m_config.os_version.major) + "." +
                         std::to_string(m_config.os_version.minor) +
                         (m_config.os_version.patch ? "." + std::to_string(m_config.os_version.patch) : "") + ", " +
                         (m_config.idiom == 1 ? "pad" : "phone") + " " + number_words(screen.size.width) + "x" +
                         number_words(screen.size.height) + ", loaded " + (libraries.empty() ? "no libraries" : libraries));
        if (command) m_narrator->after();
    }
    return true;
}

bool ScenarioRunner::Impl::execute_action(const Command& c) {
    // Turns a gesture's optional reason into the bool the commands answer: no reason is success, a
    // reason is reported behind the command's word.
    auto refused = [&](const std::optional<std::string>& problem) {
        return problem ? fail(c, c.source.substr(0, c.source.find(' ')) + ": " + *problem) : true;
    };
    // The first word of the source line, as the user typed it. With no space, find gives npos and
    // substr takes the whole line.
    auto verb = [&] { return c.source.substr(0, c.source.find(' ')); };
    // Finds the floating window for c.window and then a point in it through the given finder. Both
    // failures are reported here, so callers only write `point && ...` and a missing point ends as
    // false without a second message.
    auto window_target = [&](auto find) -> std::optional<CGPoint> {
        std::string error;
        UIView* window = floating_window(c.window, &error);
        if (!window) {
            fail(c, verb() + ": " + error);
            return std::nullopt;
        }
        Target target = find(window);
        if (!target.point) {
            fail(c, verb() + ": " + target.error);
            return std::nullopt;
        }
        return target.point;
    };
    // Accepts a scene's own identifier or an id from which the default scene identifier can be
    // formed, in that order. When neither names a scene, the message lists those there are.
    auto scene_id = [&](const std::string& id) -> std::optional<std::string> {
        if (springboard::scene(id)) return id;
        std::string fallback = springboard::default_scene_identifier(id);
        if (springboard::scene(fallback)) return fallback;
        std::string names;
        for (const auto& scene : springboard::scenes()) names += (names.empty() ? "" : ", ") + scene.identifier;
        fail(c, verb() + ": no scene for " + id + " (scenes: " + (names.empty() ? "none" : names) + ")");
        return std::nullopt;
    };

    switch (c.verb) {
    case Verb::wait:
        // The clock runs through the whole stretch here; the run_due in execute then covers the
        // instant it stops at.
        advance_clock(seconds_to_ns(c.seconds));
        return true;
    case Verb::touch_down: return refused(m_person.touch_down(c.point));
    case Verb::touch_move: return refused(m_person.touch_move(c.point));
    case Verb::touch_up: return refused(m_person.touch_up());
    case Verb::tap: return refused(m_person.tap(c.point));
    case Verb::doubletap: return refused(m_person.double_tap(c.point));
    case Verb::longpress: return refused(m_person.long_press(c.point, c.seconds));
    case Verb::drag: return refused(m_person.drag(c.point, c.to, c.steps));
    case Verb::switcher:
        // An open switcher counts as success, so a repeated `switcher` line does no harm.
        if (!springboard::switcher_visible() && !springboard::open_switcher())
            return fail(c, "switcher: the app switcher cannot open (its classes are absent on this device)");
        return true;
    case Verb::home:
        springboard::close_quick_action_menu();
        springboard::close_switcher();
        return true;
    case Verb::longpress_card: {
        Target target = card_point(c.name);
        if (!target.point) return fail(c, "longpress-card: " + target.error);
        return refused(m_person.long_press(*target.point, c.seconds));
    }
    case Verb::quickaction: {
        // Checked first, because with the switcher in front the press would not land on the icon.
        if (springboard::switcher_visible())
            return fail(c, "quickaction: the app switcher covers the home screen (`home` first)");
        Target icon = icon_point(c.name);
        if (!icon.point) return fail(c, "quickaction: " + icon.error);
        // A real long press instead of opening the menu directly, so the touch handling is
        // exercised as it would be by a person.
        if (auto problem = m_person.long_press(*icon.point, scenario::default_long_press_seconds))
            return fail(c, "quickaction: " + *problem);
        // A visible menu is not enough: it must belong to the app that was pressed.
        if (!springboard::quick_action_menu_visible() || springboard::quick_action_menu_bundle_identifier() != c.name)
            return fail(c, "quickaction: the long press on the " + app_name(c.name) + " icon opened no quick-action menu");
        // Looked up only now, because the rows exist only while the menu is open.
        Target row = menu_row_point(c.title);
        if (!row.point) {
            // The menu is closed before the failure is reported, so it does not stay over the home
            // screen.
            springboard::close_quick_action_menu();
            return fail(c, "quickaction: " + row.error);
        }
        return refused(m_person.tap(*row.point));
    }
    case Verb::button: {
        auto point = window_target([&](UIView* w) { return button_point(w, c.part); });
        return point && refused(m_person.tap(*point));
    }
    case Verb::title_tap: {
        auto point = window_target([](UIView* w) { return title_bar_point(w); });
        return point && refused(m_person.tap(*point));
    }
    case Verb::title_drag: {
        auto point = window_target([](UIView* w) { return title_bar_point(w); });
        // Here c.to is an offset from the start, unlike in `drag`, where it is a point. From (100,
        // 50), an offset of (30, -20) ends at (130, 30).
        return point && refused(m_person.drag(*point, CGPoint{point->x + c.to.x, point->y + c.to.y}, c.steps));
    }
    case Verb::stretch_drag: {
        auto point = window_target([](UIView* w) { return stretch_point(w); });
        return point && refused(m_person.drag(*point, CGPoint{point->x + c.to.x, point->y + c.to.y}, c.steps));
    }
    case Verb::stretch_doubletap: {
        auto point = window_target([](UIView* w) { return stretch_point(w); });
        return point && refused(m_person.double_tap(*point));
    }
    case Verb::orientation: springboard::turn_device(c.orientation); return true;
    case Verb::statusbar: springboard::set_status_bar_orientation(c.orientation); return true;
    case Verb::layers: {
        auto id = scene_id(c.name);
        if (!id) return false;
        if (!springboard::set_scene_layers(*id, c.layers)) return fail(c, "layers: the scene " + *id + " refused the layers");
        return true;
    }
    case Verb::scene: {
        auto id = scene_id(c.name);
        if (!id) return false;
        // Frame and orientation are each optional and applied in this order. If the orientation is
        // refused, a frame already set stays.
        if (c.frame && !springboard::set_scene_frame(*id, *c.frame)) return fail(c, "scene: the frame was refused");
        if (c.scene_orientation && !springboard::set_scene_orientation(*id, *c.scene_orientation))
            return fail(c, "scene: the orientation was refused");
        return true;
    }
    case Verb::launch:
        if (!springboard::launch_app(c.name, c.suspended)) return fail(c, "launch: " + c.name + " is not installed");
        return true;
    case Verb::terminate:
        if (!springboard::terminate_app(c.name)) return fail(c, "terminate: " + c.name + " is not installed or not running");
        return true;
    // Reached only by a verb that acts() lets through without a case above, as a newly added one
    // would be.
    default:
        return fail(c, "internal: " + c.source + " is not an action");
    }
}

// A path that does not resolve fails with the resolver's reason, apart from a value that differs.
// The tolerance lets a computed 0.30000000000000004 match a written 0.3.
bool ScenarioRunner::Impl::expect(const Command& c) {
    json::Value now = state();
    json::PathResult found = json::resolve(now, c.name);
    if (!found.value) return fail(c, "expect " + c.name + ": " + found.error);
    if (!json::equal(*found.value, c.expected, expect_tolerance))
        return fail(c, "expect " + c.name + " == " + c.expected_text + ": got " +
                           shortened(json::write(*found.value, json::Style::compact)));
    return true;
}

// Without a name the text goes to the output stream, flushed at once so that it keeps its place
// among what others write.
bool ScenarioRunner::Impl::write_text(const Command& c, const std::string& text) {
    if (c.name.empty()) {
        m_out << text;
        m_out.flush();
        return true;
    }
    fs::path path = output_path(c.name);
    std::error_code ec;
    if (!path.parent_path().empty()) fs::create_directories(path.parent_path(), ec);
    std::ofstream file(path, std::ios::binary | std::ios::trunc);
    if (!file) return fail(c, "cannot write " + path.string());
    file << text;
    // Closing flushes the buffer, so a full disk shows up in the check after it and not silently
    // in the destructor.
    file.close();
    if (!file) return fail(c, "cannot write " + path.string());
    return true;
}

std::optional<std::string> ScenarioRunner::Impl::screenshot(const fs::path& path, double scale) {
    if (!m_booted) return "the device has not booted";
    return screenshot::write(path, scale);
}

// Does nothing without an open step, so run() can call it regardless. The flag is cleared before
// the screenshot, so a failed one is not tried again.
bool ScenarioRunner::Impl::end_step() {
    if (!m_step_open) return true;
    m_step_open = false;
    if (!m_options.step_screenshots || !m_booted) return true;
    char number[16];
    // Step 3, "Open Settings", gives 03-open-settings.png; the padding keeps files in step order
    // up to 99.
    std::snprintf(number, sizeof number, "%02d", m_step);
    fs::path path = output_path(std::string(number) + "-" + slug(m_step_text) + ".png");
    if (auto problem = screenshot(path, 2)) return fail_plain("step " + std::to_string(m_step) + ": screenshot: " + *problem);
    if (m_narrator) m_narrator->note("screenshot: " + path.string());
    else m_out << path.string() << "\n";
    return true;
}

ScenarioRunner::ScenarioRunner(const scenario::Scenario& scenario, RunOptions options, std::ostream& out, std::ostream& err)
    : m_impl(std::make_unique<Impl>(scenario, std::move(options), out, err)) {}
// Defined here because unique_ptr needs the complete Impl to delete it, and the header only
// declares it.
ScenarioRunner::~ScenarioRunner() = default;
bool ScenarioRunner::run() { return m_impl->run(); }
bool ScenarioRunner::booted() const { return m_impl->booted(); }
std::optional<std::string> ScenarioRunner::screenshot(const fs::path& file, double scale) {
    return m_impl->screenshot(file, scale);
}
fs::path ScenarioRunner::output_path(const std::string& name) const { return m_impl->output_path(name); }

}  // namespace sim::runner
