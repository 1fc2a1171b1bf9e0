// The theme check: the file's structure walked against the product's key table,
// values read with the product's own conversions, the bar's geometry laid out by
// UIKit at the design width and at a typical window width.

#include "theme/theme_check.h"

#include <array>
#include <cmath>
#include <iterator>
#include <sstream>

#include "Foundation/Foundation.h"
#include "common/theme_keys.h"
#include "common/theme_reading.h"
#include "scenario/nearest_word.h"
#include "theme/bar_layout.h"
#include "theme/theme_file.h"

namespace sim::theme {

namespace fs = std::filesystem;
namespace keys = common::theme_keys;
using keys::Element;
using keys::ElementKeys;
using keys::FrameKey;
using keys::Read;

namespace {

// What each element is to a person, by Element.
constexpr const char* s_nouns[] = {"close button", "minimise button", "maximise button",
                                   "title bar",    "title",           "stretch handle"};
// Catches a noun added or dropped, but not a changed order: noun() indexes s_nouns by the Element
// value, so the words must stand in the enum's order.
static_assert(std::size(s_nouns) == std::size(keys::elements));

// Every key an element may hold, whichever reads it.
constexpr const char* s_element_keys[] = {keys::color_group, keys::frame_group, keys::corner_radius_key,
                                          keys::right_anchor_key, keys::font_size_key};

// The bar the window builds, which TitleBar.Frame's other keys would describe.
constexpr double built_bar_origin = 0;

const char* noun(const ElementKeys& e) { return s_nouns[static_cast<std::size_t>(e.element)]; }

std::string code(std::string_view name) { return "`" + std::string(name) + "`"; }

// A stream's default format keeps six significant digits and drops trailing zeros: 100.0 gives
// "100" and 128.0 / 255 gives "0.501961".
std::string number_text(double value) {
    std::ostringstream out;
    out << value;
    return out.str();
}

const char* kind_words(const plist::Value& v) { return theme::kind_words(v.kind()); }

// A Boolean does not count, so `true` under a numeric key is reported as a wrong kind.
bool is_number(const plist::Value& v) { return v.kind() == plist::Kind::Integer || v.kind() == plist::Kind::Real; }

// Tries the signed form before the unsigned one, which is left for integers too large for int64.
// The closing 0 says nothing about the value: the callers ask is_number first, directly or through
// check_number, so a text is not compared as if it were 0.
double raw_number(const plist::Value& v) {
    if (auto real = v.as_real()) return *real;
    if (auto integer = v.as_int64()) return static_cast<double>(*integer);
    if (auto big = v.as_uint64()) return static_cast<double>(*big);
    return 0;
}

std::string join(const std::string& a, std::string_view b) { return a + "." + std::string(b); }

// Whether a number below 0 is worth reporting. The X and Y of a frame use `any`, since an offset
// may be negative and check_inside judges where it leads.
enum class Sign { any, non_negative };

// Holds the theme in two forms. m_value, the plain value tree, tells which keys are there and of
// what kind; m_root, the Foundation dictionary, goes to the product's conversions and tells what
// number or flag comes out. The structure checks walk the first. The geometry is computed from the
// second alone, so a mistyped or missing value takes part in the layout just as the product reads
// it.
class Checker {
public:
    Checker(id root, const plist::Value& value, Role role, std::vector<Problem>& out)
        : m_root(root), m_value(value), m_role(role), m_out(out) {}

    // The order here is the order of the report: the root's keys, then the elements as the table
    // lists them, then the geometry. The root must already be known to be a dictionary, because
    // check_root_keys dereferences as_dictionary() without a test.
    void run() {
        check_root_keys();
        for (const ElementKeys& e : keys::elements) check_element(e);
        check_geometry();
    }

private:
    void add(std::string path, const char* kind, std::string message) {
        m_out.push_back({std::move(path), kind, std::move(message)});
    }

    // The value the product reads at this path.
    double read_number(std::initializer_list<const char*> path) const {
        return common::theme_reading::number(m_root, path);
    }
    bool read_boolean(std::initializer_list<const char*> path) const {
        return common::theme_reading::boolean(m_root, path);
    }

