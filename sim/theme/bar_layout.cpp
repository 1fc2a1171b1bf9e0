/*
 * Lets UIKit compute the layout: a throwaway bar is built at design width with one plain view per
 * item, then resized, and the views' frames are read back.
 */
#include "theme/bar_layout.h"

#include "objc/message.h"
#include "objc/ref.h"
#include "objc/runtime.h"

namespace sim::theme {

using namespace objc::literals;

std::vector<CGRect> frames_at_width(const std::vector<BarItem>& items, double bar_height, double width) {
    AutoreleasePool pool;
    auto make_view = [](CGRect frame) {
        return adopt(objc::send<id>(objc::send<id>(objc_getClass("UIView"), "alloc"_sel), "initWithFrame:"_sel, frame));
    };
    Ref<> bar = make_view(CGRectMake(0, 0, design_bar_width, bar_height));
    std::vector<Ref<>> views;
    for (const BarItem& item : items) {
        Ref<> view = make_view(item.frame);
        objc::send(view.get(), "setAutoresizingMask:"_sel, item.mask);
        objc::send(bar.get(), "addSubview:"_sel, view.get());
        views.push_back(view);
    }
    // Must come after the views are added, since autoresizing reacts to a change of the
    // superview's size. Going from 100 to 195, a right-anchored item at x 80 moves to 175 and
    // keeps its width.
    objc::send(bar.get(), "setFrame:"_sel, CGRectMake(0, 0, width, bar_height));
    std::vector<CGRect> frames;
    for (const Ref<>& view : views) frames.push_back(objc::send<CGRect>(view.get(), "frame"_sel));
    return frames;
}

}  // namespace sim::theme
