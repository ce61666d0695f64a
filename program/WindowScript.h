#pragma once
// A scenario script played in the window (the desktop build): each frame a step runs is a frame
// of the window, drawn and shown, paced to the display (or run flat out where nothing is shown),
// at the step's own game time, so the script plays exactly as it does headless. The window takes
// no input from the person at the display, and its focus does not pause the game: the script
// does both. A restart closes the window and opens a new one on the new app.
#include <memory>
#include <string>

#include "engine/front/sdl/SdlFront.h"
#include "program/Scenario.h"

namespace Velbrook::Cli {

class WindowScriptFront final : public ScriptFront {
public:
    // `settings` are the window's; control and the icon are the front's own business.
    explicit WindowScriptFront(Engine::SdlFrontSettings settings);
    ~WindowScriptFront() override;

    Engine::Result<void> Attach(App& app) override;
    void Detach() override;
    bool Step(double seconds) override;
    // What the window shows: the current state drawn again at the window's drawable size and
    // read back, without running a frame.
    Engine::Result<void> Screenshot(const std::string& path) override;

private:
    Engine::SdlFrontSettings settings;
    App* app = nullptr;
    std::unique_ptr<Engine::SdlFront> window;
};

}  // namespace Velbrook::Cli
