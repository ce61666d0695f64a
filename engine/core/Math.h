/*
 * Supplies value types for vectors and rotations, with the arithmetic inline and the longer
 * conversions declared for a source file. Angles enter through AngleAxis, which builds one
 * quaternion from half the angle; Euler multiplies three of these, and the vector operator applies
 * the result to a point or direction. Normalising something too short gives the zero vector or the
 * identity rotation instead of dividing by almost nothing, and other methods build on that.
 */
#pragma once
// Vectors and rotations. Units: metres for positions, degrees wherever an angle is public
// (Euler angles), radians only inside. Rotations compose as q1 * q2 = "q2 first, then q1";
// Euler angles apply z, then x, then y (roll, pitch, yaw), the order the game's content uses.
#include <algorithm>
#include <cmath>

namespace Engine {

constexpr float kPi = 3.14159265358979323846f;
constexpr float kDeg2Rad = kPi / 180.0f;
constexpr float kRad2Deg = 180.0f / kPi;

struct Vector2 {
    float x = 0, y = 0;
    constexpr Vector2() = default;
    constexpr Vector2(float x_, float y_) : x(x_), y(y_) {}
    Vector2 operator+(Vector2 o) const { return {x + o.x, y + o.y}; }
    Vector2 operator-(Vector2 o) const { return {x - o.x, y - o.y}; }
    Vector2 operator*(float s) const { return {x * s, y * s}; }
    Vector2 operator/(float s) const { return {x / s, y / s}; }
    Vector2& operator+=(Vector2 o) { x += o.x; y += o.y; return *this; }
    Vector2& operator-=(Vector2 o) { x -= o.x; y -= o.y; return *this; }
    // Compares components exactly, so two values that differ only by rounding are unequal.
    bool operator==(const Vector2&) const = default;
    float magnitude() const { return std::sqrt(x * x + y * y); }
    static float Distance(Vector2 a, Vector2 b) { return (a - b).magnitude(); }
};

struct Vector3 {
    float x = 0, y = 0, z = 0;
    constexpr Vector3() = default;
    constexpr Vector3(float x_, float y_, float z_) : x(x_), y(y_), z(z_) {}
    Vector3 operator+(Vector3 o) const { return {x + o.x, y + o.y, z + o.z}; }
    Vector3 operator-(Vector3 o) const { return {x - o.x, y - o.y, z - o.z}; }
    Vector3 operator-() const { return {-x, -y, -z}; }
    Vector3 operator*(float s) const { return {x * s, y * s, z * s}; }
    Vector3 operator/(float s) const { return {x / s, y / s, z / s}; }
    Vector3& operator+=(Vector3 o) { x += o.x; y += o.y; z += o.z; return *this; }
    Vector3& operator-=(Vector3 o) { x -= o.x; y -= o.y; z -= o.z; return *this; }
    Vector3& operator*=(float s) { x *= s; y *= s; z *= s; return *this; }
    bool operator==(const Vector3&) const = default;

    // Saves the square root where only a comparison is needed, such as a test for the zero vector.
    float sqrMagnitude() const { return x * x + y * y + z * z; }
    float magnitude() const { return std::sqrt(sqrMagnitude()); }
    // A vector of length 1e-6 or less becomes exactly zero. LookRotation depends on this when it
    // tests sqrMagnitude() == 0 to detect a missing or parallel direction.
    Vector3 normalized() const {
        float m = magnitude();
        return m > 1e-6f ? *this / m : Vector3{};
    }
    static float Dot(Vector3 a, Vector3 b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
    // The order matters: Cross(up, forward) is +x, and swapping the arguments gives -x.
    static Vector3 Cross(Vector3 a, Vector3 b) {
        return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
    }
    static float Distance(Vector3 a, Vector3 b) { return (a - b).magnitude(); }
    static Vector3 Scale(Vector3 a, Vector3 b) { return {a.x * b.x, a.y * b.y, a.z * b.z}; }
    // t is held to 0..1, so the result never runs past either end: from x = 2 to x = 6 with t =
    // 0.25 gives 3, and t = 5 gives 6.
    static Vector3 Lerp(Vector3 a, Vector3 b, float t) {
        t = std::clamp(t, 0.0f, 1.0f);
        return a + (b - a) * t;
    }
    static constexpr Vector3 zero() { return {0, 0, 0}; }
    static constexpr Vector3 one() { return {1, 1, 1}; }
    static constexpr Vector3 up() { return {0, 1, 0}; }
    static constexpr Vector3 forward() { return {0, 0, 1}; }
    static constexpr Vector3 right() { return {1, 0, 0}; }
};

inline Vector3 operator*(float s, Vector3 v) { return v * s; }

struct Quaternion {
    // The default is the identity rotation, not all zeros, so an unset rotation leaves vectors
    // unchanged.
    float x = 0, y = 0, z = 0, w = 1;
    constexpr Quaternion() = default;
    constexpr Quaternion(float x_, float y_, float z_, float w_) : x(x_), y(y_), z(z_), w(w_) {}
    static constexpr Quaternion identity() { return {}; }

