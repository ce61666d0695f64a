#pragma once
// A 4 x 4 matrix, stored column by column as GL expects: the placements, views and projections
// a renderer hands to its shaders.
#include <array>

#include "engine/core/Math.h"

namespace Engine {

struct Matrix4 {
    std::array<float, 16> m{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};  // m[column * 4 + row]

    float& At(int row, int column) { return m[column * 4 + row]; }
    float At(int row, int column) const { return m[column * 4 + row]; }
    const float* data() const { return m.data(); }

    Matrix4 operator*(const Matrix4& b) const {
        Matrix4 r;
        for (int i = 0; i < 4; ++i)
            for (int j = 0; j < 4; ++j) {
                float s = 0;
                for (int k = 0; k < 4; ++k) s += At(i, k) * b.At(k, j);
                r.At(i, j) = s;
            }
        return r;
    }

    // Translation × rotation × scale, the placement of an object. The rotation's columns are the
    // rotated axes, so this agrees with Quaternion's own operator* on vectors.
    static Matrix4 Placement(Vector3 position, const Quaternion& rotation, Vector3 scale) {
        Matrix4 r;
        const Vector3 axes[3] = {rotation * Vector3{scale.x, 0, 0}, rotation * Vector3{0, scale.y, 0},
                                 rotation * Vector3{0, 0, scale.z}};
        for (int c = 0; c < 3; ++c) {
            r.At(0, c) = axes[c].x;
            r.At(1, c) = axes[c].y;
            r.At(2, c) = axes[c].z;
        }
        r.At(0, 3) = position.x;
        r.At(1, 3) = position.y;
        r.At(2, 3) = position.z;
        return r;
    }

    // World to a camera's local space (x right, y up, z forward: the engine's Camera convention).
    static Matrix4 View(Vector3 position, const Quaternion& rotation) {
        Matrix4 r;
        const Quaternion inv = rotation.Inverse();
        const Vector3 axes[3] = {inv * Vector3::right(), inv * Vector3::up(), inv * Vector3::forward()};
        for (int c = 0; c < 3; ++c) {
            r.At(0, c) = axes[c].x;
            r.At(1, c) = axes[c].y;
            r.At(2, c) = axes[c].z;
        }
        const Vector3 t = inv * (Vector3{} - position);
        r.At(0, 3) = t.x;
        r.At(1, 3) = t.y;
        r.At(2, 3) = t.z;
        return r;
    }

    // Camera space (z forward, metres) to GL clip space; `halfWidth`/`halfHeight` are the view's
    // half extents (metres for orthographic, tangents of the half angles for perspective).
    static Matrix4 Orthographic(float halfWidth, float halfHeight, float nearPlane, float farPlane) {
        Matrix4 r;
        r.At(0, 0) = 1 / halfWidth;
        r.At(1, 1) = 1 / halfHeight;
        r.At(2, 2) = 2 / (farPlane - nearPlane);
        r.At(2, 3) = -(farPlane + nearPlane) / (farPlane - nearPlane);
        return r;
    }
    static Matrix4 Perspective(float tanHalfWidth, float tanHalfHeight, float nearPlane, float farPlane) {
        Matrix4 r;
        r.At(0, 0) = 1 / tanHalfWidth;
        r.At(1, 1) = 1 / tanHalfHeight;
        r.At(2, 2) = (farPlane + nearPlane) / (farPlane - nearPlane);
        r.At(2, 3) = -2 * farPlane * nearPlane / (farPlane - nearPlane);
        r.At(3, 2) = 1;
        r.At(3, 3) = 0;
        return r;
    }
};

}  // namespace Engine
