/*
 * Converts points between world, viewport and screen space and builds projection matrices and
 * picking rays. World and screen meet in viewport space, and the conversions share HalfExtent for
 * the view's size and pixelRect for its place on the screen. Both are worked out afresh on each
 * call, so a changed window or field of view takes effect at once.
 */
#include "engine/render/Camera.h"

#include <cmath>

#include "engine/core/GameObject.h"
#include "engine/render/RenderWorld.h"
#include "engine/render/Screen.h"

namespace Engine {

namespace {
// Keeps divisions finite for points on the camera's plane and for empty rectangles.
constexpr float kTiny = 1e-6f;
// Keeps the sign, so a point just behind the camera plane stays mirrored; zero becomes +kTiny.
float NonZero(float v) { return std::fabs(v) < kTiny ? (v < 0 ? -kTiny : kTiny) : v; }
}  // namespace

void Camera::OnCreate() { RenderWorld::Get().cameras.Add(this); }
void Camera::OnDestroy() { RenderWorld::Get().cameras.Remove(this); }

Camera* Camera::main() {
    for (Camera* c : RenderWorld::Get().cameras.Items())
        if (!c->IsDestroying() && c->isActiveAndEnabled() && c->gameObject()->CompareTag("MainCamera")) return c;
    return nullptr;
}

// A shape of 16 by 9 on a 2000 by 900 screen gives w = 16 / (9 / 900 * 2000) = 0.8, with bars of
// 0.1 at each side. On 1600 by 1200 it gives h = 0.75 and bars of 0.125. A shape or screen without
// area falls back to the full screen.
Rect Camera::Letterbox(Vector2 shape, float screenWidth, float screenHeight) {
    if (shape.x <= 0 || shape.y <= 0 || screenWidth <= 0 || screenHeight <= 0) return {0, 0, 1, 1};
    if (screenHeight / screenWidth < shape.y / shape.x) {
        const float w = shape.x / (shape.y / screenHeight * screenWidth);
        return {(1 - w) / 2, 0, w, 1};
    }
    const float h = shape.y / (shape.x / screenWidth * screenHeight);
    return {0, (1 - h) / 2, 1, h};
}

Rect Camera::pixelRect() const {
    float w = static_cast<float>(Screen::width()), h = static_cast<float>(Screen::height());
    const Rect r = fitShape.x > 0 && fitShape.y > 0 ? Letterbox(fitShape, w, h) : rect;
    return {r.x * w, r.y * h, r.width * w, r.height * h};
}

float Camera::aspect() const {
    Rect p = pixelRect();
    return p.width / NonZero(p.height);
}

// An orthographic view has the same size at any depth, so depth counts only for perspective.
Vector2 Camera::HalfExtent(float depth) const {
    float halfHeight = orthographic ? orthographicSize : depth * std::tan(fieldOfView * 0.5f * kDeg2Rad);
    return {halfHeight * aspect(), halfHeight};
}

Matrix4 Camera::projectionMatrix() const {
    // HalfExtent at depth 1 is the tangent pair a perspective projection divides by, and the
    // half size in metres for an orthographic one.
    Vector2 half = HalfExtent(1);
    if (orthographic) return Matrix4::Orthographic(half.x, half.y, nearClipPlane, farClipPlane);
    return Matrix4::Perspective(half.x, half.y, nearClipPlane, farClipPlane);
}

Vector3 Camera::WorldToViewportPoint(Vector3 world) const {
    const Transform& t = transform();
    Vector3 local = t.rotation().Inverse() * (world - t.position());
    // For a perspective camera the extent grows with depth; dividing by it is the projection.
    Vector2 half = HalfExtent(orthographic ? 1.0f : NonZero(local.z));
    // Maps -half..half to 0..1. With a 90 degree view, aspect 1 and local (1, 0, 2), half is 2 and
    // the result is (0.75, 0.5, 2).
    return {(local.x / NonZero(half.x) + 1) * 0.5f, (local.y / NonZero(half.y) + 1) * 0.5f, local.z};
}

// Reverses WorldToViewportPoint, with v.z as the depth. In perspective, depth 0 collapses x and y
// onto the camera's position.
Vector3 Camera::ViewportToWorldPoint(Vector3 v) const {
    Vector2 half = HalfExtent(v.z);
    Vector3 local{(v.x * 2 - 1) * half.x, (v.y * 2 - 1) * half.y, v.z};
    const Transform& t = transform();
    return t.position() + t.rotation() * local;
}

Vector3 Camera::ViewportToScreenPoint(Vector3 v) const {
    Rect p = pixelRect();
    return {p.x + v.x * p.width, p.y + v.y * p.height, v.z};
}

Vector3 Camera::ScreenToViewportPoint(Vector3 s) const {
    Rect p = pixelRect();
    return {(s.x - p.x) / NonZero(p.width), (s.y - p.y) / NonZero(p.height), s.z};
}

Vector3 Camera::WorldToScreenPoint(Vector3 world) const { return ViewportToScreenPoint(WorldToViewportPoint(world)); }
Vector3 Camera::ScreenToWorldPoint(Vector3 screen) const { return ViewportToWorldPoint(ScreenToViewportPoint(screen)); }

Ray Camera::ViewportPointToRay(Vector3 v) const {
    Vector3 nearPoint = ViewportToWorldPoint({v.x, v.y, nearClipPlane});
    if (orthographic) return Ray(nearPoint, transform().forward());
    // The line of sight is taken at depth 1 rather than from nearPoint, so it stays defined even
    // with a near plane of 0.
    return Ray(nearPoint, ViewportToWorldPoint({v.x, v.y, 1}) - transform().position());
}

Ray Camera::ScreenPointToRay(Vector3 screen) const { return ViewportPointToRay(ScreenToViewportPoint(screen)); }

}  // namespace Engine