    // `path` is where the problem is filed and `name` the last key on it. A near match replaces
    // the whole message, so `what` shows only when nothing is close: "unknown key `Foo`: it is
    // never read" against "`Colour`: did you mean `Color`?".
    void unknown(const std::string& path, std::string_view name, std::span<const char* const> known, const char* what) {
        std::string message = "unknown " + std::string(what) + " " + code(name);
        const std::vector<std::string_view> candidates(known.begin(), known.end());
        if (auto near = scenario::nearest_word(name, candidates)) message = code(name) + ": did you mean " + code(*near) + "?";
        else message += ": it is never read";
        add(path, "unknown", message);
    }

    void check_root_keys() {
        std::vector<const char*> known;
        for (const ElementKeys& e : keys::elements) known.push_back(e.name);
        // Joins the candidates so that a misspelt dark-mode key can get a suggestion too.
        known.push_back(keys::dark_mode_key);
        for (const plist::Entry& entry : *m_value.as_dictionary()) {
            bool element = false;
            for (const ElementKeys& e : keys::elements) element = element || entry.key == e.name;
            // Known elements are passed over here; check_element looks them up by name, which also
            // lets it notice one that is absent.
            if (element) continue;
            if (entry.key == keys::dark_mode_key) {
                check_dark_mode(entry.value);
                continue;
            }
            unknown(entry.key, entry.key, known, "element");
        }
    }

    // In the theme role the value's kind is not looked at, since the key itself is the problem
    // there. In the default role the value is judged as a flag.
    void check_dark_mode(const plist::Value& value) {
        if (m_role == Role::theme) {
            add(keys::dark_mode_key, "no-effect",
                "has no effect in the theme file: dark mode is read from the default theme file only");
            return;
        }
        check_boolean(keys::dark_mode_key, value, {keys::dark_mode_key});
    }

    // Returns at once when the element is missing or no dictionary, so the author gets one problem
    // for the element and not one for each value it lacks. Otherwise the keys that are present are
    // judged first, then those that are absent.
    void check_element(const ElementKeys& e) {
        const plist::Value* element = m_value.find(e.name);
        if (!element) {
            add(e.name, "invisible", "missing: the " + std::string(noun(e)) + " is transparent" +
                                         (e.element == Element::title_bar ? " and has no height" : " and has no size"));
            return;
        }
        if (!element->as_dictionary()) {
            add(e.name, "kind", std::string("is ") + kind_words(*element) +
                                    ", not a dictionary: every value of the " + noun(e) + " reads as 0");
            return;
        }
        for (const plist::Entry& entry : *element->as_dictionary()) check_element_key(e, entry);
        check_missing(e, *element);
    }

    void check_element_key(const ElementKeys& e, const plist::Entry& entry) {
        const std::string path = join(e.name, entry.key);
        if (entry.key == keys::color_group) return check_color(e, entry.value);
        if (entry.key == keys::frame_group) return check_frame(e, entry.value);
        struct Single {
            const char* key;
            Read read;
            bool boolean;
        };
        // Pairs each single-valued key with whether this element reads it and whether it is a
        // flag. A new key of this sort needs a row here and an entry in s_element_keys; without
        // the row it falls through to unknown().
        const Single singles[] = {{keys::corner_radius_key, e.corner_radius, false},
                                  {keys::right_anchor_key, e.right_anchor, true},
                                  {keys::font_size_key, e.font_size, false}};
        for (const Single& single : singles) {
            if (entry.key != single.key) continue;
            // An ignored key is reported as such and its value left unjudged: a text where a
            // number belongs makes no difference if nothing reads it.
            if (single.read == Read::no) {
                add(path, "no-effect", "has no effect: the " + std::string(noun(e)) + " reads no " + single.key);
            } else if (single.boolean) {
                check_boolean(path, entry.value, {e.name, single.key});
            } else {
                check_number(path, entry.value, {e.name, single.key}, Sign::non_negative);
            }
            return;
        }
        // Reached only when no row matched, since the loop returns on a match.
        unknown(path, entry.key, s_element_keys, "key");
    }

