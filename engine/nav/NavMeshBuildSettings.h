#pragma once
// How a navigation mesh is voxelised and simplified. Lengths in metres unless a comment says
// cells (multiples of cellSize); angles in degrees.
namespace Engine {

struct NavMeshBuildSettings {
    // Cutting the walkable space into regions before polygons are traced: Watershed gives the
    // best-shaped polygons and is the slowest; Monotone is the fastest and makes long thin
    // polygons; Layers lies between.
    enum class Partition { Watershed, Monotone, Layers };

    // The defaults build a 200 m x 200 m field with a few dozen obstacles in about 50 ms: cell
    // size and partition set the cost (cells grow with the square of 1 / cellSize; Watershed
    // costs about twice Monotone on open ground).
    float cellSize = 0.4f;     // horizontal voxel size; the mesh's finest horizontal detail
    float cellHeight = 0.1f;   // vertical voxel size
    float agentRadius = 0.3f;  // the mesh keeps this far from walls and obstacles (whole cells, rounded up)
    float agentHeight = 1.6f;  // clearance an agent needs under overhangs
    float agentMaxClimb = 0.4f;  // the highest step an agent walks up
    float agentMaxSlope = 45;    // steepest walkable ground, degrees
    float regionMinSize = 8;     // cells; smaller isolated regions are dropped
    float regionMergeSize = 20;  // cells; smaller regions merge into neighbours
    float edgeMaxLength = 12;    // longest polygon edge along walls; 0 for no limit
    float edgeMaxError = 1.3f;   // cells; how far a simplified wall may stray from the voxels
    float detailSampleDistance = 6;   // cells; spacing of the height samples; at least 1
    float detailSampleMaxError = 1;   // cells; allowed height error of the detail mesh
    Partition partition = Partition::Monotone;
};

}  // namespace Engine
