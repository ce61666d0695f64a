#pragma once
// One run of the game on a profile folder: the services, the runtime with the content, and the
// headless front end. Tests make an App the way the program does.
#include <memory>
#include <string>

#include "program/Options.h"
#include "engine/core/Result.h"
#include "engine/core/Runtime.h"
#include "engine/front/headless/HeadlessFront.h"
#include "engine/services/ProfileLock.h"
#include "server/EmbeddedServer.h"

namespace Velbrook::Cli {

class App {
public:
    // Opens the profile (creating its folder and preferences store) and holds its lock for the
    // App's lifetime, builds the runtime, registers the content and starts loading the first
    // scene. Fails when another process holds the profile (another game, or velbrook-save put). With a scripted clock the device clock starts
    // at the real current time and then moves only with the frames (or when set).
    // Rewarded videos come from the local player (readiness from options.ads; on game time
    // with a scripted clock, real time otherwise) unless `ads` is given.
    static Engine::Result<std::unique_ptr<App>> Create(const Options& options, bool scriptedClock,
                                                       std::unique_ptr<Engine::AdService> ads = nullptr);
    ~App();

    Engine::Runtime& runtime() { return *rt; }
    Engine::HeadlessFront& front() { return *headless; }
    // Null when the device clock is the real one.
    Engine::ScriptedClock* clock() { return scripted; }
    const std::string& dataDir() const { return folder; }

    // The headless run of the program: the start-up flow, then `seconds` (or until the game scene
    // has run one second). Returns the exit status.
    int RunHeadless(const Options& options);

private:
    explicit App(Engine::ProfileLock held) : lock(std::move(held)) {}
    // The backend of the run: offline, a shared server, or the server inside the game (which
    // must outlive the runtime, whose client may still be finishing a request).
    Engine::Result<void> ChooseBackend(const Options& options, bool headless);

    // Declared first so that it is released last, after the preferences store has closed.
    Engine::ProfileLock lock;
    std::string folder;
    std::unique_ptr<VelbrookServer::EmbeddedServer> embedded;
    Engine::ScriptedClock* scripted = nullptr;
    std::unique_ptr<Engine::Runtime> rt;
    std::unique_ptr<Engine::HeadlessFront> headless;
    int fileSink = 0;
};

}  // namespace Velbrook::Cli
