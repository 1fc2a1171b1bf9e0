/*
 * Builds a text listing of the visible windows and their view trees. Floating windows are numbered
 * first, in the order the inspector returns them, so that the walk over each described tree can
 * look a window's subviews up by pointer and append the number to their lines.
 */
#include "state/tree_dump.h"

#include <map>
#include <sstream>

#include "UIKit/uikit_control.h"
#include "json/json_writer.h"
#include "state/inspector.h"

namespace sim::state {
namespace {

std::string rect_text(CGRect r) {
    return "(" + json::format_number(r.origin.x) + ", " + json::format_number(r.origin.y) + ", " +
           json::format_number(r.size.width) + ", " + json::format_number(r.size.height) + ")";
}

}  // namespace

std::string tree_dump() {
    std::map<UIView*, std::size_t> floating;
    std::size_t n = 0;
    for (UIView* window : inspect::floating_windows()) floating[window] = n++;

    std::ostringstream out;
    std::size_t index = 0;
    for (UIWindow* window : uikit_control::visible_windows()) {
        uikit_control::ViewInfo info = uikit_control::view_info(window);
        out << "window " << index++ << ": " << info.class_name << " level=" << json::format_number(info.window_level)
            << " frame=" << rect_text(info.frame) << "\n";
        std::string tree = uikit_control::describe_tree(window);
        if (floating.empty()) {
            out << tree;
        } else {
            // Mark the floating windows, which are the overlay's direct subviews:
            // their lines carry the path "N" with a single index.
            std::istringstream lines(tree);
            std::string line;
            std::size_t position = 0;
            std::vector<UIView*> subviews = info.subviews;
            while (std::getline(lines, line)) {
                out << line;
                std::size_t depth = line.find_first_not_of(' ');
                // A line whose text starts at column 2 stands for a direct subview, and each one
                // advances position, so the third such line is matched with subviews[2]. The
                // bounds test keeps a tree with more of these lines than subviews from reading
                // past the vector.
                if (depth == 2 && position < subviews.size()) {
                    auto it = floating.find(subviews[position]);
                    if (it != floating.end()) out << "  # floating window " << it->second;
                    ++position;
                }
                out << "\n";
            }
        }
        // The marking loop ends its lines itself, so only text written whole can lack a final
        // newline.
        if (!tree.empty() && tree.back() != '\n' && floating.empty()) out << "\n";
    }
    return out.str();
}

}  // namespace sim::state
