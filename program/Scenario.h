#pragma once
// The headless scenario runner: plays a JSON Lines script against the real app and prints one
// JSON object per line for each dump. The format is documented in docs/scenarios.md.
#include <functional>
#include <iosfwd>
#include <string>

#include "engine/core/Result.h"
#include "engine/core/Runtime.h"
#include "program/Options.h"

namespace Velbrook::Cli {

// Draws the runtime's current state, without running a frame, into a PNG file: the desktop
// build's offscreen picture. The screenshot step needs one.
using PictureWriter = std::function<Engine::Result<void>(Engine::Runtime&, const std::string& path)>;

// Runs the script at `path` ("-" for standard input). Dumps go to `out`, errors to `err`.
// Returns the exit status: 0 when every step ran, 2 for a malformed script, 1 when the app failed.
int RunScenario(const Options& options, const std::string& path, std::ostream& out, std::ostream& err,
                PictureWriter picture = nullptr);

}  // namespace Velbrook::Cli
