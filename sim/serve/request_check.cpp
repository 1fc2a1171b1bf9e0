/*
 * Checks the JSON bodies of touch and control requests and turns each into either a refusal with
 * status 400 and a message or the parsed request with a "kind" added. Both entry points first let
 * `object_of` parse the body and reject unknown members, then test the values that the phase or
 * action calls for. The first problem found is the one reported. A status of zero means the
 * request passed, and callers must look at it before using the request.
 */
#include "serve/request_check.h"

#include <cmath>
#include <set>

#include "platform/os_version.h"
#include "serve/base64.h"
#include "serve/launch_settings.h"

namespace sim::serve {

namespace {

constexpr std::size_t longest_identifier = 200;
constexpr std::size_t longest_name = 200;
constexpr double largest_coordinate = 100'000;

Checked refuse(std::string message) {
    Checked checked;
    checked.status = 400;
    checked.message = std::move(message);
    return checked;
}

// The body as an object with only the allowed members; the refusal otherwise.
Checked object_of(std::string_view body, const std::set<std::string>& allowed) {
    // With exceptions turned off, bad JSON comes back as a discarded value, which the next line
    // tests.
    json::Value value = json::Value::parse(body, nullptr, false);
    if (value.is_discarded()) return refuse("the body is not JSON");
    if (!value.is_object()) return refuse("the body must be a JSON object");
    for (const auto& [key, member] : value.items())
        if (!allowed.count(key)) return refuse("unknown member \"" + key + "\"");
    // Only the form of the identifier is checked here, not whether such a page is open.
    if (!value.contains("page") || !value["page"].is_string() || value["page"].get<std::string>().empty())
        return refuse("\"page\" must name the page (its identifier from the event stream)");
    Checked checked;
    checked.request = std::move(value);
    return checked;
}

// A missing member fails just as a wrong type does; the bound holds for both signs and includes
// 100,000 itself.
bool finite_number(const json::Value& value, const char* key) {
    auto it = value.find(key);
    return it != value.end() && it->is_number() && std::isfinite(it->get<double>()) &&
           std::fabs(it->get<double>()) <= largest_coordinate;
}

bool whole_in(const json::Value& value, const char* key, long low, long high) {
    auto it = value.find(key);
    if (it == value.end() || !it->is_number()) return false;
    const double v = it->get<double>();
    // A whole number written as 2.0 passes and 2.5 does not, because the value is compared with
    // its floor rather than by its JSON type.
    return std::isfinite(v) && v == std::floor(v) && v >= low && v <= high;
}

// Returns the first problem, or nothing. A null "os", "idiom", "screen" or "theme" is accepted
// like a missing one, but "themeName" must be a string whenever it is present.
std::optional<std::string> check_restart(json::Value& request) {
    if (request.contains("os")) {
        const json::Value& os = request["os"];
        if (!os.is_null()) {
            if (!os.is_string()) return "\"os\" must be a version such as \"15.0\"";
            const std::string text = os.get<std::string>();
            // The point is required separately, so a bare "15" is refused whatever the parser
            // makes of it.
            if (text.find('.') == std::string::npos || !device::parse_os_version(text))
                return "\"os\": bad version \"" + text + "\" (major.minor or major.minor.patch)";
        }
    }
    if (request.contains("idiom") && !request["idiom"].is_null() &&
        (!request["idiom"].is_string() || (request["idiom"] != "phone" && request["idiom"] != "pad")))
        return "\"idiom\" must be \"phone\" or \"pad\"";
    if (request.contains("screen") && !request["screen"].is_null()) {
        const json::Value& screen = request["screen"];
        if (!screen.is_string()) return "\"screen\" must be WxH in points, such as \"390x844\"";
        const std::string text = screen.get<std::string>();
        std::size_t x = text.find('x');
        // Gives 0 for any unusable side, which cannot be mistaken for a size because sizes start
        // at 1.
        auto side = [](const std::string& s) {
            // The character test keeps out signs, spaces, exponents and hexadecimal, which strtod
            // would accept. "1.2.3" gets through it, but strtod stops at the second point and the
            // check of `end` refuses it.
            if (s.empty() || s.size() > 8 || s.find_first_not_of("0123456789.") != std::string::npos) return 0.0;
            char* end = nullptr;
            double v = std::strtod(s.c_str(), &end);
            return end && *end == '\0' && v >= 1 && v <= 10'000 ? v : 0.0;
        };
        // The split is at the first "x"; a second one lands in the height and fails the character
        // test. A missing "x" is tested first, as there is then no position to split at.
        if (x == std::string::npos || side(text.substr(0, x)) == 0 || side(text.substr(x + 1)) == 0)
            return "\"screen\" must be WxH in points, 1 to 10000 a side, such as \"390x844\"";
    }
    if (request.contains("theme") && !request["theme"].is_null()) {
        const json::Value& theme = request["theme"];
        if (!theme.is_string()) return "\"theme\" must be the theme file in base64, or null";
        const std::string text = theme.get<std::string>();
        // Base64 turns each 3 bytes, or part of 3, into 4 characters, so 262,144 bytes need
        // 349,528. Measuring the text first avoids decoding one that is too long.
        if (text.size() > (max_theme_bytes + 2) / 3 * 4) return "the theme file is larger than 256 KiB";
        auto bytes = base64_decode(text);
        if (!bytes) return "\"theme\" is not base64";
        if (bytes->empty()) return "the theme file is empty";
    }
    if (request.contains("themeName")) {
        const json::Value& name = request["themeName"];
        if (!name.is_string() || name.get<std::string>().size() > longest_name) return "\"themeName\" must be a short text";
        // The cast matters: where char is signed, the bytes of non-ASCII UTF-8 letters are
        // negative and would count as control characters.
        for (char c : name.get<std::string>())
            if (static_cast<unsigned char>(c) < 0x20) return "\"themeName\" must be one line";
    }
    return std::nullopt;
}

}  // namespace

// Accepts 1 to 200 characters. The cast is needed because isalnum is undefined for negative values
// other than EOF.
bool is_identifier(std::string_view word) {
    if (word.empty() || word.size() > longest_identifier) return false;
    for (char c : word)
        if (!(std::isalnum(static_cast<unsigned char>(c)) || c == '.' || c == '-' || c == '_')) return false;
    return true;
}

Checked check_touch(std::string_view body) {
    Checked checked = object_of(body, {"page", "phase", "x", "y"});
    if (checked.status) return checked;
    json::Value& request = checked.request;
    if (!request.contains("phase") || !request["phase"].is_string()) return refuse("\"phase\" must be down, move or up");
    const std::string phase = request["phase"].get<std::string>();
    if (phase == "up") {
        if (request.contains("x") || request.contains("y")) return refuse("a touch up takes no point (the finger lifts where it is)");
    } else if (phase == "down" || phase == "move") {
        if (!finite_number(request, "x") || !finite_number(request, "y"))
            return refuse("\"x\" and \"y\" must be finite numbers (screen points)");
    } else {
        return refuse("\"phase\" must be down, move or up, not \"" + phase + "\"");
    }
    // A body cannot set "kind" itself, since `object_of` refuses it as unknown; the value always
    // comes from here.
    request["kind"] = "touch";
    return checked;
}

Checked check_control(std::string_view body) {
    // This list is the union over all actions; the table below then narrows it to what the given
    // action takes.
    Checked checked = object_of(body, {"page", "action", "value", "app", "layers", "os", "idiom", "screen", "theme",
                                       "themeName"});
    if (checked.status) return checked;
    json::Value& request = checked.request;
    if (!request.contains("action") || !request["action"].is_string()) return refuse("\"action\" is missing");
    const std::string action = request["action"].get<std::string>();
    // The members each action takes besides page and action.
    static const std::map<std::string, std::set<std::string>> members = {
        {"switcher", {}},          {"home", {}},           {"pause", {}},      {"resume", {}},
        {"step", {}},              {"orientation", {"value"}}, {"statusbar", {"value"}},
        {"speed", {"value"}},      {"launch", {"app"}},    {"terminate", {"app"}},
        {"layers", {"app", "layers"}},    {"record", {}},         {"stop-recording", {}},
        {"restart", {"os", "idiom", "screen", "theme", "themeName"}},
    };
    auto row = members.find(action);
    if (row == members.end()) return refuse("unknown action \"" + action + "\"");
    // Catches members that are known but belong elsewhere, such as "app" sent with "speed".
    for (const auto& [key, member] : request.items())
        if (key != "page" && key != "action" && !row->second.count(key))
            return refuse("\"" + key + "\" does not go with " + action);
    if ((action == "orientation" || action == "statusbar") && !whole_in(request, "value", 1, 4))
        return refuse("\"value\" must be an orientation 1 to 4");
    if (action == "speed") {
        auto it = request.find("value");
        // The range is written as a negated test so that a NaN, for which both comparisons are
        // false, would be refused too.
        if (it == request.end() || !it->is_number() || !(it->get<double>() >= 0.1 && it->get<double>() <= 1))
            return refuse("\"value\" must be a speed from 0.1 to 1");
    }
    // The table decides who needs an identifier: an action that lists "app" must also have it.
    if (row->second.count("app")) {
        if (!request.contains("app") || !request["app"].is_string() || !is_identifier(request["app"].get<std::string>()))
            return refuse("\"app\" must be an app or scene identifier (letters, digits, '.', '-', '_')");
    }
    if (action == "layers") {
        auto it = request.find("layers");
        if (it == request.end() || !it->is_array() || it->size() > 3) return refuse("\"layers\" must be a list of up to three kinds");
        std::set<std::string> seen;
        // An empty list passes. The type is tested before the text is taken out, and `insert`
        // reports false for a kind already seen, so ["app", "app"] is refused.
        for (const json::Value& kind : *it) {
            if (!kind.is_string() || (kind != "app" && kind != "external" && kind != "keyboard") ||
                !seen.insert(kind.get<std::string>()).second)
                return refuse("\"layers\" holds app, external and keyboard, each at most once");
        }
    }
    if (action == "restart")
        if (auto problem = check_restart(request)) return refuse(*problem);
    request["kind"] = "control";
    return checked;
}

}  // namespace sim::serve
