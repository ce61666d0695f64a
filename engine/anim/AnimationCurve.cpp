#include "engine/anim/AnimationCurve.h"

#include <algorithm>

namespace Engine {

namespace {

bool Earlier(const Keyframe& a, const Keyframe& b) { return a.time < b.time; }

}  // namespace

AnimationCurve::AnimationCurve(std::initializer_list<Keyframe> keyframes)
    : AnimationCurve(std::vector<Keyframe>(keyframes)) {}

AnimationCurve::AnimationCurve(std::vector<Keyframe> keyframes) : keyList(std::move(keyframes)) {
    std::stable_sort(keyList.begin(), keyList.end(), Earlier);
}

int AnimationCurve::AddKey(Keyframe key) {
    // The index first: the insertion may move the storage.
    auto index = std::upper_bound(keyList.begin(), keyList.end(), key, Earlier) - keyList.begin();
    keyList.insert(keyList.begin() + index, key);
    return static_cast<int>(index);
}

float AnimationCurve::Evaluate(float time) const {
    if (keyList.empty()) return 0;
    if (time <= keyList.front().time) return keyList.front().value;
    if (time >= keyList.back().time) return keyList.back().value;
    // The first key later than `time`; its predecessor is at or before it, so the segment has a
    // positive width even where keys share a time.
    auto right = std::upper_bound(keyList.begin(), keyList.end(), Keyframe{.time = time}, Earlier);
    const Keyframe& k1 = *right;
    const Keyframe& k0 = *(right - 1);
    float width = k1.time - k0.time;
    float s = (time - k0.time) / width;
    float s2 = s * s;
    float s3 = s2 * s;
    float h00 = 2 * s3 - 3 * s2 + 1;
    float h10 = s3 - 2 * s2 + s;
    float h01 = -2 * s3 + 3 * s2;
    float h11 = s3 - s2;
    return h00 * k0.value + h10 * width * k0.outTangent + h01 * k1.value + h11 * width * k1.inTangent;
}

}  // namespace Engine
