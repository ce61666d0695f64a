// velbrook: the game, in a window (the desktop front end) or headless for tests and tools.
#include <cstdio>
#include <iostream>
#include <string>
#include <vector>

#include "program/App.h"
#include "program/Options.h"
#include "program/Scenario.h"
#include "engine/core/CommandLine.h"
#include "engine/core/Log.h"
#ifdef VELBROOK_HAS_DESKTOP
#include <cstdlib>
#include <optional>

#include <cstring>

#include "engine/front/sdl/SdlFront.h"
#include "engine/render/Screen.h"
#include "program/WindowScript.h"
#endif

namespace {

#ifdef VELBROOK_HAS_DESKTOP
const char* const kNoDisplay = "velbrook: no display to open a window on? run with --headless to play without one\n";

// The player's run: real time and the real device clock, paced to the display, until the window
// closes (or, with --frames, that many frames as fast as they draw, then the --screenshot PNG;
// those are drawn offscreen when there is no display).
int RunWindow(const Velbrook::Cli::Options& options) {
    // Before the profile is opened: a run that cannot be seen must not play on in it.
    const auto noDisplay =
        options.screenshot.empty() ? Engine::NoDisplay::Refuse : Engine::NoDisplay::DrawOffscreen;
    if (!Engine::SdlFront::ChooseVideoDriver(noDisplay)) {
        std::cerr << kNoDisplay;
        return 1;
    }
    // From here on the player may have started the game from the desktop and see no terminal: a
    // start that fails says why on stderr and in a message box.
    auto app = Velbrook::Cli::App::Create(options, /*scriptedClock=*/false);
    if (!app) {
        std::cerr << "velbrook: " << app.error() << "\n";
        Engine::SdlFront::ShowStartupError(app.error());
        return 1;
    }
    Engine::SdlFrontSettings settings;
    settings.width = options.windowWidth;
    settings.height = options.windowHeight;
    settings.noDisplay = noDisplay;
    settings.pacing = options.frames > 0 ? Engine::Pacing::None : Engine::Pacing::Display;
    settings.sceneResolution = Engine::GlRenderer::Resolution::Adaptive;
    auto front = Engine::SdlFront::Open((*app)->runtime(), settings);
    if (!front) {
        std::cerr << "velbrook: " << front.error() << "\n" << kNoDisplay;
        // The game ends first: SDL's X11 message box forks, and a fork while the game's own
        // server and backend client run their threads can deadlock the child on a lock one of
        // them held.
        app->reset();
        Engine::SdlFront::ShowStartupError(front.error());
        return 1;
    }
    const long ran = (*front)->Run(options.frames);
    if (!options.screenshot.empty()) {
        if (options.frames > 0 && ran < options.frames) {
            std::cerr << "velbrook: the window closed after " << ran << " frames: no screenshot\n";
            return 1;
        }
        if (auto saved = (*front)->SavePng(options.screenshot); !saved) {
            std::cerr << "velbrook: " << saved.error() << "\n";
            return 1;
        }
        Engine::Log::Info("screenshot written to " + options.screenshot);
    }
    return 0;
}

// A script played in the window. Like the player's window it needs a display unless
// SDL_VIDEODRIVER names one that draws offscreen; there nobody watches, so its frames run as fast
// as they draw instead of at the display's rate.
int RunWindowScript(const Velbrook::Cli::Options& options) {
    if (!Engine::SdlFront::ChooseVideoDriver(Engine::NoDisplay::Refuse)) {
        std::cerr << kNoDisplay;
        return 1;
    }
    const char* driver = SDL_GetHint(SDL_HINT_VIDEODRIVER);
    const bool unseen = driver && (std::strcmp(driver, "offscreen") == 0 || std::strcmp(driver, "dummy") == 0);
    Engine::SdlFrontSettings settings;
    settings.width = options.windowWidth;
    settings.height = options.windowHeight;
    settings.noDisplay = unseen ? Engine::NoDisplay::DrawOffscreen : Engine::NoDisplay::Refuse;
    settings.pacing = unseen ? Engine::Pacing::None : Engine::Pacing::Display;
    Velbrook::Cli::WindowScriptFront front(settings);
    return Velbrook::Cli::RunScenario(options, options.script, std::cout, std::cerr, front);
}

// A scenario's screenshot: an offscreen window of the screen's size opened on the runtime, the
// current state drawn once and written, and the window closed again (the headless run goes on
// with its own text metrics and capture). Never on the display, whatever SDL_VIDEODRIVER says.
Engine::Result<void> WriteOffscreenPicture(Engine::Runtime& rt, const std::string& path) {
    auto saved = [](const char* name) -> std::optional<std::string> {
        const char* v = std::getenv(name);
        return v ? std::optional<std::string>(v) : std::nullopt;
    };
    const auto video = saved("SDL_VIDEODRIVER"), audio = saved("SDL_AUDIODRIVER");
    setenv("SDL_VIDEODRIVER", "offscreen", 1);
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    Engine::Result<void> result;
    {
        Engine::SdlFrontSettings settings;
        settings.width = Engine::Screen::width();
        settings.height = Engine::Screen::height();
        settings.noDisplay = Engine::NoDisplay::DrawOffscreen;
        settings.pacing = Engine::Pacing::None;
        auto front = Engine::SdlFront::Open(rt, settings);
        if (!front) result = Engine::Fail(front.error());
        else result = (*front)->SavePng(path);
    }
    auto restore = [](const char* name, const std::optional<std::string>& v) {
        if (v) setenv(name, v->c_str(), 1);
        else unsetenv(name);
    };
    restore("SDL_VIDEODRIVER", video);
    restore("SDL_AUDIODRIVER", audio);
    return result;
}
#endif

}  // namespace

int main(int argc, char** argv) {
    std::vector<std::string> args(argv + 1, argv + argc);
    auto options = Velbrook::Cli::ParseOptions(args);
    if (!options) {
        std::cerr << "velbrook: " << options.error() << "\n" << Engine::TryHelp("velbrook") << "\n";
        return 2;
    }
    if (options->help) {
        std::cout << Velbrook::Cli::Usage();
        return 0;
    }
    if (options->version) {
        std::cout << Velbrook::Cli::VersionText();
        return 0;
    }
    Engine::Log::AddSink([](const Engine::LogLine& l) {
        std::fprintf(stderr, "%s\n", Engine::FormatLogLine(l).c_str());
    });
#ifdef VELBROOK_HAS_DESKTOP
    if (!options->script.empty() && !options->headless) return RunWindowScript(*options);
    if (!options->script.empty())
        return Velbrook::Cli::RunScenario(*options, options->script, std::cout, std::cerr, WriteOffscreenPicture);
#else
    if (!options->script.empty() && !options->headless)
        Engine::Log::Info("this build has no desktop front end: playing the script headless");
    if (!options->script.empty()) return Velbrook::Cli::RunScenario(*options, options->script, std::cout, std::cerr);
#endif
#ifdef VELBROOK_HAS_DESKTOP
    if (!options->headless) return RunWindow(*options);
#else
    if (!options->headless) Engine::Log::Info("this build has no desktop front end: running headless");
#endif

    auto app = Velbrook::Cli::App::Create(*options, /*scriptedClock=*/true);
    if (!app) {
        std::cerr << "velbrook: " << app.error() << "\n";
        return 1;
    }
    return (*app)->RunHeadless(*options);
}
