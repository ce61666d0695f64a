#pragma once
// The scenario steps that look at the screen and the preferences, as functions of a runtime or a
// store, so that tests can run them on a small scene of their own as well as through the program.
// Formats: docs/scenarios.md.
#include <functional>
#include <string>
#include <vector>

#include "engine/core/Result.h"
#include "engine/core/Runtime.h"
#include "engine/ui/RectTransform.h"

namespace Velbrook::Cli {

// The names of the object and its parents from the root down, joined by "/".
std::string HierarchyPath(const Engine::GameObject& object);

// Every UI element active in the hierarchy (an object with a RectTransform under a Canvas, the
// canvas's own object included), in hierarchy order: scenes in load order, parents before
// children, siblings in order.
std::vector<Engine::RectTransform*> UiElements(const Engine::Runtime& rt);

// The one active UI element whose hierarchy path ends with `path` on whole segments ("Bag/ok"
// matches "HUD/Bag/ok", not "HUD/MyBag/ok"). Fails naming `path` when none matches, and with the
// matching paths when several do.
Engine::Result<Engine::RectTransform*> FindUiElement(const Engine::Runtime& rt, const std::string& path);

// The frames a click takes: Input applies one event per finger and frame, the press in the first
// and the release in the second.
inline constexpr int kClickFrames = 2;

// A finger (0) down and up at the screen centre of the element FindUiElement finds, injected as a
// player's touch and delivered by the event system over `runFrames(kClickFrames)`: whatever is
// on top at that point gets it, which need not be the element. Fails as FindUiElement does,
// before anything is injected.
Engine::Result<void> Click(const Engine::Runtime& rt, const std::string& path, const std::function<void(int frames)>& runFrames);

// Text typed into the input field that has the focus, applied in the next frame (runs none).
// Fails, injecting nothing, when no field has the focus.
Engine::Result<void> Type(const std::string& text);

// An editing key for the focused field (or whatever reads keys), applied in the next frame:
// "Enter" or "Backspace". Fails on any other name.
Engine::Result<void> Key(const std::string& key);

// {"ui":[...]}: one entry per element of UiElements.
std::string DumpUi(const Engine::Runtime& rt);

// {"prefs":{...}}: every key of the store with its value; the keys in `lengthOnly` (the save, a
// few kilobytes of Base64) as {"length":bytes}. {"prefs":null,"error":"..."} when the store
// cannot be read.
std::string DumpPrefs(Engine::PreferencesStore& store, const std::vector<std::string>& lengthOnly);

// {"sounds":{"started":[...],"playing":[...],"paused":false}}: the clip starts since the start
// numbered `seen` (0: the runtime's first; `seen` is moved past the last), the sources whose own
// clip plays (the music), and whether the runtime is paused, so that the front end's mixer is.
std::string DumpSounds(Engine::Runtime& rt, size_t& seen);

}  // namespace Velbrook::Cli
