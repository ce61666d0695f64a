#include "engine/core/Check.h"

#include <cstdio>
#include <cstdlib>
#include <string>

#include "engine/core/Log.h"

namespace Engine {

void CheckFailed(const char* condition, std::string_view message, const char* file, int line) {
    std::string text = std::string("check failed: ") + condition + ": " + std::string(message) + " (" + file + ":" +
                       std::to_string(line) + ")";
    // stderr first: a sink could itself be what is broken.
    std::fprintf(stderr, "%s\n", text.c_str());
    std::fflush(stderr);
    Log::Error(text);
    std::abort();
}

}  // namespace Engine
