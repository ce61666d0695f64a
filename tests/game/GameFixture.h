#pragma once
// The real game scene on a test's own terms: a small item table, a preferences store in memory
// that counts saves, a scripted device clock, and the scene's own camp.
#include <memory>
#include <string>

#include "records/LocalDataCreater.h"
#include "camp/CampManager.h"
#include "content/Content.h"
#include "engine/core/Runtime.h"
#include "engine/front/headless/HeadlessFront.h"
#include "game/GameManager.h"

namespace GameTests {

// Counts the writes of the save, and can refuse writes as a full disk would.
class CountingPrefs final : public Engine::PreferencesStore {
public:
    std::unique_ptr<Engine::PreferencesStore> inner = Engine::NewMemoryPreferences();
    int saves = 0;
    bool refuse = false;
    Engine::Result<std::optional<std::string>> ReadString(const std::string& k) override { return inner->ReadString(k); }
    Engine::Result<std::optional<int64_t>> ReadInt(const std::string& k) override { return inner->ReadInt(k); }
    Engine::Result<std::vector<Engine::PreferenceKey>> ReadKeys() override { return inner->ReadKeys(); }
    Engine::WriteStatus SetString(const std::string& k, const std::string& v) override {
        if (refuse) return Engine::WriteStatus::Refused;
        if (k == "savedata") ++saves;
        return inner->SetString(k, v);
    }
    Engine::WriteStatus SetInt(const std::string& k, int64_t v) override { return inner->SetInt(k, v); }
    Engine::WriteStatus DeleteKey(const std::string& k) override { return inner->DeleteKey(k); }
    std::string refusal() const override { return refuse ? "disk full" : inner->refusal(); }
};

// Items 1-156 worth their id in points, plus item 200 worth 25 (ids above 156 are never drawn).
inline std::string TestItemTable() {
    std::string t = "//id,type,name,info,points,0,0\n";
    for (int id = 1; id <= 156; ++id)
        t += std::to_string(id) + ",1,item" + std::to_string(id) + ",info," + std::to_string(id) + ",0,0\n";
    t += "200,1,quarter,worth 25,25,0,0\n";
    return t;
}

// A player who has named themselves and tapped through the first-start slides: neither window
// covers the field. Written behind the counting store, so no test's save count sees it.
inline void PastFirstStart(Engine::PreferencesStore& store) {
    (void)store.SetString("PLAYER_NAME_KEY", "Mira");
    (void)store.SetInt("TUTORIAL_KEY", 1);
}

inline Engine::SystemTime At(const char* local) { return Engine::ParseLocal(local).value(); }

struct Game {
    CountingPrefs* prefs = nullptr;
    Engine::ScriptedClock* clock = nullptr;
    std::unique_ptr<Engine::Runtime> rt;
    std::unique_ptr<Engine::HeadlessFront> front;

    explicit Game(Engine::SystemTime now = At("2026-05-01T10:00:00"), uint64_t seed = 1) {
        Engine::Services s;
        auto p = std::make_unique<CountingPrefs>();
        prefs = p.get();
        s.preferences = std::move(p);
        auto c = std::make_unique<Engine::ScriptedClock>(now);
        clock = c.get();
        s.clock = std::move(c);
        s.random = std::make_unique<Engine::Random>(seed);
        rt = std::make_unique<Engine::Runtime>(std::move(s));
        front = std::make_unique<Engine::HeadlessFront>(*rt, clock);
        Velbrook::Content::Register(*rt);
        rt->resources().RegisterText("Master/ItemMaster", TestItemTable());
        PastFirstStart(*prefs->inner);
    }

    // Stores `record` as the save, as an earlier run would have.
    void Store(const Velbrook::PlayerData& record) {
        Velbrook::LocalDataCreater store(*prefs->inner);
        ASSERT_TRUE(store.Save("savedata", record));
    }

    // Opens the game scene and runs its first frame (the start-up reads the save).
    void Start() {
        rt->LoadSceneAsync("game_01", Engine::LoadSceneMode::Single);
        front->Step(1.0 / 60);
    }

    Velbrook::GameManager& gm() { return *rt->FindObjectOfType<Velbrook::GameManager>(); }
    Velbrook::CampManager& camp() { return *gm().CampManager; }
    Velbrook::PlayerData& record() { return *gm().playerData; }
    Velbrook::CampBace& building(Velbrook::CampType t) { return *camp().GetCamp(t); }

    std::shared_ptr<Velbrook::PlayerData> Saved() {
        Velbrook::LocalDataCreater store(*prefs->inner);
        return store.Load<Velbrook::PlayerData>("savedata");
    }
};

inline int32_t BagCountOf(const Velbrook::PlayerData& p) {
    int32_t n = 0;
    for (const auto& e : *p.bagData) n += e->num;
    return n;
}

}  // namespace GameTests
