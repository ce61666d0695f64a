#pragma once
// The desktop's screen capture and share sheet.
//
// FrameCapture keeps the requests of a frame; the window writes each one after it has drawn that
// frame (SdlFront::Step), so the file holds the picture the player saw, HUD included.
// DesktopShare opens the shared image with the desktop's file opener (xdg-open, started directly
// with its arguments, never through a shell) when one is on the PATH, and otherwise logs where
// the image is. The text and the URL have nowhere to go on the desktop and are logged.
#include <string>
#include <utility>
#include <vector>

#include "engine/services/ScreenCapture.h"

namespace Engine {

class FrameCapture final : public ScreenCapture {
public:
    void CaptureScreenshot(const std::string& file) override { pending.push_back(file); }
    std::vector<std::string> TakePending() { return std::exchange(pending, {}); }

private:
    std::vector<std::string> pending;
};

class DesktopShare final : public ShareService {
public:
    void Share(const std::string& text, const std::string& url, const std::string& imagePath) override;

    // The file opener's full path, empty when the PATH holds none.
    static std::string FindOpener();
};

}  // namespace Engine
