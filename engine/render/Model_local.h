// Tessellation of model parts into a model's meshes, one per level of detail. Private to
// engine/render.
#pragma once

#include <cstdint>

#include "engine/core/Math.h"
#include "engine/render/Model.h"

namespace engine {

// Appends primitives, already placed by `pose` (position and rotation, no scale), to a mesh.
// Every triangle faces outwards: (b - a) x (c - a) points along the surface normal. Round
// shapes get segments by their size, times `detail` (1 full, smaller for coarser levels), and
// never fewer than `fewestSegments` round a circle.
class ModelBuilder {
public:
    struct Paint {
        uint8_t rgb[3];
        bool emissive;
    };

    ModelBuilder(ModelMesh& mesh, float detail, int fewestSegments)
        : mesh(mesh), detail(detail), fewestSegments(fewestSegments) {}

    void AddBox(const Matrix4& pose, Vector3 size, Paint paint);    // size in metres
    void AddPlane(const Matrix4& pose, Vector2 size, Paint paint);  // x and z extents, facing +y
    void AddSphere(const Matrix4& pose, float radius, Paint paint);
    void AddCylinder(const Matrix4& pose, float radius, float height, Paint paint);  // along y
    // `height` is the whole length along y, hemispherical ends included (>= 2 * radius).
    void AddCapsule(const Matrix4& pose, float radius, float height, Paint paint);
    // A ring in the xz plane: `radius` to the middle of the tube, `tube` its thickness radius.
    void AddTorus(const Matrix4& pose, float radius, float tube, Paint paint);
    // Segments round the next parts' circles whatever their size and level (a torus's tube
    // gets half, at least 3); 0 goes back to counting by size.
    void SetExactSegments(int segments) { exactSegments = segments; }
    // For copies seen small and from above (the coarsest level, the shadow caster): capsule
    // ends become cones, tori lose segments, and faces pointing steeply down are left out. The
    // game's cameras and its sun are high above everything they look at, so those faces are
    // always turned away from both.
    void SetCoarse(bool value) { coarse = value; }

private:
    int SegmentsFor(float radius) const;
    int RingsFor(float radius) const;  // pole to pole
    uint32_t AddVertex(const Matrix4& pose, Vector3 position, Vector3 normal, Paint paint);
    // Keeps the outward winding whatever order the corners come in; drops slivers.
    void AddTriangle(uint32_t a, uint32_t b, uint32_t c);
    void AddQuad(uint32_t a, uint32_t b, uint32_t c, uint32_t d);
    // A surface of revolution about y: one ring of `segments` + 1 vertices (the seam repeated)
    // per profile point (distance from the axis, height), with the profile's normal
    // (outwards, upwards) swept round too.
    void AddLathe(const Matrix4& pose, const Vector2* profile, const Vector2* normals,
                  int ringCount, int segments, Paint paint);
    void AddDisc(const Matrix4& pose, float radius, float y, bool facingUp, Paint paint);

    ModelMesh& mesh;
    float detail;
    int fewestSegments;
    int exactSegments = 0;
    bool coarse = false;
};

}  // namespace engine
