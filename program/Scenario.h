#pragma once
// The headless scenario runner: plays a JSON Lines script against the real app and prints one
// JSON object per line for each dump. The format is documented in docs/scenarios.md.
#include <iosfwd>
#include <string>

#include "program/Options.h"

namespace Velbrook::Cli {

// Runs the script at `path` ("-" for standard input). Dumps go to `out`, errors to `err`.
// Returns the exit status: 0 when every step ran, 2 for a malformed script, 1 when the app failed.
int RunScenario(const Options& options, const std::string& path, std::ostream& out, std::ostream& err);

}  // namespace Velbrook::Cli
