/*
 * Builds the text of property lists by joining strings, with every choice drawn from the caller's
 * RandomSource. Each of the two public functions first decides, at 1 in 5, to return garbage;
 * otherwise it writes a dictionary whose entries may be left out or hold values of the wrong kind.
 * The order and number of draws are part of the result: a draw added or moved changes everything
 * drawn after it from the same seed.
 */
#include "monkey/plist_maker.h"

#include "common/theme_keys.h"

namespace sim::monkey {
namespace {

// Opens the plist element that s_tail closes, so a complete file needs both.
constexpr const char* s_head =
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
    "<!DOCTYPE plist PUBLIC \"-//Apple//DTD PLIST 1.0//EN\" \"http://www.apple.com/DTDs/PropertyList-1.0.dtd\">\n"
    "<plist version=\"1.0\">\n";
constexpr const char* s_tail = "</plist>\n";

std::string key(const std::string& name) { return "<key>" + name + "</key>"; }

// A number where one belongs: mostly in range, sometimes far out of it, sometimes
// of another kind.
std::string number_value(RandomSource& random, double low, double high) {
    // Cases 0 to 3 take one draw in ten each, which leaves six in ten for a real within the range.
    // Case 3 ignores the range: for a colour part from 0 to 1 it may give -5 or 5.
    switch (random.below(10)) {
    case 0: return "<real>" + number_text(random.real(-1e6, 1e6, 2)) + "</real>";
    case 1: return "<string>" + number_text(random.real(low, high)) + "</string>";
    case 2: return "<true/>";
    case 3: return "<integer>" + std::to_string(random.between(-5, 5)) + "</integer>";
    default: return "<real>" + number_text(random.real(low, high, 2)) + "</real>";
    }
}

std::string colour(RandomSource& random) {
    std::string text = key(common::theme_keys::color_group) + "<dict>";
    for (const char* name : common::theme_keys::color_keys)
        if (!random.chance(0.1)) text += key(name) + number_value(random, 0, 1);
    return text + "</dict>";
}

// The enum value is the index into frame_key_names, so the two must keep the same order.
std::string frame(RandomSource& random, std::span<const common::theme_keys::FrameKey> keys) {
    std::string text = key(common::theme_keys::frame_group) + "<dict>";
    for (common::theme_keys::FrameKey frame_key : keys)
        if (!random.chance(0.1))
            text += key(common::theme_keys::frame_key_names[static_cast<int>(frame_key)]) + number_value(random, 0, 60);
    return text + "</dict>";
}

std::string element(RandomSource& random, const common::theme_keys::ElementKeys& row) {
    using common::theme_keys::Read;
    std::string text = key(row.name) + "<dict>";
    if (!random.chance(0.1)) text += colour(random);
    if (!random.chance(0.1)) text += frame(random, row.frame);
    // The test of the row comes first, so a row without this key uses up no draw. The same holds
    // for the two keys below.
    if (row.corner_radius == Read::yes && random.chance(0.8))
        text += key(common::theme_keys::corner_radius_key) + number_value(random, 0, 20);
    if (row.right_anchor == Read::yes && random.chance(0.8))
        text += key(common::theme_keys::right_anchor_key) + (random.chance(0.5) ? "<true/>" : "<false/>");
    if (row.font_size == Read::yes && random.chance(0.8))
        text += key(common::theme_keys::font_size_key) + number_value(random, 4, 40);
    return text + "</dict>";
}

// Four kinds, equally likely. As random_theme comes here one time in five, an empty theme file has
// a chance of 0.2 * 0.25 = 5%.
std::string garbage(RandomSource& random) {
    switch (random.below(4)) {
    case 0: return "";
    // Ends inside two open dictionaries and without s_tail, so a parser meets the end of the text
    // too early.
    case 1: return std::string(s_head) + "<dict><key>TitleBar</key><dict>";  // cut off
    // Well-formed, but the root is an array where a dictionary belongs.
    case 2: return std::string(s_head) + "<array><integer>1</integer><string>x</string></array>" + s_tail;
    default: {
        std::string bytes;
        const long length = random.between(1, 300);
        for (long i = 0; i < length; ++i) bytes.push_back(static_cast<char>(random.below(256)));
        return bytes;
    }
    }
}

}  // namespace

std::string random_theme(RandomSource& random) {
    if (random.chance(0.2)) return garbage(random);
    std::string text = std::string(s_head) + "<dict>";
    // Sections keep the order of the table; each is left out with a chance of 15%, so a theme may
    // lack any of them.
    for (const auto& row : common::theme_keys::elements)
        if (!random.chance(0.15)) text += element(random, row);
    if (random.chance(0.3)) text += key(common::theme_keys::dark_mode_key) + (random.chance(0.5) ? "<true/>" : "<false/>");
    return text + "</dict>\n" + s_tail;
}

std::string random_scale_mode(RandomSource& random, std::span<const std::string> apps) {
    if (random.chance(0.2)) return garbage(random);
    std::string text = std::string(s_head) + "<dict>";
    for (const std::string& app : apps) {
        // An app is left out three times in ten. Of those written, a quarter get an integer from
        // -2 to 2, a quarter a string and half a Boolean.
        if (random.chance(0.3)) continue;
        switch (random.below(4)) {
        case 0: text += key(app) + "<integer>" + std::to_string(random.between(-2, 2)) + "</integer>"; break;
        case 1: text += key(app) + "<string>yes</string>"; break;
        default: text += key(app) + (random.chance(0.5) ? "<true/>" : "<false/>"); break;
        }
    }
    return text + "</dict>\n" + s_tail;
}

}  // namespace sim::monkey
