// JPEG through libjpeg-turbo's compressor, straight from cairo's pixel words.

#include "render/jpeg.h"

#include <cairo.h>
#include <turbojpeg.h>

#include <memory>

namespace render {

namespace {

struct CompressorDeleter {
    void operator()(void* handle) const { tjDestroy(handle); }
};

bool fail(std::string* error, std::string reason) {
    if (error) *error = std::move(reason);
    return false;
}

}  // namespace

std::optional<std::vector<std::uint8_t>> encode_jpeg(const Frame& frame, int quality, std::string* error) {
    if (quality < 1 || quality > 100) {
        fail(error, "the JPEG quality must be 1 to 100");
        return std::nullopt;
    }
    if (!frame.surface() || frame.width() <= 0 || frame.height() <= 0) {
        fail(error, "the frame holds no image");
        return std::nullopt;
    }
    // One compressor per thread: making one costs more than a small frame.
    thread_local std::unique_ptr<void, CompressorDeleter> compressor(tjInitCompress());
    if (!compressor) {
        fail(error, "the JPEG encoder cannot start");
        return std::nullopt;
    }
    cairo_surface_flush(frame.surface());
    const unsigned char* pixels = cairo_image_surface_get_data(frame.surface());
    const int stride = cairo_image_surface_get_stride(frame.surface());
    // Cairo's ARGB32 is a native-endian word: B, G, R, A in memory on little-endian
    // machines, which is turbojpeg's BGRX.
    const int format = __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__ ? TJPF_BGRX : TJPF_XRGB;
    unsigned char* out = nullptr;
    unsigned long size = 0;
    if (tjCompress2(compressor.get(), pixels, frame.width(), stride, frame.height(), format, &out, &size, TJSAMP_420,
                    quality, TJFLAG_FASTDCT) != 0) {
        fail(error, std::string("JPEG encoding failed: ") + tjGetErrorStr2(compressor.get()));
        tjFree(out);
        return std::nullopt;
    }
    std::vector<std::uint8_t> bytes(out, out + size);
    tjFree(out);
    return bytes;
}

}  // namespace render
