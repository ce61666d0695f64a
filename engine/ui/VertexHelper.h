#pragma once
// The vertices and triangles a Graphic hands to the renderer, in canvas units.
#include <vector>

#include "engine/core/Math.h"
#include "engine/render/Color.h"

namespace Engine {

struct UIVertex {
    Vector3 position;
    Color color;
    Vector2 uv;
};

class VertexHelper {
public:
    void Clear() {
        vertices.clear();
        indices.clear();
    }
    int currentVertCount() const { return static_cast<int>(vertices.size()); }
    int currentIndexCount() const { return static_cast<int>(indices.size()); }
    void AddVert(const UIVertex& v) { vertices.push_back(v); }
    void AddTriangle(int a, int b, int c) { indices.insert(indices.end(), {a, b, c}); }
    const std::vector<UIVertex>& Vertices() const { return vertices; }
    // Every vertex scaled by `scale` about `pivot` (canvas units).
    void Squeeze(Vector2 pivot, float scale) {
        for (UIVertex& v : vertices) {
            v.position.x = pivot.x + (v.position.x - pivot.x) * scale;
            v.position.y = pivot.y + (v.position.y - pivot.y) * scale;
        }
    }
    const std::vector<int>& Indices() const { return indices; }

private:
    std::vector<UIVertex> vertices;
    std::vector<int> indices;
};

}  // namespace Engine
