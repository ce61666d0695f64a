/*
 * Sets up what the scene needs to be heard and to have its loudness adjusted. BuildSound fills a
 * SoundManager with clips that carry a path and a length; only the file headers are read here.
 * BuildSoundSettings builds the window from its layout and ties the named parts to the
 * SoundSettings component. A missing sound only leads to a warning, while a missing window part
 * fails a check.
 */
#include "content/SoundContent.h"

#include <memory>

#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioSource.h"
#include "engine/audio/WavFile.h"
#include "content/UiLayout.h"
#include "engine/core/Check.h"
#include "engine/core/Log.h"

namespace Velbrook::Content {

// The position in this list is the effect's number, as BuildSound fills seList in the same order:
// "menu_open" is 0 and "bag_pick" is 8. A name inserted in the middle shifts the numbers after it.
const std::vector<std::string>& EffectClipNames() {
    static const std::vector<std::string> names = {"menu_open", "menu_close", "level_up",   "bag_receive", "item_get",
                                                   "tree_shake", "gacha_play", "button_tap", "bag_pick"};
    return names;
}

SoundManager* BuildSound(Engine::Runtime& rt) {
    const std::string folder = rt.resources().ContentRoot() + "/Sounds/";
    std::vector<std::string> unreadable;
    // Returns a clip even when the file cannot be read, so that seList keeps its numbering; the
    // name is noted for the one warning below.
    auto clipOf = [&](const std::string& name) {
        auto clip = std::make_shared<Engine::AudioClip>();
        clip->name = name;
        clip->path = folder + name + ".wav";
        // A readable header with no frames is treated like an unreadable file, which leaves the
        // clip's default length in place.
        if (auto format = Engine::ReadWavFormat(clip->path); format && format->frames > 0)
            clip->length = static_cast<float>(format->seconds());
        else
            unreadable.push_back(name);
        return clip;
    };

    Engine::GameObject* sound = rt.CreateObject("Sound");
    auto* sounds = sound->AddComponent<SoundManager>();
    sounds->seSource = sound->AddComponent<Engine::AudioSource>();
    for (const std::string& name : EffectClipNames()) sounds->seList.push_back(clipOf(name));
    auto* music = rt.CreateObject("Music", &sound->transform())->AddComponent<Engine::AudioSource>();
    music->clip = clipOf(kMusicClip);
    music->loop = true;
    sounds->bgmSource = music;

    if (!unreadable.empty()) {
        std::string list;
        for (const std::string& name : unreadable) list += (list.empty() ? "" : ", ") + name;
        Engine::Log::Warning("sounds without a readable file in " + folder + ": " + list);
    }
    return sounds;
}

SoundSettings* BuildSoundSettings(Engine::Runtime& rt, Engine::Transform& hudRoot) {
    auto built = BuildUi(rt, "UI/SoundSettings", &hudRoot);
    VELBROOK_CHECK(built, built ? std::string() : built.error());
    Engine::GameObject& root = **built;
    // Paths are relative to the root of the layout, and the failed check names the path, so a
    // renamed part in the JSON is found at once.
    auto part = [&root](const std::string& path) {
        Engine::Transform* t = root.transform().Find(path);
        VELBROOK_CHECK(t, "UI/SoundSettings has no part \"" + path + "\"");
        return t->gameObject();
    };
    auto button = [&](const std::string& path) {
        auto* b = part(path)->GetComponent<Engine::Button>();
        VELBROOK_CHECK(b, "UI/SoundSettings: \"" + path + "\" is no button");
        return b;
    };
    auto* settings = root.AddComponent<SoundSettings>();
    settings->openButton = button("settingsButton");
    settings->windowObj = part("windowObj");
    settings->openAnime = part("windowObj")->GetComponent<TweenAnimation>();
    settings->closeButton = button("windowObj/panel/closeButton");
    settings->cover = part("windowObj/cover")->GetComponent<Engine::Image>();
    // The pairs hold the addresses of the component's own rows, so the loop writes straight into
    // `settings`. For "seRow" the minus button is looked up as
    // "windowObj/panel/seRow/minusButton".
    for (auto [row, name] : {std::pair{&settings->se, "seRow"}, std::pair{&settings->bgm, "bgmRow"}}) {
        const std::string at = std::string("windowObj/panel/") + name + "/";
        row->minus = button(at + "minusButton");
        row->plus = button(at + "plusButton");
        row->gauge = part(at + "gauge")->GetComponent<Engine::Image>();
        row->fill = part(at + "gauge/track/fill")->GetComponent<Engine::RectTransform>();
        row->value = part(at + "value")->GetComponent<Engine::Text>();
    }
    return settings;
}

}  // namespace Velbrook::Content
