#pragma once
// The platform's screen capture and share sheet.
//
// ScreenCapture: CaptureScreenshot(file) asks for the picture of the frame being run, written
// as a PNG named `file` inside the profile's data folder. The file appears at the end of the
// frame at the earliest (with a window: after the frame is drawn), so a caller polls for it in
// later frames; when the capture fails no file appears and the failure is logged.
// ShareService: hands a text, a URL and an image file to the system's share sheet.
#include <string>

namespace Engine {

class ScreenCapture {
public:
    virtual ~ScreenCapture() = default;
    virtual void CaptureScreenshot(const std::string& file) = 0;
};

class ShareService {
public:
    virtual ~ShareService() = default;
    virtual void Share(const std::string& text, const std::string& url, const std::string& imagePath) = 0;
};

// The share sheet of a machine that has none: the share is written to the log.
class LogShareService final : public ShareService {
public:
    void Share(const std::string& text, const std::string& url, const std::string& imagePath) override;
};

}  // namespace Engine
