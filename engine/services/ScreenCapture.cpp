/*
 * Writes each share as a single log line, with "(no link)" where the URL is empty.
 */
#include "engine/services/ScreenCapture.h"

#include "engine/core/Log.h"

namespace Engine {

void LogShareService::Share(const std::string& text, const std::string& url, const std::string& imagePath) {
    Log::Info("share: \"" + text + "\" " + (url.empty() ? std::string("(no link)") : url) + " " + imagePath);
}

}  // namespace Engine
