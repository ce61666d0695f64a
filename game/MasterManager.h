#pragma once
#include <memory>

#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "game/ItemMaster.h"
#include "game/MaterialMaster.h"

namespace Velbrook {

// Holds the master tables of the game scene.
class MasterManager : public Engine::Behaviour<MasterManager> {
public:
    std::shared_ptr<Velbrook::ItemMaster> ItemMaster = std::make_shared<Velbrook::ItemMaster>();
    Engine::Handle<Velbrook::MaterialMaster> MaterialMaster;  // set in the scene

    // Replaces the item table by a fresh one read from the text resource "Master/ItemMaster".
    void SetUp();
    void ReadItemMaster();
};

}  // namespace Velbrook
