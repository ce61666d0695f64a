#pragma once
// The look of a small round world around a flat play field. Data only: the desktop renderer
// reads the first active one.
//
// The field stays flat for everything but the picture: positions, picking, physics and
// navigation all use the ground plane y = 0. Only the drawing wraps it round a ball of `radius`
// whose top lies under the middle of the picture (where the camera's line of sight meets the
// ground): a point at a distance d along the ground from there is drawn on the ball d metres
// along its surface, at its height above it, turned to stand upright there. So the ground falls
// away towards the picture's edges, and a camera high enough sees the ball's rim against the
// sky.
//
// The ground is drawn by the renderer: a grid of `groundCell` cells that follows the view in
// whole cells (so the world's pattern holds still under it), reaching `groundReach` metres
// around the middle of the picture, each cell's two faces tinted a little apart (flat-shaded
// facets), and tinted further by the patches. Behind the ball the sky: the fog colour of the
// moment at the rim, deepening to `zenithTint` × fog colour away from it, with clouds drifting
// round the rim.
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/render/Color.h"

namespace Engine {

class Planet : public Behaviour<Planet> {
public:
    float radius = 80;        // metres; 0 or less draws the world flat
    float groundCell = 2.5f;  // metres, the ground's facets
    float groundReach = 75;   // metres around the middle of the picture
    Color groundColor{0.62f, 0.82f, 0.52f, 1};
    float facetVariation = 0.06f;  // the facets' brightness wanders this much either way

    // A round patch of another ground colour, fading out over its last `edge` metres.
    struct Patch {
        Vector3 centre;  // on the ground (y ignored)
        float radius = 10, edge = 4;  // metres
        Color color;
    };
    std::vector<Patch> patches;

    Color zenithTint{0.55f, 0.7f, 0.95f, 1};  // the sky away from the rim, times the fog colour
    int clouds = 7;           // around the rim
    float cloudSpeed = 0.02f;  // radians a second round the rim
    Color cloudColor{1, 1, 1, 1};

    // The ground's colour at a point on it: the facets' base before their variation.
    Color GroundAt(Vector3 point) const;

protected:
    void OnCreate() override;   // registers with the RenderWorld
    void OnDestroy() override;
};

}  // namespace Engine
