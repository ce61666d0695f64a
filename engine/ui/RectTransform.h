#pragma once
// The layout rectangle of a UI element, in canvas units (screen pixels divided by the canvas's
// scaleFactor), relative to the rectangle of its nearest parent that has one; the object holding
// the Canvas (or an element with no rectangle above it) covers what the canvas covers (the
// screen, or its camera's picture).
//
// Anchors are fractions of the parent rectangle; the element's pivot sits at the anchors' point
// (lerped by the pivot) plus anchoredPosition, and its size is the anchors' span plus sizeDelta.
// The object's Transform does not move a UI element.
#include "engine/core/Component.h"
#include "engine/core/HierarchyVersion.h"
#include "engine/render/Rect.h"

namespace Engine {

class Canvas;

class RectTransform : public Behaviour<RectTransform> {
public:
    Vector2 anchorMin{0.5f, 0.5f};
    Vector2 anchorMax{0.5f, 0.5f};
    Vector2 pivot{0.5f, 0.5f};
    Vector2 anchoredPosition;      // canvas units
    Vector2 sizeDelta{100, 100};   // canvas units

    // Stretches the element over its whole parent.
    void Stretch() {
        anchorMin = {0, 0};
        anchorMax = {1, 1};
        sizeDelta = {0, 0};
        anchoredPosition = {0, 0};
    }

    // The element's rectangle in canvas units and in screen pixels.
    Rect CanvasRect() const;
    Rect ScreenRect() const;
    bool ContainsScreenPoint(Vector2 screenPoint) const { return ScreenRect().Contains(screenPoint); }

private:
    float ScaleFactor() const;

    // Where the rectangle is measured from, found by walking the parents: kept while the
    // hierarchy stays the same.
    struct Frame {
        const RectTransform* parent = nullptr;  // the nearest rectangle above; null: the canvas's
        Canvas* canvas = nullptr;               // the canvas on the object or above it
        bool isCanvas = false;                  // the object holds that canvas
    };
    const Frame& Above() const;
    KeptLookup<Frame> keptFrame;
};

}  // namespace Engine
