#pragma once
// A float-of-float curve through keyframes, each segment a cubic Hermite spline between two keys:
// it passes through both keys' values with the left key's outTangent and the right key's
// inTangent as slopes (value units per time unit). Outside the key range the curve holds the
// value of its first or last key; there is no extrapolation and no looping.
//
// Keys are kept sorted by time. Two keys at the same time make a jump: the curve takes the later
// key's value from that time on. Tangents must be finite. An empty curve evaluates to 0.
#include <initializer_list>
#include <vector>

namespace Engine {

struct Keyframe {
    float time = 0;
    float value = 0;
    float inTangent = 0;   // slope arriving at the key from the left
    float outTangent = 0;  // slope leaving the key to the right
    bool operator==(const Keyframe&) const = default;
};

class AnimationCurve {
public:
    AnimationCurve() = default;
    AnimationCurve(std::initializer_list<Keyframe> keyframes);
    explicit AnimationCurve(std::vector<Keyframe> keyframes);

    // Inserts after every key of the same time; returns the new key's index.
    int AddKey(Keyframe key);
    const std::vector<Keyframe>& keys() const { return keyList; }
    int length() const { return static_cast<int>(keyList.size()); }

    float Evaluate(float time) const;

private:
    std::vector<Keyframe> keyList;  // sorted by time, stable for equal times
};

}  // namespace Engine
