/*
 * Gives scripts static access to the input state held by the UISystem singleton. The Inject
 * functions append to its queues and change nothing that the readers return; the readers look at
 * the current frame's lists, which are filled from those queues later. References returned here
 * point into UISystem's own storage, so a caller that needs the values beyond the frame should
 * copy them.
 */
#include "engine/ui/Input.h"

#include <string>

#include "engine/core/Log.h"
#include "engine/ui/InputField.h"
#include "engine/ui/UISystem.h"

namespace Engine {

int Input::touchCount() { return static_cast<int>(UISystem::Get().touches.size()); }

const std::vector<Touch>& Input::touches() { return UISystem::Get().touches; }

Touch Input::GetTouch(int index) {
    const auto& t = UISystem::Get().touches;
    // The index is a place in the list, not a fingerId, and a negative one is caught before the
    // cast to size_t.
    if (index < 0 || index >= static_cast<int>(t.size())) {
        Log::Error("Input::GetTouch: no touch " + std::to_string(index));
        return {};
    }
    return t[static_cast<size_t>(index)];
}

Vector3 Input::mousePosition() { return UISystem::Get().mousePosition; }

void Input::InjectPress(int fingerId, Vector2 position) {
    UISystem::Get().queued.push_back({UISystem::InjectedTouch::Kind::Press, fingerId, position});
}
void Input::InjectMove(int fingerId, Vector2 position) {
    UISystem::Get().queued.push_back({UISystem::InjectedTouch::Kind::Move, fingerId, position});
}
void Input::InjectRelease(int fingerId, Vector2 position) {
    UISystem::Get().queued.push_back({UISystem::InjectedTouch::Kind::Release, fingerId, position});
}
void Input::InjectRelease(int fingerId) {
    // The trailing true tells this release apart from one with a given position, as the empty
    // position is just a filler.
    UISystem::Get().queued.push_back({UISystem::InjectedTouch::Kind::Release, fingerId, {}, true});
}

void Input::InjectScroll(Vector2 position, Vector2 delta) { UISystem::Get().queuedScrolls.push_back({position, delta}); }

const std::vector<Scroll>& Input::scrolls() { return UISystem::Get().scrolls; }

void Input::InjectText(const std::string& utf8) {
    // Return fills the unused key slot and does not mean that Enter was pressed.
    UISystem::Get().queuedKeyboard.push_back({KeyboardEvent::Kind::Text, utf8, KeyCode::Return});
}
void Input::InjectKey(KeyCode key) { UISystem::Get().queuedKeyboard.push_back({KeyboardEvent::Kind::Key, "", key}); }
void Input::InjectComposition(const std::string& utf8, int cursor) {
    UISystem::Get().queuedKeyboard.push_back({KeyboardEvent::Kind::Composition, utf8, KeyCode::Return, cursor});
}
const std::vector<KeyboardEvent>& Input::keyboardEvents() { return UISystem::Get().keyboard; }
bool Input::GetKeyDown(KeyCode key) {
    // The kind must be tested as well as the key, because text and composition events carry Return
    // as filler.
    for (const KeyboardEvent& e : UISystem::Get().keyboard)
        if (e.kind == KeyboardEvent::Kind::Key && e.key == key) return true;
    return false;
}
std::string Input::inputString() {
    std::string out;
    for (const KeyboardEvent& e : UISystem::Get().keyboard)
        if (e.kind == KeyboardEvent::Kind::Text) out += e.text;
    return out;
}
// This reads the lasting composition state, not the frame's events, so it can be non-empty in a
// frame without keyboard input.
const std::string& Input::compositionString() { return UISystem::Get().composition.text; }
bool Input::textInputActive() { return static_cast<bool>(UISystem::Get().focusedField); }

}  // namespace Engine
