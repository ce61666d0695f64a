#pragma once
// The screen capture of a run without a window. There is no picture to read back: the file is
// a PNG of the screen's size in plain black, written at once, so that whatever waits for the
// capture (the HUD's share) goes on as it would on a device.
#include <string>

#include "engine/core/Result.h"
#include "engine/services/ScreenCapture.h"

namespace Engine {

class HeadlessCapture final : public ScreenCapture {
public:
    // `dataDir`: the profile's data folder; `width` × `height`: the screen, pixels.
    HeadlessCapture(std::string dataDir, int width, int height) : dataDir(std::move(dataDir)), width(width), height(height) {}
    void CaptureScreenshot(const std::string& file) override;

private:
    std::string dataDir;
    int width, height;
};

// Writes RGBA pixels (rows top first, 4 bytes a pixel) as a PNG file.
Result<void> WritePngRgba(const std::string& path, int width, int height, const unsigned char* rgba);

}  // namespace Engine
