#pragma once
// The scenario runner: plays a JSON Lines script against the real app, headless or in a window,
// and prints one JSON object per line for each dump. The format is documented in docs/scenarios.md.
#include <functional>
#include <iosfwd>
#include <memory>
#include <string>

#include "engine/core/Result.h"
#include "engine/core/Runtime.h"
#include "program/Options.h"

namespace Velbrook::Cli {

class App;

// Draws the runtime's current state, without running a frame, into a PNG file: the desktop
// build's offscreen picture. The screenshot step needs one.
using PictureWriter = std::function<Engine::Result<void>(Engine::Runtime&, const std::string& path)>;

// What a script's frames run on and what its screenshots draw. Every app the run makes (at the
// start and at each restart) is attached before its first frame and detached before it goes.
class ScriptFront {
public:
    virtual ~ScriptFront() = default;
    virtual Engine::Result<void> Attach(App& app) = 0;
    virtual void Detach() = 0;
    // One frame of `seconds` of game time, the app's scripted device clock moving with it. False
    // when no frame can run any more (the window was closed).
    virtual bool Step(double seconds) = 0;
    // The current state, without running a frame, as a PNG file.
    virtual Engine::Result<void> Screenshot(const std::string& path) = 0;
};

// Runs the script at `path` ("-" for standard input) on `front`, or headless on the app's own
// headless front end with pictures from `picture` (the screenshot step fails without one). Dumps go
// to `out`, errors to `err`. Returns the exit status: 0 when every step ran, 2 for a malformed
// script, 1 when the app failed (or the window was closed before the script ended).
int RunScenario(const Options& options, const std::string& path, std::ostream& out, std::ostream& err,
                PictureWriter picture = nullptr);
int RunScenario(const Options& options, const std::string& path, std::ostream& out, std::ostream& err,
                ScriptFront& front);

}  // namespace Velbrook::Cli