    void check_color(const ElementKeys& e, const plist::Value& color) {
        const std::string path = join(e.name, keys::color_group);
        if (!color.as_dictionary()) {
            add(path, "kind", std::string("is ") + kind_words(color) + ", not a dictionary: the " + noun(e) +
                                  " is transparent (0, 0, 0, 0)");
            return;
        }
        for (const plist::Entry& entry : *color.as_dictionary()) {
            const std::string key_path = join(path, entry.key);
            // Finds the table's own string for the key. The conversions take their path as C
            // strings, so *known is passed on below instead of entry.key.
            const char* const* known = std::find_if(std::begin(keys::color_keys), std::end(keys::color_keys),
                                                    [&](const char* k) { return entry.key == k; });
            if (known == std::end(keys::color_keys)) {
                unknown(key_path, entry.key, keys::color_keys, "colour component");
                continue;
            }
            // check_number has reported a wrong kind or an infinity by now, and skipping the rest
            // keeps infinity from being reported again as above 1. A negative component goes on,
            // but is not above 1 and so is reported once.
            if (!check_number(key_path, entry.value, {e.name, keys::color_group, *known}, Sign::non_negative)) continue;
            const double value = raw_number(entry.value);
            // A value of 128 is reported with the hint 128 / 255 = 0.501961. Exactly 1 is a full
            // component and passes.
            if (value > 1)
                add(key_path, "range",
                    "is " + number_text(value) + ", above 1: components run from 0 to 1 and are used unchanged "
                    "(written 0-255? " + number_text(value) + " / 255 = " + number_text(value / 255) + ")");
        }
    }

    void check_frame(const ElementKeys& e, const plist::Value& frame) {
        const std::string path = join(e.name, keys::frame_group);
        if (!frame.as_dictionary()) {
            add(path, "kind", std::string("is ") + kind_words(frame) + ", not a dictionary: the " + noun(e) +
                                  (e.element == Element::title_bar ? " has no height" : " has no size"));
            return;
        }
        for (const plist::Entry& entry : *frame.as_dictionary()) {
            const std::string key_path = join(path, entry.key);
            const char* const* known = std::find_if(std::begin(keys::frame_key_names), std::end(keys::frame_key_names),
                                                    [&](const char* k) { return entry.key == k; });
            if (known == std::end(keys::frame_key_names)) {
                unknown(key_path, entry.key, keys::frame_key_names, "frame key");
                continue;
            }
            // The position in frame_key_names is taken as the FrameKey value, and theme_frame
            // casts the other way, so names and enum must keep one order. Otherwise a width could
            // be judged, or laid out, as an offset.
            const auto key = static_cast<FrameKey>(known - std::begin(keys::frame_key_names));
            bool read = false;
            // e.frame lists the frame keys this element reads. A valid name that is not on the
            // list goes to check_unread_bar_key, whose message speaks of the title bar, so the key
            // table may leave frame keys out for that element only.
            for (FrameKey k : e.frame) read = read || k == key;
            if (!read) {
                check_unread_bar_key(key_path, key, entry.value);
                continue;
            }
            // Where X and Y lead outside the bar the geometry says so.
            const Sign sign = key == FrameKey::x || key == FrameKey::y ? Sign::any : Sign::non_negative;
            // A negative Width or Height is reported here; has_area, or the height test in
            // check_geometry for the bar itself, then keeps it out of the layout.
            check_number(key_path, entry.value, {e.name, keys::frame_group, *known}, sign);
        }
    }

    // TitleBar.Frame.X, Y and Width: the bar is built at (0, 0), 100 wide, and then
    // follows the window; a value that says otherwise promises what never happens.
    void check_unread_bar_key(const std::string& path, FrameKey key, const plist::Value& value) {
        // A number equal to what is built stays silent: X = 0 or Width = 100 passes and Width =
        // 120 is reported. The text "100" is reported too, as having no effect and not as a wrong
        // kind, because it is not a number.
        const double built = key == FrameKey::width ? design_bar_width : built_bar_origin;
        if (is_number(value) && raw_number(value) == built) return;
        add(path, "no-effect",
            "has no effect: the title bar is built at (0, 0), 100 points wide, and follows the window's width");
    }

