// Primitive shapes as triangles: flat-shaded boxes and planes; smooth spheres, cylinder sides,
// capsules and tori (cylinder caps are flat).
#include <algorithm>
#include <array>
#include <cmath>
#include <vector>

#include "engine/render/Model_local.h"

namespace engine {

namespace {

constexpr float Pi = 3.14159265358979f;

}  // namespace

// Segments round a circle of `radius` metres: round silhouettes at phone sizes, while a
// sesame seed stays a handful of triangles and 300 burgers stay cheap to draw.
int ModelBuilder::SegmentsFor(float radius) const {
    // An exact count skips the level's detail, the minimum and the cap of 28 alike.
    if (exactSegments > 0) {
        return exactSegments;
    }
    // The cube root makes the count grow slowly with size: a radius of 1 m gives 24 and 0.125 m
    // gives 12. At a detail of 0.55 the latter becomes 6.6, rounded to 7. A radius of 8 m would
    // ask for 48 and is held at 28. The clamp needs fewestSegments to be no more than 28.
    const float full = 24.0f * std::cbrt(radius);
    return std::clamp(static_cast<int>(std::lround(full * detail)), fewestSegments, 28);
}

// A little over half the segments, so the quads stay near square.
int ModelBuilder::RingsFor(float radius) const {
    // Three fifths of the segments, rounded up: 12 gives 8 and 24 gives 15. The coarse minimum of
    // 2 leaves two poles and an equator.
    return std::max(coarse ? 2 : 3, (SegmentsFor(radius) * 3 + 4) / 5);
}

// Returns the new vertex's index in the whole mesh, for use in triangles.
uint32_t ModelBuilder::AddVertex(const Matrix4& pose, Vector3 position, Vector3 normal,
                                 Paint paint) {
    ModelVertex vertex;
    vertex.position = Vector3(pose * Vector4(position, 1.0f));
    // Turning the normal with the pose's own 3x3 part is right because a pose has no scale; uneven
    // scaling would need the inverse transpose.
    vertex.normal = glm::normalize(glm::mat3(pose) * normal);
    vertex.color[0] = paint.rgb[0];
    vertex.color[1] = paint.rgb[1];
    vertex.color[2] = paint.rgb[2];
    vertex.color[3] = paint.emissive ? 0 : 255;
    mesh.vertices.push_back(vertex);
    return static_cast<uint32_t>(mesh.vertices.size() - 1);
}

void ModelBuilder::AddTriangle(uint32_t a, uint32_t b, uint32_t c) {
    const ModelVertex& va = mesh.vertices[a];
    const ModelVertex& vb = mesh.vertices[b];
    const ModelVertex& vc = mesh.vertices[c];
    // The length of this cross product is twice the triangle's area, so the limit below, on its
    // square, drops triangles under about 5e-8 square metres.
    const Vector3 facing = glm::cross(vb.position - va.position, vc.position - va.position);
    if (glm::dot(facing, facing) < 1e-14f) {
        return;  // the pole of a sphere: three corners on one point
    }
    // The three vertex normals together tell which side is outside. If the winding disagrees,
    // swapping two corners reverses it, so callers may list corners in either direction.
    if (glm::dot(facing, va.normal + vb.normal + vc.normal) < 0.0f) {
        std::swap(b, c);
    }
    // Steeper than about 65 degrees below the horizon: never seen from high above.
    constexpr float HiddenBelow = -0.9f;
    // The cross product is worked out again because b and c may have been swapped, while vb and vc
    // still refer to the old order. The direction is in model space, after the pose. A dropped
    // triangle's vertices stay in the mesh.
    if (coarse && glm::normalize(glm::cross(mesh.vertices[b].position - va.position,
                                            mesh.vertices[c].position - va.position))
                          .y < HiddenBelow) {
        return;
    }
    mesh.indices.insert(mesh.indices.end(), {a, b, c});
}

// The corners must follow the outline, as the quad is split along a to c. At a sphere's pole two
// corners coincide, so one half has no area and is dropped while the other remains.
void ModelBuilder::AddQuad(uint32_t a, uint32_t b, uint32_t c, uint32_t d) {
    AddTriangle(a, b, c);
    AddTriangle(a, c, d);
}

void ModelBuilder::AddBox(const Matrix4& pose, Vector3 size, Paint paint) {
    const Vector3 half = size * 0.5f;
    // Each face: its normal and two axes across it.
    struct Face {
        int normal, u, v;
        float sign;
    };
    // Axes are 0 for x, 1 for y and 2 for z. The first row is the +x face, spread across y and z.
    constexpr std::array<Face, 6> faces{{
        {0, 1, 2, 1.0f},
        {0, 1, 2, -1.0f},
        {1, 0, 2, 1.0f},
        {1, 0, 2, -1.0f},
        {2, 0, 1, 1.0f},
        {2, 0, 1, -1.0f},
    }};
    for (const Face& face : faces) {
        Vector3 normal(0.0f);
        normal[face.normal] = face.sign;
        // Faces share no vertices, since each corner needs its own face's normal for flat shading:
        // 24 vertices for a box.
        uint32_t corners[4];
        // Together these walk round the face's edge, as AddQuad requires.
        constexpr float us[4] = {-1, 1, 1, -1};
        constexpr float vs[4] = {-1, -1, 1, 1};
        for (int corner = 0; corner < 4; ++corner) {
            Vector3 position(0.0f);
            position[face.normal] = face.sign * half[face.normal];
            position[face.u] = us[corner] * half[face.u];
            position[face.v] = vs[corner] * half[face.v];
            corners[corner] = AddVertex(pose, position, normal, paint);
        }
        AddQuad(corners[0], corners[1], corners[2], corners[3]);
    }
}

void ModelBuilder::AddPlane(const Matrix4& pose, Vector2 size, Paint paint) {
    // The second number is the extent along z, though it is called y in a Vector2.
    const Vector2 half = size * 0.5f;
    const Vector3 up(0.0f, 1.0f, 0.0f);
    const uint32_t a = AddVertex(pose, Vector3(-half.x, 0.0f, -half.y), up, paint);
    const uint32_t b = AddVertex(pose, Vector3(half.x, 0.0f, -half.y), up, paint);
    const uint32_t c = AddVertex(pose, Vector3(half.x, 0.0f, half.y), up, paint);
    const uint32_t d = AddVertex(pose, Vector3(-half.x, 0.0f, half.y), up, paint);
    AddQuad(a, b, c, d);
}

void ModelBuilder::AddLathe(const Matrix4& pose, const Vector2* profile, const Vector2* normals,
                            int ringCount, int segments, Paint paint) {
    // The mesh may already hold other parts, so the indices below start from here.
    const uint32_t first = static_cast<uint32_t>(mesh.vertices.size());
    for (int ring = 0; ring < ringCount; ++ring) {
        for (int segment = 0; segment <= segments; ++segment) {
            const float angle =
                2.0f * Pi * static_cast<float>(segment) / static_cast<float>(segments);
            const float c = std::cos(angle);
            const float s = std::sin(angle);
            AddVertex(pose, Vector3(profile[ring].x * c, profile[ring].y, profile[ring].x * s),
                      Vector3(normals[ring].x * c, normals[ring].y, normals[ring].x * s), paint);
        }
    }
    // With 8 segments a ring has 9 vertices. The quad at ring 1, segment 2 then uses first + 11,
    // 20, 21 and 12: two neighbours on this ring and the two below them in the profile.
    const uint32_t stride = static_cast<uint32_t>(segments + 1);
    for (int ring = 0; ring + 1 < ringCount; ++ring) {
        for (int segment = 0; segment < segments; ++segment) {
            const uint32_t a =
                first + static_cast<uint32_t>(ring) * stride + static_cast<uint32_t>(segment);
            AddQuad(a, a + stride, a + stride + 1, a + 1);
        }
    }
}

void ModelBuilder::AddDisc(const Matrix4& pose, float radius, float y, bool facingUp, Paint paint) {
    const Vector3 normal(0.0f, facingUp ? 1.0f : -1.0f, 0.0f);
    // The disc has its own vertices even where it meets a cylinder's side, because its normals
    // point along y and the side's point outwards. Sharing them would shade the edge as if it were
    // round.
    const uint32_t centre = AddVertex(pose, Vector3(0.0f, y, 0.0f), normal, paint);
    // The same count as the cylinder's side for this radius, so the two rims line up without gaps.
    const int segments = SegmentsFor(radius);
    for (int segment = 0; segment <= segments; ++segment) {
        const float angle = 2.0f * Pi * static_cast<float>(segment) / static_cast<float>(segments);
        AddVertex(pose, Vector3(radius * std::cos(angle), y, radius * std::sin(angle)), normal,
                  paint);
        // The first rim vertex has no neighbour yet. With 8 segments the fan has 9 rim vertices
        // and 8 triangles.
        if (segment > 0) {
            const uint32_t last = static_cast<uint32_t>(mesh.vertices.size() - 1);
            AddTriangle(centre, last - 1, last);
        }
    }
}

void ModelBuilder::AddSphere(const Matrix4& pose, float radius, Paint paint) {
    std::vector<Vector2> profile;
    std::vector<Vector2> normals;
    const int rings = RingsFor(radius);
    for (int ring = 0; ring <= rings; ++ring) {
        // Runs from the top pole at 0 to the bottom pole at Pi. With 2 rings the normals are (0,
        // 1), (1, 0) and (0, -1), and scaling them by the radius gives the profile.
        const float polar = Pi * static_cast<float>(ring) / static_cast<float>(rings);
        normals.emplace_back(std::sin(polar), std::cos(polar));
        profile.push_back(normals.back() * radius);
    }
    AddLathe(pose, profile.data(), normals.data(), static_cast<int>(profile.size()),
             SegmentsFor(radius), paint);
}

void ModelBuilder::AddCylinder(const Matrix4& pose, float radius, float height, Paint paint) {
    const float half = height * 0.5f;
    const Vector2 profile[2] = {{radius, half}, {radius, -half}};
    // Both rings point straight outwards, so the side is smooth round the axis and flat along its
    // height.
    const Vector2 normals[2] = {{1.0f, 0.0f}, {1.0f, 0.0f}};
    AddLathe(pose, profile, normals, 2, SegmentsFor(radius), paint);
    AddDisc(pose, radius, half, true, paint);
    AddDisc(pose, radius, -half, false, paint);
}

// A height of 1 and a radius of 0.2 put the hemispheres' equators at 0.3 and -0.3.
void ModelBuilder::AddCapsule(const Matrix4& pose, float radius, float height, Paint paint) {
    // The straight middle joins the two hemispheres' equators, sharing their normals.
    const float middle = std::max(0.0f, height * 0.5f - radius);
    std::vector<Vector2> profile;
    std::vector<Vector2> normals;
    const int capRings = coarse ? 1 : std::max(2, RingsFor(radius) / 2);  // per hemisphere
    // The equator appears twice, once at each end of the straight middle. With 2 rings per cap the
    // steps are 0, 1, 2, 2, 3, 4, at angles of 0, 45, 90, 90, 135 and 180 degrees. If there is no
    // middle, the two equators coincide and AddTriangle drops the band between them.
    for (int ring = 0; ring <= 2 * capRings + 1; ++ring) {
        const bool upper = ring <= capRings;
        const int step = upper ? ring : ring - 1;
        const float polar = 0.5f * Pi * static_cast<float>(step) / static_cast<float>(capRings);
        const Vector2 normal(std::sin(polar), std::cos(polar));
        normals.push_back(normal);
        profile.push_back(normal * radius + Vector2(0.0f, upper ? middle : -middle));
    }
    AddLathe(pose, profile.data(), normals.data(), static_cast<int>(profile.size()),
             SegmentsFor(radius), paint);
}

void ModelBuilder::AddTorus(const Matrix4& pose, float radius, float tube, Paint paint) {
    std::vector<Vector2> profile;
    std::vector<Vector2> normals;
    // An exact count of 12 gives the tube 6 sides; 4 would give 2 and is raised to 3, the fewest
    // that enclose a space.
    const int tubeSegments = exactSegments > 0 ? std::max(3, exactSegments / 2)
                             : coarse          ? 3
                                               : SegmentsFor(tube);
    // The last ring repeats the first to close the tube.
    for (int ring = 0; ring <= tubeSegments; ++ring) {
        const float around =
            2.0f * Pi * static_cast<float>(ring) / static_cast<float>(tubeSegments);
        normals.emplace_back(std::cos(around), std::sin(around));
        // The profile is a circle centred `radius` away from the axis: 0.5 with a tube of 0.1
        // spans distances from 0.4 to 0.6.
        profile.push_back(Vector2(radius, 0.0f) + normals.back() * tube);
    }
    // Finer levels get four extra segments round the ring: a radius of 0.125 at full detail gives
    // 12 + 4 = 16. An exact count is used as it is.
    AddLathe(pose, profile.data(), normals.data(), static_cast<int>(profile.size()),
             exactSegments > 0 ? exactSegments : SegmentsFor(radius) + (coarse ? 0 : 4), paint);
}

}  // namespace engine
