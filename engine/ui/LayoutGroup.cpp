/*
 * Arranges child rectangles in a column or a grid and can fit the parent's height to them. Rebuild
 * handles one object, fitter first and then group. The layouts compute positions from the top-left
 * corner with y running down, and Place converts them to anchored positions. SetLayout and
 * PreferredHeight must agree on spacing and row counts, or a fitted parent would not match its
 * contents.
 */
#include "engine/ui/LayoutGroup.h"

#include <algorithm>
#include <cmath>

#include "engine/core/GameObject.h"
#include "engine/ui/RectTransform.h"

namespace Engine {

void LayoutGroup::Rebuild(GameObject& object) {
    // The fitter goes first because the group aligns its children within the height the fitter
    // sets; the other way round they would be placed by the old height.
    if (auto* fitter = object.GetComponent<ContentSizeFitter>(); fitter && fitter->isActiveAndEnabled())
        fitter->SetLayoutVertical();
    if (auto* group = object.GetComponent<LayoutGroup>(); group && group->isActiveAndEnabled()) group->SetLayout();
}

const std::vector<RectTransform*>& LayoutGroup::Children() const {
    return keptChildren.Get([this] {
        std::vector<RectTransform*> out;
        // Only direct children take part, and one without a RectTransform takes up no slot.
        for (Transform* t : transform().children()) {
            GameObject* o = t->gameObject();
            if (o->IsDestroying() || !o->activeSelf()) continue;
            if (RectTransform* rt = o->GetComponent<RectTransform>()) out.push_back(rt);
        }
        return out;
    });
}

void LayoutGroup::Place(RectTransform& child, Vector2 topLeft, Vector2 size) {
    // Equal anchors span nothing, so sizeDelta is then the child's actual size.
    child.anchorMin = child.anchorMax = {0, 1};
    child.sizeDelta = size;
    // For top-left (10, 20), size (100, 40) and a centred pivot this gives (60, -40).
    child.anchoredPosition = {topLeft.x + size.x * child.pivot.x, -topLeft.y - size.y * (1 - child.pivot.y)};
}

namespace {
Vector2 InnerSize(const Component& c, const RectOffset& p) {
    RectTransform* rt = c.GetComponent<RectTransform>();
    if (!rt) return {};
    const Rect r = rt->CanvasRect();
    // Either side can be negative when the padding exceeds the rectangle.
    return {r.width - p.left - p.right, r.height - p.top - p.bottom};
}
}  // namespace

void VerticalLayoutGroup::SetLayout() {
    if (!GetComponent<RectTransform>()) return;
    const Vector2 inner = InnerSize(*this, padding);
    const std::vector<RectTransform*>& children = Children();
    if (children.empty()) return;
    const float n = static_cast<float>(children.size());
    std::vector<Vector2> sizes;
    float total = spacing * (n - 1);
    for (RectTransform* c : children) {
        Vector2 s = c->CanvasRect().size();
        if (childControlWidth) s.x = inner.x;
        // An inner height of 100 with spacing 10 and three children gives (100 - 20) / 3, about
        // 26.7 each. Spacing larger than the space gives zero, not a negative height.
        if (childControlHeight) s.y = std::max(0.0f, (inner.y - spacing * (n - 1)) / n);
        sizes.push_back(s);
        total += s.y;
    }
    // The alignment shares out the spare height: 100 inner and 60 used at fraction 0.5 start 20
    // below the padding. Contents that are too tall make the spare negative, so any fraction above
    // zero moves the start up.
    float y = padding.top + (inner.y - total) * VerticalFraction(childAlignment);
    for (size_t i = 0; i < children.size(); ++i) {
        const float x = padding.left + (inner.x - sizes[i].x) * HorizontalFraction(childAlignment);
        Place(*children[i], {x, y}, sizes[i]);
        y += sizes[i].y + spacing;
    }
}

float VerticalLayoutGroup::PreferredHeight() const {
    const std::vector<RectTransform*>& children = Children();
    float h = padding.top + padding.bottom;
    // Returning early also keeps the unsigned size() - 1 below from wrapping on zero.
    if (children.empty()) return h;
    h += spacing * static_cast<float>(children.size() - 1);
    // Heights the group controls follow the rectangle, so they add nothing to fit.
    if (!childControlHeight)
        for (RectTransform* c : children) h += c->CanvasRect().height;
    return h;
}

int GridLayoutGroup::ColumnCount() const {
    if (constraint == Constraint::FixedColumnCount) return std::max(1, constraintCount);
    const float inner = InnerSize(*this, padding).x;
    const float step = cellSize.x + spacing.x;
    // Columns need one gap fewer than their number, hence the added spacing: an inner width of 320
    // with cells of 100 and gaps of 10 gives 330 / 110 = 3. The small term keeps rounding error
    // from losing a column that just fits.
    return step > 0 ? std::max(1, static_cast<int>(std::floor((inner + spacing.x) / step + 1e-4f))) : 1;
}

void GridLayoutGroup::SetLayout() {
    if (!GetComponent<RectTransform>()) return;
    const std::vector<RectTransform*>& children = Children();
    if (children.empty()) return;
    const Vector2 inner = InnerSize(*this, padding);
    const int n = static_cast<int>(children.size());
    // Capping at n aligns a single short row by the cells it really has. The result is at least 1,
    // so the division below is valid.
    const int columns = std::min(ColumnCount(), n);
    // Rounds up: 7 children in 3 columns need 3 rows.
    const int rows = (n + columns - 1) / columns;
    const Vector2 block{cellSize.x * static_cast<float>(columns) + spacing.x * static_cast<float>(columns - 1),
                        cellSize.y * static_cast<float>(rows) + spacing.y * static_cast<float>(rows - 1)};
    const float left = padding.left + (inner.x - block.x) * HorizontalFraction(childAlignment);
    const float top = padding.top + (inner.y - block.y) * VerticalFraction(childAlignment);
    for (int i = 0; i < n; ++i) {
        const int col = i % columns, row = i / columns;
        Place(*children[static_cast<size_t>(i)],
              {left + static_cast<float>(col) * (cellSize.x + spacing.x), top + static_cast<float>(row) * (cellSize.y + spacing.y)},
              cellSize);
    }
}

float GridLayoutGroup::PreferredHeight() const {
    const int n = static_cast<int>(Children().size());
    float h = padding.top + padding.bottom;
    // Without this return the column count would be 0 and the row division would fail.
    if (n == 0) return h;
    // The same column and row arithmetic as SetLayout, so the height matches the block placed
    // there.
    const int columns = std::min(ColumnCount(), n);
    const int rows = (n + columns - 1) / columns;
    return h + cellSize.y * static_cast<float>(rows) + spacing.y * static_cast<float>(rows - 1);
}

void ContentSizeFitter::SetLayoutVertical() {
    if (verticalFit != FitMode::PreferredSize) return;
    RectTransform* rt = GetComponent<RectTransform>();
    LayoutGroup* group = GetComponent<LayoutGroup>();
    if (!rt || !group) return;
    // If the anchors span 300 and sizeDelta.y is -100, the rectangle is 200 high and this yields
    // 300. A preferred height of 250 then needs a sizeDelta.y of -50.
    const float spanned = rt->CanvasRect().height - rt->sizeDelta.y;  // what the anchors give
    rt->sizeDelta.y = group->PreferredHeight() - spanned;
}

}  // namespace Engine
