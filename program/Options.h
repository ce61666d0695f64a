#pragma once
// The command line of the `velbrook` program.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/Result.h"
#include "engine/services/AdService.h"

namespace Velbrook::Cli {

struct Options {
    bool help = false;
    bool version = false;
    bool headless = false;
    std::string dataDir;         // empty: the default profile folder
    std::optional<uint64_t> seed;  // headless runs and scripts default to 0 so that they repeat
    std::string scene;           // empty: the start-up scene
    std::optional<double> seconds;  // headless: how long to run (simulated real seconds)
    double frameSeconds = 1.0 / 60.0;
    std::string script;          // a scenario script to play ("-" for stdin), in the window unless headless
    Engine::AdReadiness ads = Engine::AdReadiness::Ready;  // which placements have a rewarded video
    // The backend: a shared server's URL, "local" (the server run inside the game over the user's
    // shared database), or none (offline). Unset: VELBROOK_BACKEND_URL when set, else local in
    // the window and none headless or scripted (tests and tools stay off the user's database).
    std::string backendUrl;
    bool offline = false;
    // Window runs: the window's size in points, and a PNG of the picture written after `frames`
    // frames, which then ends the run.
    int windowWidth = 450, windowHeight = 800;
    std::string screenshot;
    long frames = 0;  // 0: until the window closes
};

// The largest window side asked for, in points: beyond it no GL implementation we know of can
// make the window's framebuffer (llvmpipe's limit, and the common one of GPUs), so it is refused
// on the command line instead of failing later as if there were no display.
constexpr int kMaxWindowSide = 16384;

// Every failure is a usage error: one line naming the option (the caller adds the program's name
// and the "Try ... --help" line, and exits with status 2).
Engine::Result<Options> ParseOptions(const std::vector<std::string>& args);
// The --help text: every option the parser accepts.
std::string Usage();
// The --version text: the program's name and the project's version.
std::string VersionText();

}  // namespace Velbrook::Cli
