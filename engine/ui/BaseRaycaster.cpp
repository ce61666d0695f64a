/*
 * Keeps each raycaster in the UISystem list that EventSystem::RaycastAll walks, from creation
 * until destruction.
 */
#include "engine/ui/BaseRaycaster.h"

#include "engine/ui/UISystem.h"

namespace Engine {

void BaseRaycaster::OnCreate() { UISystem::Get().raycasters.Add(this); }
void BaseRaycaster::OnDestroy() { UISystem::Get().raycasters.Remove(this); }

}  // namespace Engine