    Quaternion operator*(const Quaternion& b) const {
        return {w * b.x + x * b.w + y * b.z - z * b.y, w * b.y - x * b.z + y * b.w + z * b.x,
                w * b.z + x * b.y - y * b.x + z * b.w, w * b.w - x * b.x - y * b.y - z * b.z};
    }
    // Expects a unit quaternion, since nothing here divides by its length. For 90 degrees about y,
    // q is (0, 0.707, 0, 0.707); +z gives t = (1.414, 0, 0), then t * w adds (1, 0, 0) and the
    // last cross product removes the old z, leaving +x.
    Vector3 operator*(Vector3 v) const {
        // v' = q v q*, expanded.
        Vector3 u{x, y, z};
        Vector3 t = Vector3::Cross(u, v) * 2.0f;
        return v + t * w + Vector3::Cross(u, t);
    }
    bool operator==(const Quaternion&) const = default;

    // Dividing by the squared length makes this a true inverse for quaternions that are not unit
    // length too. An all-zero one has no inverse and yields the identity.
    Quaternion Inverse() const {
        float n = x * x + y * y + z * z + w * w;
        return n > 0 ? Quaternion{-x / n, -y / n, -z / n, w / n} : Quaternion{};
    }
    Quaternion Normalized() const {
        float n = std::sqrt(x * x + y * y + z * z + w * w);
        return n > 1e-9f ? Quaternion{x / n, y / n, z / n, w / n} : Quaternion{};
    }

    static Quaternion AngleAxis(float degrees, Vector3 axis) {
        Vector3 a = axis.normalized();
        // A quaternion holds half the turn, because applying it to a vector multiplies by it
        // twice. For 90 degrees h is 45 degrees, so sine and cosine are both about 0.707.
        float h = degrees * kDeg2Rad * 0.5f;
        float s = std::sin(h);
        return {a.x * s, a.y * s, a.z * s, std::cos(h)};
    }
    // Rotation by z, then x, then y degrees.
    static Quaternion Euler(float xDeg, float yDeg, float zDeg) {
        // The rightmost factor acts first. With x = 90 and y = 90, +z is first turned to -y by the
        // x rotation, and the y rotation then leaves it there.
        return AngleAxis(yDeg, Vector3::up()) * AngleAxis(xDeg, Vector3::right()) * AngleAxis(zDeg, Vector3::forward());
    }
    static Quaternion Euler(Vector3 e) { return Euler(e.x, e.y, e.z); }

    // Euler angles in degrees, each in [0, 360), with Euler(ToEuler()) the same rotation.
    Vector3 ToEuler() const;

    // The rotation that turns +z to `forward` and keeps +y as close to `up` as it can.
    static Quaternion LookRotation(Vector3 forward, Vector3 up = Vector3::up());
    // Degrees between two rotations (atan2 form: exact for tiny angles, where acos is not).
    static float Angle(const Quaternion& a, const Quaternion& b) {
        // The rotation left over between a and b; for unit inputs its vector part has length
        // sin(half angle) and its w is cos(half angle).
        Quaternion d = a.Normalized().Inverse() * b.Normalized();
        float v = std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z);
        // Taking |w| treats q and -q as the same rotation, so the answer stays within 0 to 180
        // degrees.
        return 2.0f * std::atan2(v, std::fabs(d.w)) * kRad2Deg;
    }
    // Blends from a at t = 0 to b at t = 1 along the shorter arc at constant turning speed; t is
    // clamped to that range.
    static Quaternion Slerp(Quaternion a, Quaternion b, float t);
};

namespace Mathf {
// lo must not be greater than hi; std::clamp is undefined otherwise.
inline float Clamp(float v, float lo, float hi) { return std::clamp(v, lo, hi); }
inline float Clamp01(float v) { return std::clamp(v, 0.0f, 1.0f); }
inline float Lerp(float a, float b, float t) { return a + (b - a) * Clamp01(t); }
// The tolerance scales with the larger value, about 0.001 at 1000, but never drops below about
// 9.5e-7. Without that floor, values close to zero would hardly ever count as equal.
inline bool Approximately(float a, float b) {
    return std::fabs(a - b) < std::max(1e-6f * std::max(std::fabs(a), std::fabs(b)), 1.1920929e-7f * 8);
}
}  // namespace Mathf

}  // namespace Engine
