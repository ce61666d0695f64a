#include "program/WindowScript.h"

#include "program/App.h"

namespace Velbrook::Cli {

WindowScriptFront::WindowScriptFront(Engine::SdlFrontSettings s) : settings(std::move(s)) {
    settings.control = Engine::Control::Script;
}

WindowScriptFront::~WindowScriptFront() { Detach(); }

Engine::Result<void> WindowScriptFront::Attach(App& a) {
    auto opened = Engine::SdlFront::Open(a.runtime(), settings);
    if (!opened) return Engine::Fail(opened.error());
    window = std::move(opened.value());
    app = &a;
    return {};
}

void WindowScriptFront::Detach() {
    // The window holds the runtime: it goes first.
    window.reset();
    app = nullptr;
}

bool WindowScriptFront::Step(double seconds) {
    // The device clock is the script's, as headless: it moves by the frame's game time.
    if (Engine::ScriptedClock* clock = app->clock()) clock->Advance(seconds);
    return window->PacedStep(seconds);
}

Engine::Result<void> WindowScriptFront::Screenshot(const std::string& path) { return window->SavePng(path); }

}  // namespace Velbrook::Cli
