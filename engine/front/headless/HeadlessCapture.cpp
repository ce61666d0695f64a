/*
 * Writes RGBA pixels to PNG files through libpng's simplified API, and answers a screenshot
 * request by passing that writer an opaque black picture. A failed capture is only logged, so the
 * caller is not told.
 */
#include "engine/front/headless/HeadlessCapture.h"

#include <png.h>

#include <cstdio>
#include <filesystem>
#include <vector>

#include "engine/core/Log.h"

namespace Engine {

Result<void> WritePngRgba(const std::string& path, int width, int height, const unsigned char* rgba) {
    if (width < 1 || height < 1) return Fail("no picture to write");
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    image.width = static_cast<png_uint_32>(width);
    image.height = static_cast<png_uint_32>(height);
    image.format = PNG_FORMAT_RGBA;
    // The second 0 is the row stride, which tells libpng that rows are packed without padding.
    if (!png_image_write_to_file(&image, path.c_str(), 0, rgba, 0, nullptr)) {
        // Copied before the image is freed, as the error text lives inside it.
        std::string why = image.message;
        png_image_free(&image);
        return Fail("cannot write " + path + ": " + why);
    }
    return {};
}

void HeadlessCapture::CaptureScreenshot(const std::string& file) {
    const std::string path = (std::filesystem::path(dataDir) / file).string();
    std::vector<unsigned char> black(static_cast<size_t>(width) * static_cast<size_t>(height) * 4, 0);
    // Every fourth byte is alpha; left at 0, the picture would be transparent.
    for (size_t i = 3; i < black.size(); i += 4) black[i] = 255;
    if (auto written = WritePngRgba(path, width, height, black.data()); !written)
        Log::Warning("screen capture: " + written.error());
}

}  // namespace Engine
