#pragma once

// What a touch lands on, in a person's words, for the summary and for the reasons a
// named target cannot be reached: "the close button of window 1 \"Maps\"", "the title
// bar of window 0", "the Notes card", "the Notes icon", "the quick-action menu", "the
// home screen", "nothing". Read from the live view tree and the home screen's
// read-outs; sends only checked getters.
//
// Thread rule: main thread only.

#include <optional>
#include <string>

#include "CoreGraphics/CoreGraphics.h"
#include "UIKit/UIView.h"

namespace sim::runner {

// The view in words; "nothing" for nil.
std::string view_words(UIView* view);
// What a touch at the screen point would go to, in words.
std::string hit_words(CGPoint screen_point);

// Why a touch at `screen_point` would not reach `target` (the view itself or one of
// its subviews): "has no size", "is off screen (...)", "is hidden", "does not take
// touches", "is covered by ..."; nothing when it would.
std::optional<std::string> reach_problem(UIView* target, CGPoint screen_point);

}  // namespace sim::runner
