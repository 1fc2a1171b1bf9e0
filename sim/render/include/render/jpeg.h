#pragma once

// JPEG encoding of a frame for streaming, with libjpeg-turbo at a fast setting
// (4:2:0 chroma, the fast DCT). The frame's premultiplied ARGB is read as if it
// were opaque, which a screen with a backdrop is.
//
// Thread rule: any thread; one call at a time per frame.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "render/frame.h"

namespace render {

inline constexpr int default_jpeg_quality = 80;

// The encoded bytes, or nothing with the reason in *error (a quality outside 1 to
// 100, an empty frame, the encoder's own complaint).
std::optional<std::vector<std::uint8_t>> encode_jpeg(const Frame& frame, int quality, std::string* error = nullptr);

}  // namespace render
