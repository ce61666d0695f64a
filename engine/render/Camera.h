#pragma once
// A camera: looks along its object's forward axis (+z of its rotation) with +y up and +x to the
// right, from its object's position; its object's scale is ignored.
//
// Coordinate spaces:
//   world     metres;
//   screen    pixels, origin at the bottom-left corner of the screen, y up; z is the depth in
//             metres in front of the camera, measured along its forward axis;
//   viewport  0 to 1 across the camera's own rectangle `rect` (so with letterbox bars the
//             viewport's (0, 0) is the bars' inner corner, not the screen's); z as for screen.
// A perspective camera maps points behind it (z < 0) mirrored through the centre, as a
// projection does; check z before trusting x and y of such points.
#include "engine/core/Component.h"
#include "engine/render/Color.h"
#include "engine/render/Matrix4.h"
#include "engine/render/Ray.h"
#include "engine/render/Rect.h"

namespace Engine {

class Camera : public Behaviour<Camera> {
public:
    bool orthographic = false;
    float orthographicSize = 5;  // half the view's height, metres (orthographic)
    float fieldOfView = 60;      // the view's full vertical angle, degrees (perspective)
    float nearClipPlane = 0.3f;  // metres
    float farClipPlane = 1000;   // metres
    // The part of the screen the camera draws into, normalised (0 to 1 of the screen's size).
    Rect rect{0, 0, 1, 1};
    // A designed picture's width and height (any unit; only the shape counts). Set, the camera
    // draws into the largest rectangle of that shape centred on the screen, worked out from the
    // screen's size at every use, so a resized window is letterboxed at once; `rect` is then
    // only what the shape gave for the screen of the last fit. Zero: `rect` as it is.
    Vector2 fitShape;
    float depth = 0;  // cameras draw in increasing depth; the higher one is on top
    Color backgroundColor{0.19f, 0.3f, 0.47f, 1};

    // The first created camera that is active and enabled and whose object is tagged
    // "MainCamera"; null when there is none.
    static Camera* main();

    // Camera space (metres, z forward) to GL clip space for the current screen shape: the
    // orthographic size or the field of view, whichever `orthographic` selects, so a renderer
    // draws exactly what WorldToViewportPoint maps (clip x and y over w = viewport × 2 − 1).
    Matrix4 projectionMatrix() const;

    // `rect` (or the fit of fitShape) in screen pixels for the current screen size.
    Rect pixelRect() const;
    // The normalised rectangle of `shape` (width, height) fitted centred in a screen of that
    // size: bars left and right on a wider screen, above and below on a taller one.
    static Rect Letterbox(Vector2 shape, float screenWidth, float screenHeight);
    // Width over height of pixelRect().
    float aspect() const;

    Vector3 WorldToScreenPoint(Vector3 world) const;
    Vector3 WorldToViewportPoint(Vector3 world) const;
    Vector3 ScreenToWorldPoint(Vector3 screen) const;
    Vector3 ViewportToWorldPoint(Vector3 viewport) const;
    Vector3 ScreenToViewportPoint(Vector3 screen) const;
    Vector3 ViewportToScreenPoint(Vector3 viewport) const;

    // The ray through a screen point (z ignored), starting on the near plane: along the line of
    // sight for a perspective camera, along the forward axis for an orthographic one.
    Ray ScreenPointToRay(Vector3 screen) const;
    Ray ScreenPointToRay(Vector2 screen) const { return ScreenPointToRay(Vector3{screen.x, screen.y, 0}); }
    Ray ViewportPointToRay(Vector3 viewport) const;

protected:
    void OnCreate() override;
    void OnDestroy() override;

private:
    // Half the view's width and height at `depth` metres in front of the camera.
    Vector2 HalfExtent(float depth) const;
};

}  // namespace Engine
