/*
 * Builds one run of the game in a fixed order and takes it down in reverse. Create settles the
 * profile folder, locks it, gathers the services, and moves them into the runtime; only then can
 * ChooseBackend attach a backend to the runtime, the content be registered and the first scene
 * start loading. A failure on the way returns an error, and the partly built App releases what it
 * already holds, the lock included. RunHeadless then steps the finished App frame by frame through
 * the headless front.
 */
#include "program/App.h"

#include <cstdio>
#include <cstdlib>
#include <random>
#include <filesystem>
#include <fstream>
#include <memory>

#include "content/Content.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/services/ProfileFolder.h"
#include "engine/services/backend/BackendSystem.h"
#include "engine/services/backend/HttpBackendService.h"
#include "engine/ui/LocalAdService.h"

namespace Velbrook::Cli {

Engine::Result<std::unique_ptr<App>> App::Create(const Options& options, bool scriptedClock,
                                                 std::unique_ptr<Engine::AdService> ads) {
    // An explicit folder wins; the default one is looked up only when none was given, so its
    // lookup cannot fail a run that names its own.
    std::string folder = options.dataDir;
    if (folder.empty()) {
        auto found = Engine::DefaultProfileFolder();
        if (!found) return Engine::Fail(found.error());
        folder = std::move(found.value());
    }
    // With the error_code form a failure comes back as a message instead of an exception; a folder
    // that already exists is no error.
    std::error_code ec;
    std::filesystem::create_directories(folder, ec);
    if (ec) return Engine::Fail("cannot create the profile folder " + folder + ": " + ec.message());
    // Before anything in the folder is opened: two games on one profile would each overwrite the
    // other's save.
    auto lock = Engine::ProfileLock::Take(folder);
    if (!lock) return Engine::Fail(lock.error() + "; a profile can be used by one game at a time");
    // The constructor is private, which rules out make_unique. From here the App owns the lock, so
    // each early return below frees the profile again.
    std::unique_ptr<App> app(new App(std::move(lock.value())));
    app->folder = std::move(folder);
    auto prefs = Engine::OpenSqlitePreferences(app->folder);
    if (!prefs) return Engine::Fail(prefs.error());

    // The log also goes to the profile folder, for players' reports (rotated at 1 MiB, 3 kept).
    if (auto sink = Engine::Log::AddFileSink(std::filesystem::path(app->folder) / "velbrook.log"))
        app->fileSink = *sink;

    Engine::Services services;
    services.dataDir = app->folder;
    services.preferences = std::move(prefs.value());
    if (scriptedClock) {
        auto clock = std::make_unique<Engine::ScriptedClock>(std::chrono::system_clock::now());
        // The raw pointer is kept because the services, and then the runtime, own the clock. It
        // stays null with the real clock, and the headless front is handed it as it is.
        app->scripted = clock.get();
        services.clock = std::move(clock);
    }
    // A scripted run without a seed gets 0, so that it repeats. With neither a seed nor a scripted
    // clock, both services are left unset here.
    if (options.seed || scriptedClock) {
        uint64_t seed = options.seed.value_or(0);
        services.random = std::make_unique<Engine::Random>(seed);
        // Derived from the same seed but changed, so that the ids and the random numbers do not
        // start from one value; the same seed still gives the same ids.
        services.uuids = std::make_unique<Engine::SeededUuids>(seed ^ 0x9e3779b97f4a7c15ull);
    }
    if (!ads) {
        using TimeBase = Engine::RewardedVideoOverlay::TimeBase;
        ads = std::make_unique<Engine::LocalAdService>(Engine::LocalAdService::Settings{
            .readiness = options.ads, .timeBase = scriptedClock ? TimeBase::Game : TimeBase::Real});
    }
    services.ads = std::move(ads);
    app->rt = std::make_unique<Engine::Runtime>(std::move(services));
    app->headless = std::make_unique<Engine::HeadlessFront>(*app->rt, app->scripted);
    if (auto backend = app->ChooseBackend(options, scriptedClock); !backend) return Engine::Fail(backend.error());
    Content::Register(*app->rt);

    const std::string first = options.scene.empty() ? Content::kStartupScene : options.scene;
    // Checked after Content::Register, which has to come first for the content's scenes to be
    // known by name.
    if (!app->rt->HasScene(first)) return Engine::Fail("no scene named " + first);
    app->rt->LoadSceneAsync(first, Engine::LoadSceneMode::Single);
    return app;
}

namespace {

std::string Environment(const char* name) {
    const char* v = std::getenv(name);
    return v ? v : "";
}

// A key for the game's own loopback server, new each run: it only keeps other local programs
// from using the server without going through the game.
std::string RunKey() {
    std::random_device device;
    std::string key;
    for (int i = 0; i < 4; ++i) {
        // Eight hex digits and the closing zero; four rounds give a key of 32 characters.
        char part[9];
        std::snprintf(part, sizeof part, "%08x", device());
        key += part;
    }
    return key;
}

}  // namespace

// Returning success without setting a service means playing with no backend. Only a shared server
// without its keys is an error that stops the run; trouble with the local server is logged and the
// game goes on.
Engine::Result<void> App::ChooseBackend(const Options& options, bool headless) {
    Engine::BackendSystem& backend = rt->System<Engine::BackendSystem>();
    if (options.offline) {
        Engine::Log::Info("backend: none (--offline)");
        return {};
    }
    Engine::BackendConfig config;
    config.connectTimeoutSeconds = 3;
    config.timeoutSeconds = 10;
    // The command line wins over the environment. An empty result means local in the window and
    // none in a headless run, while "local" asked for by name starts the server in both.
    std::string chosen = options.backendUrl.empty() ? Environment("VELBROOK_BACKEND_URL") : options.backendUrl;
    if (chosen.empty() && headless) {
        Engine::Log::Info("backend: none (headless and scripted runs use one only when asked)");
        return {};
    }
    if (!chosen.empty() && chosen != "local") {
        config.baseUrl = chosen;
        config.appId = Environment("VELBROOK_APP_ID");
        config.restKey = Environment("VELBROOK_REST_KEY");
        if (config.appId.empty() || config.restKey.empty())
            return Engine::Fail("the backend " + config.baseUrl + " needs VELBROOK_APP_ID and VELBROOK_REST_KEY in the environment");
        Engine::Log::Info("backend: " + config.baseUrl);
    } else {
        // Every profile of the user shares one database, so that two profiles on one machine
        // exchange presents; each running game serves it on a loopback port of its own.
        auto profiles = Engine::DefaultProfileFolder();
        if (!profiles) {
            Engine::Log::Warning("backend: none, no folder for the shared database (" + profiles.error() + ")");
            return {};
        }
        // Built from the default profile folder, not from the run's own, so a run with another
        // data folder still shares it. A default folder of .../velbrook/default gives
        // .../velbrook/backend.sqlite.
        const std::filesystem::path database = std::filesystem::path(*profiles).parent_path() / "backend.sqlite";
        VelbrookServer::ServerSettings settings;
        settings.host = "127.0.0.1";
        // Port 0 lets the system pick a free port, so several games can serve at once; the real
        // address comes back from Start.
        settings.port = 0;
        settings.database = "sqlite:" + database.string();
        settings.appId = RunKey();
        settings.restKey = RunKey();
        settings.logRequests = false;
        embedded = std::make_unique<VelbrookServer::EmbeddedServer>();
        auto url = embedded->Start(settings);
        if (!url) {
            // The game plays on offline: presents are a part of it, not a condition for it.
            Engine::Log::Warning("backend: none, the local server did not start (" + url.error() + ")");
            embedded.reset();
            return {};
        }
        // The client gets the very keys the server was started with; they exist only for this run.
        config.baseUrl = url.value();
        config.appId = settings.appId;
        config.restKey = settings.restKey;
        Engine::Log::Info("backend: the game's own server over " + database.string());
    }
    backend.SetService(std::make_unique<Engine::HttpBackendService>(config, rt->mainThread()));
    return {};
}

App::~App() {
    // The front refers to the runtime, so it goes first. The log sink is removed last, so that
    // what the runtime logs while closing still reaches the file; fileSink is 0 when no file could
    // be opened. The embedded server and then the lock follow as members.
    headless.reset();
    rt.reset();
    if (fileSink) Engine::Log::RemoveSink(fileSink);
}

int App::RunHeadless(const Options& options) {
    const double dt = options.frameSeconds;
    if (options.seconds) {
        headless->RunFor(*options.seconds, dt);
    } else {
        // Bounded: the start-up flow takes a little over 7 s; a flow stuck for a minute is a fault.
        const int limit = static_cast<int>(60.0 / dt);
        bool shown = headless->RunUntil([&] { return rt->GetSceneByName("game_01") != nullptr; }, limit, dt);
        if (!shown) {
            Engine::Log::Error("the game scene was not shown within 60 s");
            return 1;
        }
        // One more second after the scene appears, so that its first frames run too.
        headless->RunFor(1.0, dt);
    }
    char line[128];
    std::snprintf(line, sizeof line, "headless run ended after %lld frames (%.2f s)",
                  static_cast<long long>(Engine::Time::frameCount), Engine::Time::realtimeSinceStartup);
    Engine::Log::Info(line);
    return 0;
}

}  // namespace Velbrook::Cli