    // Looks for absences alone. A group that is there but is no dictionary was reported by
    // check_color or check_frame and is passed over here. Of the colour only Alpha counts, because
    // another component read as 0 still leaves a colour that can be seen.
    void check_missing(const ElementKeys& e, const plist::Value& element) {
        const std::string name = e.name;
        const plist::Value* color = element.find(keys::color_group);
        if (!color) add(join(name, keys::color_group), "invisible", "missing: the " + std::string(noun(e)) + " is transparent");
        else if (color->as_dictionary() && !color->find("Alpha"))
            add(join(join(name, keys::color_group), "Alpha"), "invisible",
                "missing: Alpha reads as 0, so the " + std::string(noun(e)) + " is transparent");
        const plist::Value* frame = element.find(keys::frame_group);
        if (!frame) {
            add(join(name, keys::frame_group), "invisible",
                "missing: the " + std::string(noun(e)) +
                    (e.element == Element::title_bar ? " has no height, so windows show no title bar" : " has no size"));
        } else if (frame->as_dictionary()) {
            for (FrameKey key : e.frame) {
                // A missing X or Y reads as 0, which is a usable position; a missing size makes
                // the element vanish.
                if (key != FrameKey::width && key != FrameKey::height) continue;
                const char* k = keys::frame_key_names[static_cast<std::size_t>(key)];
                if (frame->find(k)) continue;
                add(join(join(name, keys::frame_group), k), "invisible",
                    "missing: reads as 0, so the " + std::string(noun(e)) +
                        (e.element == Element::title_bar ? " has no height and windows show no title bar" : " has no size"));
            }
        }
        // Asked only of elements that read a font size; for the others its absence changes
        // nothing.
        if (e.font_size == Read::yes && !element.find(keys::font_size_key))
            add(join(name, keys::font_size_key), "invisible", "missing: the " + std::string(noun(e)) + " is drawn at size 0, so it cannot be seen");
    }

    // False when the value is no number (reported).
    bool check_number(const std::string& path, const plist::Value& value, std::initializer_list<const char*> keys,
                      Sign sign) {
        // `path` is the text for the report and `keys` the same place in the form the conversion
        // takes. The "read as" figure comes from that conversion and is not assumed to be 0.
        if (!is_number(value)) {
            add(path, "kind", std::string("is ") + kind_words(value) + ", not a number: read as " +
                                  number_text(read_number(keys)));
            return false;
        }
        const double raw = raw_number(value);
        // Tested before the sign, so that minus infinity gives one problem and not two, and
        // because NaN compares false with 0 and would slip through the sign test.
        if (!std::isfinite(raw)) {
            add(path, "range", "is " + number_text(raw) + ", not a finite number: read as missing (0)");
            return false;
        }
        // Reported, yet still a number, so the result stays true and the caller may go on with it.
        if (sign == Sign::non_negative && raw < 0) add(path, "range", "is negative (" + number_text(raw) + ")");
        return true;
    }

    void check_boolean(const std::string& path, const plist::Value& value, std::initializer_list<const char*> keys) {
        // A number is accepted in place of a Boolean without remark. For other kinds the message
        // tells what the product's conversion makes of the value.
        if (value.kind() == plist::Kind::Boolean || is_number(value)) return;
        add(path, "kind", std::string("is ") + kind_words(value) + ", not a Boolean: read as " +
                              (read_boolean(keys) ? "true" : "false"));
    }

    // ---- Geometry -------------------------------------------------------------

    struct Item {
        // Points into the key table, so an Item owns nothing of the element it stands for.
        const ElementKeys* element;
        BarItem bar;
        bool touchable;
    };

    CGRect theme_frame(const ElementKeys& e) const {
        // Starts at zeros, so a frame key that the element does not read stays 0.
        CGRect r{};
        for (FrameKey key : e.frame) {
            const char* k = keys::frame_key_names[static_cast<std::size_t>(key)];
            const double v = read_number({e.name, keys::frame_group, k});
            switch (key) {
            case FrameKey::x: r.origin.x = v; break;
            case FrameKey::y: r.origin.y = v; break;
            case FrameKey::width: r.size.width = v; break;
            case FrameKey::height: r.size.height = v; break;
            }
        }
        return r;
    }

