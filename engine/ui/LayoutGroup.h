#pragma once
// Layout groups place the active children (with a RectTransform) of their object inside its
// rectangle less the padding, in hierarchy order, after every frame's updates (OnLateUpdate)
// and whenever SetLayout is called. A placed child is anchored and pivoted as the group needs:
// its anchors become its parent's top-left corner and its anchoredPosition and sizeDelta are
// overwritten, so a row made from a template lands in place whatever the template said.
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/HierarchyVersion.h"
#include "engine/core/Math.h"
#include "engine/ui/TextAnchor.h"
#include "engine/ui/UIBehaviour.h"

namespace Engine {

class RectTransform;

struct RectOffset {
    float left = 0, right = 0, top = 0, bottom = 0;  // canvas units
};

class LayoutGroup : public UIBehaviour {
public:
    RectOffset padding;
    TextAnchor childAlignment = TextAnchor::UpperLeft;

    virtual void SetLayout() = 0;
    // The height the children need, padding included, canvas units.
    virtual float PreferredHeight() const = 0;

    // Fits and lays out `object`: its ContentSizeFitter, then its layout group, when enabled.
    static void Rebuild(GameObject& object);

protected:
    // Kept while the hierarchy stays the same (active flags included).
    const std::vector<RectTransform*>& Children() const;
    // Puts child's top-left corner at `topLeft` (canvas units right and down from the parent's
    // top-left corner) with the given size.
    static void Place(RectTransform& child, Vector2 topLeft, Vector2 size);
    void OnLateUpdate() override { SetLayout(); }

private:
    KeptLookup<std::vector<RectTransform*>> keptChildren;
};

// Children one under the other, `spacing` apart, the block aligned by childAlignment.
class VerticalLayoutGroup : public Behaviour<VerticalLayoutGroup, LayoutGroup> {
public:
    float spacing = 0;                 // canvas units between children
    bool childControlWidth = true;     // children take the inner width; else they keep theirs
    bool childControlHeight = false;   // children share the inner height; else they keep theirs

    void SetLayout() override;
    float PreferredHeight() const override;
};

// Cells of cellSize in rows from the top-left, left to right; as many columns as fit the
// inner width, or constraintCount with Constraint::FixedColumnCount. The block of cells is
// aligned by childAlignment.
class GridLayoutGroup : public Behaviour<GridLayoutGroup, LayoutGroup> {
public:
    enum class Constraint { Flexible, FixedColumnCount };
    Vector2 cellSize{100, 100};  // canvas units
    Vector2 spacing;             // canvas units between cells
    Constraint constraint = Constraint::Flexible;
    int constraintCount = 2;

    int ColumnCount() const;
    void SetLayout() override;
    float PreferredHeight() const override;
};

// Sets its object's height to the preferred height of its layout group (a list growing with its
// rows, for a scroll view's content); the width is left alone.
class ContentSizeFitter : public Behaviour<ContentSizeFitter, UIBehaviour> {
public:
    enum class FitMode { Unconstrained, PreferredSize };
    FitMode verticalFit = FitMode::PreferredSize;

    void SetLayoutVertical();

protected:
    void OnLateUpdate() override { SetLayoutVertical(); }
};

}  // namespace Engine
