#pragma once
// The command line of the `velbrook` program.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/Result.h"

namespace Velbrook::Cli {

struct Options {
    bool help = false;
    bool headless = false;
    std::string dataDir;         // empty: the default profile folder
    std::optional<uint64_t> seed;  // headless runs default to 0 so that they repeat
    std::string scene;           // empty: the start-up scene
    std::optional<double> seconds;  // headless: how long to run (simulated real seconds)
    double frameSeconds = 1.0 / 60.0;
    std::string script;          // headless: a scenario script to play ("-" for stdin)
    // Window runs, for tests and developers (not in the usage text): the window's size in
    // points, and a PNG of the picture written after `frames` frames, which then ends the run.
    int windowWidth = 450, windowHeight = 800;
    std::string screenshot;
    long frames = 0;  // 0: until the window closes
};

Engine::Result<Options> ParseOptions(const std::vector<std::string>& args);
std::string Usage();

// $XDG_DATA_HOME/velbrook/<profile>/, with ~/.local/share when XDG_DATA_HOME is unset or empty.
std::string DefaultDataDir(const std::string& profile = "default");

}  // namespace Velbrook::Cli