    // The comparisons are strict, so a zero or negative size has no area, and neither has NaN.
    static bool has_area(CGRect r) { return r.size.width > 0 && r.size.height > 0; }

    // The items in the title bar's drawing order (the later above).
    std::vector<Item> items() const {
        // The order carries meaning: check_overlap takes the item with the higher index as the one
        // drawn above. The title label stands last and is therefore above whichever button it
        // meets.
        const Element order[] = {Element::stretch_button, Element::close_button, Element::max_button,
                                 Element::min_button, Element::title_label};
        std::vector<Item> out;
        for (Element which : order) {
            // The table is indexed by the Element value, here and in check_geometry, so
            // keys::elements has to follow the enum's order.
            const ElementKeys& e = keys::elements[static_cast<std::size_t>(which)];
            const CGRect frame = theme_frame(e);
            // Nothing without area can overlap or stick out, so it is left out. Indexes from here
            // on count the placed items, not the elements.
            if (!has_area(frame)) continue;
            // The label's mask stays for an element that reads no RightAnchor; for one that does,
            // the flag picks between the two anchor masks.
            UIViewAutoresizing mask = title_label_mask;
            if (e.right_anchor == Read::yes)
                mask = read_boolean({e.name, keys::right_anchor_key}) ? right_anchor_mask : left_anchor_mask;
            out.push_back({&e, {frame, mask}, which != Element::title_label});
        }
        return out;
    }

    void check_geometry() {
        const ElementKeys& bar = keys::elements[static_cast<std::size_t>(Element::title_bar)];
        const double height = read_number({bar.name, keys::frame_group, "Height"});
        // Written as a negation so that NaN returns as well. Without a height there is no bar to
        // measure the items against.
        if (!(height > 0)) return;  // reported as missing or negative
        const std::vector<Item> placed = items();
        for (const Item& item : placed) check_inside(item, height);
        std::vector<BarItem> bar_items;
        // bar_items, narrow and wide run parallel to placed: index i means the same element in all
        // four, and check_overlap relies on that.
        for (const Item& item : placed) bar_items.push_back(item.bar);
        const std::vector<CGRect> narrow = frames_at_width(bar_items, height, design_bar_width);
        const std::vector<CGRect> wide = frames_at_width(bar_items, height, typical_window_width);
        // j starts above i, so each pair is seen once, with the item drawn later in second place.
        // Five items give 4 + 3 + 2 + 1 = 10 pairs at most.
        for (std::size_t i = 0; i < placed.size(); ++i)
            for (std::size_t j = i + 1; j < placed.size(); ++j) check_overlap(placed[i], placed[j], narrow, wide, i, j);
    }

    // Judges the frame as the theme gives it, in the bar at its design width, before any resizing.
    // Edges may touch: X 80 with Width 20 ends at 100 and fits, while X 85 with Width 20 ends at
    // 105 and is reported.
    void check_inside(const Item& item, double height) {
        const CGRect f = item.bar.frame;
        if (f.origin.x >= 0 && f.origin.y >= 0 && f.origin.x + f.size.width <= design_bar_width &&
            f.origin.y + f.size.height <= height)
            return;
        std::string message = "(" + number_text(f.origin.x) + ", " + number_text(f.origin.y) + ", " +
                              number_text(f.size.width) + ", " + number_text(f.size.height) +
                              ") reaches outside the title bar (100 x " + number_text(height) + ")";
        message += item.touchable ? ": the part outside takes no touches" : ": the part outside is cut off or drawn over the content";
        add(join(item.element->name, keys::frame_group), "outside", message);
    }

    // Items that only share an edge do not overlap: the spans 0 to 20 and 20 to 40 meet in a width
    // of 0. The 1e-9 absorbs rounding that resizing may leave.
    static bool overlap(CGRect a, CGRect b) {
        const CGRect i = CGRectIntersection(a, b);
        return !CGRectIsNull(i) && i.size.width > 1e-9 && i.size.height > 1e-9;
    }

