/*
 * Computes world placement on demand by walking up the parent links; only local values are stored,
 * so moving a parent moves its whole subtree with nothing to refresh. The setters run the same
 * chain backwards to turn a world value into a local one. SetParent keeps both ends of the link,
 * the parent pointer and the parent's child list, in step, and changes to either are reported to
 * HierarchyVersion.
 */
#include "engine/core/Transform.h"

#include <algorithm>
#include <string>

#include "engine/core/GameObject.h"
#include "engine/core/HierarchyVersion.h"

namespace Engine {

Vector3 Transform::position() const {
    return parentTransform ? parentTransform->TransformPoint(localPosition) : localPosition;
}

void Transform::SetPosition(Vector3 world) {
    localPosition = parentTransform ? parentTransform->InverseTransformPoint(world) : world;
}

Quaternion Transform::rotation() const {
    return parentTransform ? (parentTransform->rotation() * localRotation).Normalized() : localRotation;
}

void Transform::SetRotation(Quaternion world) {
    // World rotation is parent * local, so the parent's inverse goes on the left; the order
    // matters because quaternion products do not commute.
    localRotation = parentTransform ? (parentTransform->rotation().Inverse() * world).Normalized() : world.Normalized();
}

Vector3 Transform::lossyScale() const {
    return parentTransform ? Vector3::Scale(parentTransform->lossyScale(), localScale) : localScale;
}

Vector3 Transform::TransformPoint(Vector3 local) const {
    Vector3 p = localRotation * Vector3::Scale(localScale, local) + localPosition;
    return parentTransform ? parentTransform->TransformPoint(p) : p;
}

// Undoes TransformPoint in reverse: ancestors first, then this position, rotation and scale. With
// no rotation, position x 1 and scale 2, local 3 maps to 7, and (7 - 1) / 2 gives 3 again. An axis
// scaled to 0 has no inverse and yields 0.
Vector3 Transform::InverseTransformPoint(Vector3 world) const {
    Vector3 p = parentTransform ? parentTransform->InverseTransformPoint(world) : world;
    Vector3 r = localRotation.Inverse() * (p - localPosition);
    auto safe = [](float v, float s) { return s != 0 ? v / s : 0.0f; };
    return {safe(r.x, localScale.x), safe(r.y, localScale.y), safe(r.z, localScale.z)};
}

bool Transform::IsChildOf(const Transform* other) const {
    for (const Transform* t = this; t; t = t->parentTransform)
        if (t == other) return true;
    return false;
}

int Transform::GetSiblingIndex() const {
    if (!parentTransform) return 0;
    const auto& siblings = parentTransform->childList;
    return static_cast<int>(std::find(siblings.begin(), siblings.end(), this) - siblings.begin());
}

void Transform::SetSiblingIndex(int index) {
    if (!parentTransform) return;
    auto& siblings = parentTransform->childList;
    siblings.erase(std::remove(siblings.begin(), siblings.end(), this), siblings.end());
    // Clamped after the removal, so the size is the last slot: with three children, index 9
    // becomes 2.
    const int at = std::clamp(index, 0, static_cast<int>(siblings.size()));
    siblings.insert(siblings.begin() + at, this);
    HierarchyVersion::Changed();
}

bool Transform::SetParent(Transform* newParent, bool worldPositionStays) {
    if (newParent == parentTransform) return true;
    // IsChildOf counts the transform itself, so this refuses self-parenting as well as cycles,
    // which would make the upward walks endless.
    if (newParent && newParent->IsChildOf(this)) return false;
    // Read before relinking, since all three depend on the current parent.
    Vector3 worldPos = position();
    Quaternion worldRot = rotation();
    Vector3 worldScale = lossyScale();
    if (parentTransform) {
        auto& siblings = parentTransform->childList;
        siblings.erase(std::remove(siblings.begin(), siblings.end(), this), siblings.end());
    }
    parentTransform = newParent;
    HierarchyVersion::Changed();
    if (newParent) newParent->childList.push_back(this);
    owner->OnParentChanged();
    if (worldPositionStays) {
        SetPosition(worldPos);
        SetRotation(worldRot);
        // Scale is divided per axis: world 6 under a parent of 2 becomes local 3. A parent axis of
        // 0 leaves the world value as the local one.
        Vector3 ps = newParent ? newParent->lossyScale() : Vector3::one();
        auto safe = [](float v, float s) { return s != 0 ? v / s : v; };
        localScale = {safe(worldScale.x, ps.x), safe(worldScale.y, ps.y), safe(worldScale.z, ps.z)};
    }
    return true;
}

Transform* Transform::Find(const std::string& name) const {
    if (name.find('/') != std::string::npos) {
        const Transform* at = this;
        size_t begin = 0;
        // For "a/b" the segments start at 0 and 2, and begin then becomes 4, past the size of 3. A
        // trailing slash adds an empty segment, which matches only a child with an empty name. The
        // first match at each level is final; later siblings of the same name are not tried.
        while (at && begin <= name.size()) {
            const size_t end = std::min(name.find('/', begin), name.size());
            const std::string segment = name.substr(begin, end - begin);
            const Transform* next = nullptr;
            for (Transform* c : at->childList)
                if (c->owner->name == segment) {
                    next = c;
                    break;
                }
            at = next;
            begin = end + 1;
        }
        return const_cast<Transform*>(at);
    }
    for (Transform* c : childList) {
        if (c->owner->name == name) return c;
        if (Transform* deeper = c->Find(name)) return deeper;
    }
    return nullptr;
}

}  // namespace Engine
