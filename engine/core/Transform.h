#pragma once
// Placement of a game object: local position, rotation and scale relative to its parent, and the
// parent/children links. A child keeps a plain pointer to its parent; the scene owns both.
#include <string>
#include <vector>

#include "engine/core/Math.h"

namespace Engine {

class GameObject;

class Transform {
public:
    explicit Transform(GameObject* owner) : owner(owner) {}
    Transform(const Transform&) = delete;
    Transform& operator=(const Transform&) = delete;

    GameObject* gameObject() const { return owner; }

    // Local placement (relative to the parent; world placement for a root).
    Vector3 localPosition;
    Quaternion localRotation;
    Vector3 localScale = Vector3::one();

    Vector3 position() const;
    void SetPosition(Vector3 world);
    Quaternion rotation() const;
    void SetRotation(Quaternion world);
    // Euler angles in degrees.
    Vector3 eulerAngles() const { return rotation().ToEuler(); }
    void SetEulerAngles(Vector3 degrees) { SetRotation(Quaternion::Euler(degrees)); }
    Vector3 localEulerAngles() const { return localRotation.ToEuler(); }
    void SetLocalEulerAngles(Vector3 degrees) { localRotation = Quaternion::Euler(degrees); }
    Vector3 lossyScale() const;

    Vector3 forward() const { return rotation() * Vector3::forward(); }
    Vector3 right() const { return rotation() * Vector3::right(); }
    Vector3 up() const { return rotation() * Vector3::up(); }

    void Translate(Vector3 worldDelta) { SetPosition(position() + worldDelta); }
    // Turns about the world axis through the object's own position.
    void Rotate(Vector3 axis, float degrees) { SetRotation(Quaternion::AngleAxis(degrees, axis) * rotation()); }
    void LookAt(Vector3 worldTarget, Vector3 up = Vector3::up()) {
        SetRotation(Quaternion::LookRotation(worldTarget - position(), up));
    }

    Vector3 TransformPoint(Vector3 local) const;
    Vector3 InverseTransformPoint(Vector3 world) const;
    Vector3 TransformDirection(Vector3 local) const { return rotation() * local; }
    Vector3 InverseTransformDirection(Vector3 world) const { return rotation().Inverse() * world; }

    Transform* parent() const { return parentTransform; }
    // With worldPositionStays the world placement is kept and the local one recomputed.
    // A parent inside the object's own subtree is refused (returns false).
    bool SetParent(Transform* newParent, bool worldPositionStays = true);
    const std::vector<Transform*>& children() const { return childList; }
    int childCount() const { return static_cast<int>(childList.size()); }
    Transform* GetChild(int index) const { return childList.at(static_cast<size_t>(index)); }
    // Position among the parent's children, which is the order the UI draws and picks siblings
    // in (later on top). A root is always at 0 and does not move.
    int GetSiblingIndex() const;
    void SetSiblingIndex(int index);  // clamped to the children there are
    // The first child (depth-first) with this name, or null. A name with "/" is a path of direct
    // children instead, one segment per level ("button/point"), as windows find their rows' parts.
    Transform* Find(const std::string& name) const;
    bool IsChildOf(const Transform* other) const;

private:
    friend class GameObject;
    friend class Runtime;
    GameObject* owner;
    Transform* parentTransform = nullptr;
    std::vector<Transform*> childList;
};

}  // namespace Engine