    void check_overlap(const Item& a, const Item& b, const std::vector<CGRect>& narrow, const std::vector<CGRect>& wide,
                       std::size_t i, std::size_t j) {
        // The title label shares the 100-point bar with buttons as it widens with
        // the window; where it still overlaps one at a typical width, it is drawn over it.
        const bool touchable = a.touchable && b.touchable;
        const bool at_design = touchable && overlap(narrow[i], narrow[j]);
        const bool at_typical = overlap(wide[i], wide[j]);
        if (!at_design && !at_typical) return;
        // The widths in these words are written out, while the layout uses design_bar_width and
        // typical_window_width, so a change to either constant needs a change here. When both
        // flags hold, the two phrases are joined by "and" in one problem.
        std::string where;
        if (at_design) where = "in the bar at its design width (100 points)";
        if (at_typical) where += std::string(at_design ? " and " : "") + "in a window 195 points wide";
        // b is drawn above a.
        const std::string consequence = touchable ? ": only the " + std::string(noun(*b.element)) + ", drawn above, takes touches where they meet"
                                                  : ": the title is drawn over the " + std::string(noun(*a.element));
        // Filed under the lower item's frame, once per pair, with the upper one named in the text.
        // In a pair that is not touchable b is the title label, the one untouchable item and the
        // last in drawing order, which is why the message can say that the title is drawn over a.
        add(join(a.element->name, keys::frame_group), "overlap",
            "the " + std::string(noun(*a.element)) + " and the " + noun(*b.element) + " (" + code(b.element->name) +
                ") overlap " + where + consequence);
    }

    // The id and the two references are borrowed from the ReadTheme and the report in
    // check_theme_file, so a Checker must not outlive them.
    id m_root;
    const plist::Value& m_value;
    Role m_role;
    std::vector<Problem>& m_out;
};

}  // namespace

// Compares the last path component exactly: the folder plays no part, and a renamed copy of the
// default theme is checked as a theme file.
Role role_for(const fs::path& file) {
    return file.filename() == default_theme_file_name ? Role::default_theme : Role::theme;
}

CheckReport check_theme_file(const fs::path& file, Role role) {
    CheckReport report;
    report.file = file.string();
    report.role = role;
    ReadTheme read = read_theme_file(file);
    // A missing dictionary, a missing value and a root of another kind end alike: one problem with
    // an empty path, `readable` left false, and no Checker, which needs a dictionary to walk. The
    // role changes only the consequence that the message tells.
    if (!read.root || !read.value || !read.value->as_dictionary()) {
        report.problems.push_back(
            {"", "unreadable",
             "cannot be read as a dictionary (" + (read.problem.empty() ? std::string("unreadable") : read.problem) +
                 "): " +
                 (role == Role::theme ? "the default theme file would be used instead"
                                      : "with no readable theme file either, windows would have no theme "
                                        "(transparent, zero-sized)")});
        return report;
    }
    report.readable = true;
    // Runs to its end within this statement, writing straight into report.problems while `read`
    // still holds both forms of the theme.
    Checker(read.root.get(), *read.value, role, report.problems).run();
    return report;
}

std::string text_report(const CheckReport& report) {
    std::string out;
    for (const Problem& p : report.problems)
        out += report.file + ": " + (p.path.empty() ? "" : p.path + ": ") + p.message + "\n";
    // The closing line is written in either case, so the output is not empty for a file without
    // problems. It reads "no problems", "1 problem" or "2 problems".
    const std::size_t n = report.problems.size();
    out += report.file + ": " + (n == 0 ? "no problems" : std::to_string(n) + (n == 1 ? " problem" : " problems")) + "\n";
    return out;
}

nlohmann::ordered_json json_report(const CheckReport& report) {
    nlohmann::ordered_json json;
    json["file"] = report.file;
    json["role"] = report.role == Role::theme ? "theme" : "default";
    json["readable"] = report.readable;
    // Set before the loop, so that a file without problems gives an empty array and not an absent
    // member.
    json["problems"] = nlohmann::ordered_json::array();
    for (const Problem& p : report.problems)
        json["problems"].push_back({{"path", p.path}, {"kind", p.kind}, {"message", p.message}});
    return json;
}

}  // namespace sim::theme
