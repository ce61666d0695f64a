// velbrook: the game. Until the desktop front end lands every run is headless.
#include <cstdio>
#include <iostream>
#include <string>
#include <vector>

#include "app/cli/App.h"
#include "app/cli/Options.h"
#include "app/cli/Scenario.h"
#include "engine/core/Log.h"

// Exit codes: 2 for bad options, 1 when the app cannot be created, 0 for help, otherwise whatever
// the scenario or headless run returns.
int main(int argc, char** argv) {
    std::vector<std::string> args(argv + 1, argv + argc);
    auto options = Velbrook::Cli::ParseOptions(args);
    if (!options) {
        std::cerr << "velbrook: " << options.error() << "\n" << Velbrook::Cli::Usage();
        return 2;
    }
    if (options->help) {
        std::cout << Velbrook::Cli::Usage();
        return 0;
    }
    // Log lines go to stderr, leaving stdout to the scenario's output. The sink is added before
    // anything below logs.
    Engine::Log::AddSink([](const Engine::LogLine& l) {
        std::fprintf(stderr, "[%s] %s\n", Engine::LogLevelName(l.level), l.text.c_str());
    });
    if (!options->headless)
        Engine::Log::Info("the desktop front end is not built yet: running headless");

    // A script takes over the whole run: the App below is created only without one.
    if (!options->script.empty()) return Velbrook::Cli::RunScenario(*options, options->script, std::cout, std::cerr);

    auto app = Velbrook::Cli::App::Create(*options, /*scriptedClock=*/true);
    if (!app) {
        std::cerr << "velbrook: " << app.error() << "\n";
        return 1;
    }
    return (*app)->RunHeadless(*options);
}
