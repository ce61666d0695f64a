/*
 * Reads the item table at set-up; when the resource cannot be loaded, the new table stays empty.
 */
#include "game/MasterManager.h"

#include "engine/core/Log.h"
#include "engine/core/Runtime.h"

namespace Velbrook {

void MasterManager::SetUp() {
    // ReadText appends, so reuse would double the rows.
    ItemMaster = std::make_shared<Velbrook::ItemMaster>();
    ReadItemMaster();
}

void MasterManager::ReadItemMaster() {
    auto text = Engine::Runtime::Current().resources().LoadText("Master/ItemMaster");
    if (!text) {
        Engine::Log::Error(text.error());
        return;
    }
    ItemMaster->ReadText(*text);
}

}  // namespace Velbrook
