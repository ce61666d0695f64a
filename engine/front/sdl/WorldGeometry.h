#pragma once
// The geometry the renderer makes itself around a scene's own meshes: the round world's bend
// (the same sums the scene shader does, for culling and tests), the ground grid, the sky's halo
// round the ball's rim, soft discs (shadows, particles) and the clouds. CPU only, no GL.
#include <memory>
#include <vector>

#include "engine/core/Math.h"
#include "engine/render/Color.h"
#include "engine/render/Mesh.h"

namespace Engine {

class Camera;
class Planet;

// One vertex as the scene shader reads it: position (world metres), normal, uv, colour.
struct SceneVertex {
    float x, y, z;
    float nx, ny, nz;
    float u, v;
    float r, g, b, a;
};
static_assert(sizeof(SceneVertex) == 12 * sizeof(float));

// The wrap of the flat ground plane onto a ball of radius 1 / inverseRadius whose top is `top`
// (on the ground): a point d metres along the ground from the top goes d metres along the ball,
// keeping its height above it. inverseRadius 0: no bend.
struct WorldBend {
    Vector3 top;
    float inverseRadius = 0;

    // Where the scene shader draws a world point.
    Vector3 Apply(Vector3 p) const;
    // The ball's angle (radians) between the top and the point under p.
    float Angle(Vector3 p) const;
    float radius() const { return inverseRadius > 0 ? 1 / inverseRadius : 0; }

    // For a camera: the top under the middle of its picture (where its line of sight meets the
    // ground; under the camera when it looks level or up).
    static WorldBend For(const Camera& camera, const Planet* planet);
};

// The angle from the top beyond which nothing on the ball can be seen from `eye` (the rim as
// seen from there, in every direction, plus a margin for things standing up to `height`
// metres above the ground); pi when the eye is inside the ball.
float VisibleAngle(const WorldBend& bend, Vector3 eye, float height);

// The ground's grid: cells of planet.groundCell metres within planet.groundReach of `centre`
// (snapped by the caller to whole cells), two flat faces a cell, coloured by the planet's
// ground and patches with a steady variation per face. Appends to `out`.
void BuildGround(const Planet& planet, Vector3 centre, std::vector<SceneVertex>& out);

// A flat round fan: `middle` colour at `centre`, fading to `rim` at radius 1 along the axes
// (whose lengths give the radii); `sides` triangles.
void AddDisc(std::vector<SceneVertex>& out, Vector3 centre, Vector3 axisA, Vector3 axisB, Color middle, Color rim,
             int sides);

// The sky round the ball as seen from `eye`: rings in the plane of the rim, from `horizon` at
// the rim through `fog` to `zenith`. Nothing when the eye is inside the ball. Returns, when
// drawn, the rim's middle, its radius and the plane's axes (right and up as the camera sees
// them) for placing the clouds.
struct Rim {
    Vector3 middle, right, up, towards;  // `towards`: from the eye to the ball's centre
    float radius = 0;                     // metres
};
bool BuildHalo(const WorldBend& bend, Vector3 eye, Vector3 cameraUp, Color horizon, Color fog, Color zenith,
               std::vector<SceneVertex>& out, Rim& rim);

// A low-poly cloud: a few flattened balls of one colour merged into one mesh, about 1 m across.
std::shared_ptr<const Mesh> CloudMesh(int variant);

}  // namespace Engine
