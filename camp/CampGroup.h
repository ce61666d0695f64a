#pragma once
// A set of camp buildings edited together, with the camera's standpoint while they are edited
// and the centre of the edit area (where new decorations appear).
#include <cstdint>
#include <vector>

#include "camp/CampBace.h"
#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/core/Object.h"

namespace Velbrook {

class CampGroup : public Engine::Behaviour<CampGroup> {
public:
    enum class State { Normal = 0, Edit = 1 };

    State currentState = State::Normal;
    int32_t uniqueID = 0;                          // set in the scene
    std::vector<Engine::Handle<CampBace>> camps;  // set in the scene; the first is selected first
    Engine::Vector3 pos;                           // camera standpoint while editing, metres
    Engine::Vector3 decoPos;                       // centre of the edit area, metres

    bool Editing() const { return currentState == State::Edit; }
    int32_t UniqueID() const { return uniqueID; }
    Engine::Vector3 GetEditPos() const { return pos; }
    Engine::Vector3 GetDecoPos() const { return decoPos; }
    CampBace* GetEditCamp() const;

    void StartEdit();
    void SetEditCamp(CampBace* camp);
    void SetEditDrag(Engine::Vector3 drag);
    void SetMove();
    void SetEdit();
    void SetRotate();
    void SetChange();
    void EndEdit();
};

}  // namespace Velbrook
