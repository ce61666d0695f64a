#pragma once
// A decoration standing in the world: which decoration it is and which camp group it belongs to,
// a tap that asks the game manager to select it, and the placement edit (an offset over the
// ground and a quarter turn, with a committed copy that ending an edit returns to). The
// decoration manager attaches it to a copy of the decoration's template and owns the object.
#include <cstdint>

#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "field/ITouchedObject.h"

namespace Velbrook {

class DecoBase : public Engine::Behaviour<DecoBase>, public ITouchedObject {
public:
    enum class State { Normal = 0, Edit = 1, Pos = 2, Rotate = 3 };

    int32_t decoID = 0;
    int32_t campGroupID = 0;
    Engine::Vector2 touchPos;  // screen pixels of the last touch-down
    bool touched = false;
    State currentState = State::Normal;
    Engine::Vector3 editPos;     // metres; y is 0 in every placement the game makes
    float editRotate = 0;        // degrees added to defaultRotate: 0 or 90
    Engine::Vector3 defaultPos;  // world position of the template's copy when attached
    float defaultRotate = 0;     // its y Euler angle then, degrees
    Engine::Vector3 oldEditPos;  // the committed editPos
    float oldEditRotate = 0;     // the committed editRotate

    bool Changed() const { return changed; }
    void Changed(bool value) { changed = value; }
    bool IsEdit() const { return currentState != State::Normal; }

    // Places the object at (x, 0, z) itself (not defaultPos + editPos: the templates stand at the
    // origin, where both agree) turned by `rotate`; state and committed values stay as they are.
    void Setup(int32_t id, int32_t groupid, float x, float z, float rotate);
    void SetEdit();
    void SetEditChange();
    void EndEdit();
    void SetMove();
    void SetRotate();
    // `drag` is a world displacement on the ground (y = 0) opposite to the way the decoration
    // moves. There is no edit-area limit.
    void SetEditDrag(Engine::Vector3 drag);

    void TouchDown(Engine::Vector2 pos) override;
    void TouchDrag(Engine::Vector2 pos) override;
    void TouchUp(Engine::Vector2 pos) override;

protected:
    void OnCreate() override;
    void OnLateUpdate() override;

private:
    void Commit();
    void ApplyRotation();
    bool changed = false;
};

}  // namespace Velbrook
