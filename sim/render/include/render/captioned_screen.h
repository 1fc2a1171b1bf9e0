#pragma once

// A picture of the screen with a caption strip below it: the screen as
// ScreenRenderer draws it, then a dark strip of caption_height points across its
// width with one line of text (cut with an ellipsis when too long). Used for the
// frames of a video, whose caption is the current step of the story.
//
// Thread rule: main thread only, as the renderer.

#include <optional>
#include <string>

#include "render/frame.h"
#include "render/screen_renderer.h"

namespace render {

inline constexpr double caption_height = 22;  // points

// The screen at the options' time and scale with the strip below it; nothing when
// the renderer would draw no frame at this scale.
std::optional<Frame> render_captioned(ScreenRenderer& renderer, const RenderOptions& options, const std::string& caption);

}  // namespace render
