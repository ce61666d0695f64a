/*
 * Resolves UI paths, injects input, and prints the UI, the preferences and the sounds as JSON
 * text. Paths are matched against the list from UiElements, the same one DumpUi prints, so what a
 * dump shows is what Click can look for. Input goes into the engine's input queue rather than to a
 * widget directly; Click has its caller run the frames for it, while Type and Key run none.
 * Failures come back as results or as an error in the JSON. No state is kept here: the place
 * reached in the sound history belongs to the caller.
 */
#include "program/ScenarioSteps.h"

#include <nlohmann/json.hpp>

#include <algorithm>

#include "engine/audio/AudioSource.h"
#include "engine/audio/AudioSystem.h"
#include "engine/core/GameObject.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Button.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/InputField.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/Image.h"
#include "engine/ui/Input.h"
#include "engine/ui/Text.h"
#include "records/RecordJson.h"

namespace Velbrook::Cli {

namespace {

// Texts and names come from players and saves: bytes that are not UTF-8 print as U+FFFD rather
// than stopping the dump.
std::string JsonString(const std::string& s) {
    return nlohmann::json(s).dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

std::string Numbers(std::initializer_list<float> values) {
    std::string out = "[";
    // A length above 1 means that something already follows the bracket, so the first number gets
    // no comma and the others do.
    for (float v : values) out += (out.size() > 1 ? "," : "") + FormatSingle(v);
    return out + "]";
}

// Keeps empty segments: "a//b" gives "a", "" and "b", and an empty path gives one empty segment.
// FindUiElement depends on this to refuse such paths.
std::vector<std::string> Segments(const std::string& path) {
    std::vector<std::string> segments;
    size_t start = 0;
    while (true) {
        size_t end = path.find('/', start);
        segments.push_back(path.substr(start, end == std::string::npos ? std::string::npos : end - start));
        if (end == std::string::npos) return segments;
        start = end + 1;
    }
}

// Whether the object's path ends with the segments: its name is the last, its parent's the one
// before, and so on.
bool EndsWith(const Engine::GameObject& object, const std::vector<std::string>& segments) {
    const Engine::Transform* t = &object.transform();
    // Compares whole names from the end upwards: "Panel/Ok" fits Canvas/Panel/Ok but not
    // Canvas/Ok. If the parents run out before the segments do, t is null and there is no match;
    // the null test must stay first.
    for (auto s = segments.rbegin(); s != segments.rend(); ++s, t = t->parent())
        if (!t || t->gameObject()->name != *s) return false;
    return true;
}

// What the CanvasGroups on the element and above it make of it.
struct Groups {
    float alpha = 1;
    bool interactable = true;
};

Groups GroupsOf(const Engine::GameObject& object) {
    return {.alpha = Engine::CanvasGroup::EffectiveAlpha(object), .interactable = Engine::CanvasGroup::Interactable(object)};
}

// Holds a reference, so it must not outlive the object. DumpUi makes one per element and drops it
// within the same turn of its loop.
struct Element {
    const Engine::GameObject& object;
    Groups groups;
};

// A widget class: how to tell an element has it, and the members its entries add after "kind".
struct WidgetKind {
    const char* name;
    bool (*is)(const Engine::GameObject&);
    void (*members)(const Element&, std::string& out);
};

template <class W>
bool Is(const Engine::GameObject& object) {
    return object.GetComponent<W>() != nullptr;
}

void TextMembers(const Element& e, std::string& out) {
    out += ",\"text\":" + JsonString(e.object.GetComponent<Engine::Text>()->text);
}

void ButtonMembers(const Element& e, std::string& out) {
    const auto* button = e.object.GetComponent<Engine::Button>();
    out += std::string(",\"interactable\":") + (button->interactable && e.groups.interactable ? "true" : "false");
}

void InputFieldMembers(const Element& e, std::string& out) {
    const auto* field = e.object.GetComponent<Engine::InputField>();
    out += ",\"text\":" + JsonString(field->text);
    out += std::string(",\"interactable\":") + (field->interactable && e.groups.interactable ? "true" : "false");
}

void ImageMembers(const Element& e, std::string& out) {
    const Engine::Image* image = e.object.GetComponent<Engine::Image>();
    // An image without a sprite simply has no "sprite" member.
    if (image->sprite) out += ",\"sprite\":" + JsonString(image->sprite->name);
}

// Most specific first: an element is of the first kind it has (a button's object holds its
// Image as well). A widget that takes input adds "interactable": its own flag and
// e.groups.interactable together. Elements of none of these are "Rect".
const WidgetKind kWidgetKinds[] = {
    {"Button", Is<Engine::Button>, ButtonMembers},
    {"InputField", Is<Engine::InputField>, InputFieldMembers},
    {"Text", Is<Engine::Text>, TextMembers},
    {"Image", Is<Engine::Image>, ImageMembers},
};

}  // namespace

// Walks up to the root and puts each parent's name in front. Names need not be unique, so two
// objects can have the same path.
std::string HierarchyPath(const Engine::GameObject& object) {
    std::string path = object.name;
    for (const Engine::Transform* t = object.transform().parent(); t; t = t->parent())
        path = t->gameObject()->name + "/" + path;
    return path;
}

// Lists elements that are active, not being destroyed, under a canvas and have a RectTransform.
// The pointers are borrowed: a frame may destroy the objects, so use the list before running one.
std::vector<Engine::RectTransform*> UiElements(const Engine::Runtime& rt) {
    std::vector<Engine::RectTransform*> elements;
    for (Engine::Scene* scene : rt.LoadedScenes())
        for (Engine::GameObject* object : scene->HierarchyOrder()) {
            if (object->IsDestroying() || !object->activeInHierarchy() || !Engine::Canvas::Of(*object)) continue;
            if (auto* rect = object->GetComponent<Engine::RectTransform>()) elements.push_back(rect);
        }
    return elements;
}

Engine::Result<Engine::RectTransform*> FindUiElement(const Engine::Runtime& rt, const std::string& path) {
    const std::vector<std::string> segments = Segments(path);
    for (const std::string& s : segments)
        if (s.empty()) return Engine::Fail("the path " + JsonString(path) + " has an empty segment");
    std::vector<Engine::RectTransform*> found;
    for (Engine::RectTransform* rect : UiElements(rt))
        if (EndsWith(*rect->gameObject(), segments)) found.push_back(rect);
    if (found.empty()) return Engine::Fail("no active UI element at " + JsonString(path));
    // Several matches are an error rather than a silent choice of the first. The message lists the
    // full paths, from which a longer path that fits only one can be taken.
    if (found.size() > 1) {
        std::string paths;
        for (const Engine::RectTransform* rect : found) paths += (paths.empty() ? "" : ", ") + HierarchyPath(*rect->gameObject());
        return Engine::Fail(JsonString(path) + " matches " + std::to_string(found.size()) + " active UI elements: " + paths);
    }
    return found.front();
}

Engine::Result<void> Click(const Engine::Runtime& rt, const std::string& path, const std::function<void(int frames)>& runFrames) {
    auto element = FindUiElement(rt, path);
    if (!element) return Engine::Fail(element.error());
    // The centre is taken before any frame runs, since the element may move or vanish during them.
    // The touch goes to this screen point, not to the element, so success means that the touch was
    // made and not that the element reacted.
    const Engine::Vector2 centre = (*element)->ScreenRect().center();
    Engine::Input::InjectPress(0, centre);
    Engine::Input::InjectRelease(0, centre);
    runFrames(kClickFrames);
    return {};
}

Engine::Result<void> Type(const std::string& text) {
    // Refused without a focused field, so a script that forgot to click the field fails at this
    // step.
    if (!Engine::Input::textInputActive()) return Engine::Fail("no input field has the focus");
    Engine::Input::InjectText(text);
    return {};
}

Engine::Result<void> Key(const std::string& key) {
    if (key == "Enter") Engine::Input::InjectKey(Engine::KeyCode::Return);
    else if (key == "Backspace") Engine::Input::InjectKey(Engine::KeyCode::Backspace);
    else return Engine::Fail("unknown key " + JsonString(key) + " (Enter or Backspace)");
    return {};
}

std::string DumpUi(const Engine::Runtime& rt) {
    std::string out = "{\"ui\":[";
    bool first = true;
    for (const Engine::RectTransform* rect : UiElements(rt)) {
        const Engine::GameObject& object = *rect->gameObject();
        const Element element{object, GroupsOf(object)};
        out += first ? "{" : ",{";
        first = false;
        out += "\"path\":" + JsonString(HierarchyPath(object));
        const WidgetKind* kind = nullptr;
        // The table order decides: an object with both a Button and an Image stops at Button, and
        // the break keeps the later entry from replacing it.
        for (const WidgetKind& k : kWidgetKinds)
            if (k.is(object)) {
                kind = &k;
                break;
            }
        out += std::string(",\"kind\":\"") + (kind ? kind->name : "Rect") + "\"";
        if (kind) kind->members(element, out);
        const Engine::Rect r = rect->ScreenRect();
        out += ",\"rect\":" + Numbers({r.x, r.y, r.width, r.height});
        if (const Engine::Graphic* graphic = object.GetComponent<Engine::Graphic>()) {
            const Engine::Color& c = graphic->color;
            out += ",\"color\":" + Numbers({c.r, c.g, c.b, c.a});
        }
        // This is the alpha of the canvas groups alone. The graphic's own alpha is the fourth
        // number of "color", and the two are not multiplied here.
        out += ",\"alpha\":" + FormatSingle(element.groups.alpha) + "}";
    }
    return out + "]}";
}

// All or nothing: if the keys or any single value cannot be read, the text built so far is dropped
// and the answer is null with the error. Keys named in lengthOnly show the size of their text in
// bytes, so "abc" prints as {"length":3}.
std::string DumpPrefs(Engine::PreferencesStore& store, const std::vector<std::string>& lengthOnly) {
    auto unreadable = [](const std::string& why) { return "{\"prefs\":null,\"error\":" + JsonString(why) + "}"; };
    auto keys = store.ReadKeys();
    if (!keys) return unreadable(keys.error());
    std::string out = "{\"prefs\":{";
    bool first = true;
    for (const Engine::PreferenceKey& k : *keys) {
        out += (first ? "" : ",") + JsonString(k.key) + ":";
        first = false;
        if (k.kind == Engine::PreferenceKey::Kind::Int) {
            auto value = store.ReadInt(k.key);
            if (!value) return unreadable(value.error());
            // The outer value tells whether the read worked, the inner one whether the key holds a
            // number; a listed key without one prints null.
            out += value->has_value() ? std::to_string(**value) : "null";
            continue;
        }
        auto read = store.ReadString(k.key);
        if (!read) return unreadable(read.error());
        const std::string value = read->value_or("");
        bool lengthOnlyKey = false;
        for (const std::string& l : lengthOnly) lengthOnlyKey = lengthOnlyKey || l == k.key;
        out += lengthOnlyKey ? "{\"length\":" + std::to_string(value.size()) + "}" : JsonString(value);
    }
    return out + "}}";
}

std::string DumpSounds(Engine::Runtime& rt, size_t& seen) {
    Engine::AudioSystem& audio = rt.System<Engine::AudioSystem>();
    const auto& history = audio.History();
    std::string out = "{\"sounds\":{\"started\":[";
    // With seen = 5 and eight entries, entries 5, 6 and 7 are printed, with a comma before the
    // last two. If the history is shorter than seen, min starts the loop at its end: nothing is
    // printed, and seen then drops to the new size.
    for (size_t i = std::min(seen, history.size()); i < history.size(); ++i) {
        const Engine::PlayedSound& s = history[i];
        out += (i > seen ? ",{" : "{") + std::string("\"clip\":") + JsonString(s.clip) + ",\"source\":" + JsonString(s.source) +
               ",\"volume\":" + FormatSingle(s.volume) + ",\"oneShot\":" + (s.oneShot ? "true" : "false") + "}";
    }
    seen = history.size();
    out += "],\"playing\":[";
    bool first = true;
    for (const Engine::AudioSource* s : audio.sources.Items()) {
        // Only sources that can be heard of now count: alive, active, playing and with a clip. A
        // muted one is still listed, with volume 0.
        if (s->IsDestroying() || !s->isActiveAndEnabled() || !s->clipPlaying() || !s->clip) continue;
        out += (first ? "{" : ",{") + std::string("\"clip\":") + JsonString(s->clip->name) + ",\"source\":" +
               JsonString(s->gameObject()->name) + ",\"volume\":" + FormatSingle(s->mute ? 0.0f : s->volume) +
               ",\"loop\":" + (s->loop ? "true" : "false") + "}";
        first = false;
    }
    return out + "],\"paused\":" + (rt.IsPaused() ? "true" : "false") + "}}";
}

}  // namespace Velbrook::Cli
