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
#include "engine/front/sdl/SdlFront.h"
#endif

namespace {

#ifdef VELBROOK_HAS_DESKTOP
// The player's run: real time and the real device clock, paced to the display, until the window
// closes (or, with --frames, that many frames as fast as they draw, then the --screenshot PNG;
// those are drawn offscreen when there is no display).
int RunWindow(const Velbrook::Cli::Options& options) {
    const char* const kNoDisplay = "velbrook: no display to open a window on? run with --headless to play without one\n";
    // Before the profile is opened: a run that cannot be seen must not play on in it.
    const auto noDisplay =
        options.screenshot.empty() ? Engine::NoDisplay::Refuse : Engine::NoDisplay::DrawOffscreen;
    if (!Engine::SdlFront::ChooseVideoDriver(noDisplay)) {
        std::cerr << kNoDisplay;
        return 1;
    }
    auto app = Velbrook::Cli::App::Create(options, /*scriptedClock=*/false);
    if (!app) {
        std::cerr << "velbrook: " << app.error() << "\n";
        return 1;
    }
    Engine::SdlFrontSettings settings;
    settings.width = options.windowWidth;
    settings.height = options.windowHeight;
    settings.noDisplay = noDisplay;
    settings.pacing = options.frames > 0 ? Engine::Pacing::None : Engine::Pacing::Display;
    auto front = Engine::SdlFront::Open((*app)->runtime(), settings);
    if (!front) {
        std::cerr << "velbrook: " << front.error() << "\n" << kNoDisplay;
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
    if (!options->script.empty()) return Velbrook::Cli::RunScenario(*options, options->script, std::cout, std::cerr);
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
