// Shape construction, overlap, penetration and ray tests for the physics layer.
#include <algorithm>
#include <cmath>
#include <limits>

#include "engine/physics/PhysicsGeometry_local.h"

namespace engine::Geometry {

namespace {

// Below this (world units) a length is rounding noise and gives no direction.
constexpr float Tiny = 1e-6f;

Vector3 Column(const Matrix4& matrix, int index) {
    return Vector3(matrix[index]);
}

// Unit axis along a matrix column and the column's length (the axis scale).
Vector3 UnitAxis(const Matrix4& matrix, int index, float& scale) {
    const Vector3 column = Column(matrix, index);
    scale = glm::length(column);
    // A flattened axis has no direction to normalise. The unit vector of the same index stands in
    // and the scale becomes 0, so callers still get a unit axis and the shape has no extent along
    // it.
    if (scale < Tiny) {
        scale = 0.0f;
        Vector3 fallback(0.0f);
        fallback[index] = 1.0f;
        return fallback;
    }
    return column / scale;
}

Vector3 ClosestPointOnSegment(Vector3 a, Vector3 b, Vector3 point) {
    const Vector3 ab = b - a;
    const float lengthSquared = glm::dot(ab, ab);
    // A sphere is stored as a capsule with a equal to b; returning a avoids dividing by a zero
    // length.
    if (lengthSquared < Tiny * Tiny) {
        return a;
    }
    const float t = std::clamp(glm::dot(point - a, ab) / lengthSquared, 0.0f, 1.0f);
    return a + ab * t;
}

// Clamps the point's offset along each box axis to the half extent, which relies on the axes being
// unit length. A point inside the box comes back unchanged apart from rounding. With half extents
// of 1, a local offset of (3, 0.5, 0) becomes (1, 0.5, 0).
Vector3 ClosestPointOnBox(const ColliderShape& box, Vector3 point) {
    const Vector3 offset = point - box.center;
    Vector3 closest = box.center;
    for (int axis = 0; axis < 3; ++axis) {
        const float along = std::clamp(glm::dot(offset, box.axes[axis]), -box.halfExtents[axis],
                                       box.halfExtents[axis]);
        closest += box.axes[axis] * along;
    }
    return closest;
}

// Rotates without shifting: callers subtract the box centre first for a position, and pass a
// direction or an offset as it is.
Vector3 ToBoxLocal(const ColliderShape& box, Vector3 worldVector) {
    return {glm::dot(worldVector, box.axes[0]), glm::dot(worldVector, box.axes[1]),
            glm::dot(worldVector, box.axes[2])};
}

// The point of segment a-b nearest to the box, by exact minimisation: in box space the squared
// distance is a quadratic in the segment parameter between the places where the segment
// crosses a face plane.
float SegmentBoxClosestParameter(Vector3 a, Vector3 b, const ColliderShape& box) {
    const Vector3 origin = ToBoxLocal(box, a - box.center);
    const Vector3 along = ToBoxLocal(box, b - a);
    // The two ends plus two faces on each of three axes give 2 + 6 = 8 entries at most.
    float breaks[8];
    int breakCount = 0;
    breaks[breakCount++] = 0.0f;
    for (int axis = 0; axis < 3; ++axis) {
        // A segment running level with this pair of faces would divide by almost zero, and its
        // side of them hardly changes along the way, so it adds no break.
        if (std::abs(along[axis]) < Tiny) {
            continue;
        }
        for (float face : {-box.halfExtents[axis], box.halfExtents[axis]}) {
            const float t = (face - origin[axis]) / along[axis];
            if (t > 0.0f && t < 1.0f) {
                breaks[breakCount++] = t;
            }
        }
    }
    breaks[breakCount++] = 1.0f;
    // At most eight entries; an insertion sort also keeps GCC's bounds checker quiet.
    for (int index = 1; index < breakCount; ++index) {
        for (int at = index; at > 0 && breaks[at - 1] > breaks[at]; --at) {
            std::swap(breaks[at - 1], breaks[at]);
        }
    }

    float bestT = 0.0f;
    float bestDistance = std::numeric_limits<float>::max();
    for (int index = 0; index + 1 < breakCount; ++index) {
        const float from = breaks[index];
        const float to = breaks[index + 1];
        // No face plane is crossed inside a piece, so the side its middle lies on holds for the
        // whole piece. That fixes which axes add to the distance.
        const float middle = 0.5f * (from + to);
        // Squared distance on this piece: quadA t^2 + quadB t + quadC.
        float quadA = 0.0f;
        float quadB = 0.0f;
        float quadC = 0.0f;
        for (int axis = 0; axis < 3; ++axis) {
            const float at = origin[axis] + along[axis] * middle;
            float outside;
            if (at > box.halfExtents[axis]) {
                // Signed distance past the face at t = 0. Example on one axis with half extent 1,
                // origin -3 and along 6: the first piece is 0 to 1/3, its middle lies at -2, so
                // outside is -3 + 1 = -2. The quadratic is 36t^2 - 24t + 4, smallest at t = 1/3
                // with distance 0, just where the segment meets the box.
                outside = origin[axis] - box.halfExtents[axis];
            } else if (at < -box.halfExtents[axis]) {
                outside = origin[axis] + box.halfExtents[axis];
            } else {
                // Between the two faces this axis adds nothing to the distance.
                continue;
            }
            quadA += along[axis] * along[axis];
            quadB += 2.0f * outside * along[axis];
            quadC += outside * outside;
        }
        float t = from;
        // With quadA at 0 the distance is constant over the piece, either inside the box or level
        // with the faces it is outside of, so the start of the piece serves as well as any other
        // point.
        if (quadA > 0.0f) {
            t = std::clamp(-quadB / (2.0f * quadA), from, to);
        }
        const float distance = (quadA * t + quadB) * t + quadC;
        // The strict comparison keeps the earlier piece on a tie, so a segment passing through the
        // box yields about the point where it enters.
        if (distance < bestDistance) {
            bestDistance = distance;
            bestT = t;
        }
    }
    return bestT;
}

// Separating-axis test of two oriented boxes.
bool BoxesOverlap(const ColliderShape& first, const ColliderShape& second) {
    // Nearly parallel edges have a cross product close to zero, where rounding alone could look
    // like a separation. The slack widens the extents a little, so boxes a hair apart may count as
    // overlapping.
    constexpr float ParallelSlack = 1e-5f;
    float rotation[3][3];
    float absRotation[3][3];
    for (int i = 0; i < 3; ++i) {
        for (int j = 0; j < 3; ++j) {
            rotation[i][j] = glm::dot(first.axes[i], second.axes[j]);
            absRotation[i][j] = std::abs(rotation[i][j]) + ParallelSlack;
        }
    }
    // From here on everything is in the first box's frame; rotation[i][j] is the part of the
    // second's axis j along the first's axis i.
    const Vector3 offset = ToBoxLocal(first, second.center - first.center);
    const Vector3& ha = first.halfExtents;
    const Vector3& hb = second.halfExtents;
    for (int i = 0; i < 3; ++i) {
        // Face axes of the first box: its own half extent plus the second's projected onto the
        // axis. Two aligned boxes with half extents 1 reach 2 plus the slack, so an offset of 2.5
        // separates them, while exact touching does not.
        const float extent = ha[i] + hb[0] * absRotation[i][0] + hb[1] * absRotation[i][1] +
                             hb[2] * absRotation[i][2];
        if (std::abs(offset[i]) > extent) {
            return false;
        }
    }
    for (int j = 0; j < 3; ++j) {
        const float extent = ha[0] * absRotation[0][j] + ha[1] * absRotation[1][j] +
                             ha[2] * absRotation[2][j] + hb[j];
        // The offset is in the first box's frame, so it has to be projected onto the second's axis
        // before it can be compared.
        const float distance =
            offset[0] * rotation[0][j] + offset[1] * rotation[1][j] + offset[2] * rotation[2][j];
        if (std::abs(distance) > extent) {
            return false;
        }
    }
    // The nine cross products of an edge from either box catch boxes that pass edge to edge, which
    // the six face axes alone would report as overlapping. The crossed edges are perpendicular to
    // the tested axis and add nothing, so each extent has four terms. The axis is not normalised,
    // but both sides of the comparison scale with its length.
    for (int i = 0; i < 3; ++i) {
        const int i1 = (i + 1) % 3;
        const int i2 = (i + 2) % 3;
        for (int j = 0; j < 3; ++j) {
            const int j1 = (j + 1) % 3;
            const int j2 = (j + 2) % 3;
            const float extent = ha[i1] * absRotation[i2][j] + ha[i2] * absRotation[i1][j] +
                                 hb[j1] * absRotation[i][j2] + hb[j2] * absRotation[i][j1];
            const float distance = offset[i2] * rotation[i1][j] - offset[i1] * rotation[i2][j];
            if (std::abs(distance) > extent) {
                return false;
            }
        }
    }
    return true;
}

// Gives 0, apart from rounding, when the segment reaches into the box; the capsule's radius is
// left for the caller to compare.
float SegmentBoxDistanceSquared(Vector3 a, Vector3 b, const ColliderShape& box) {
    const Vector3 point = a + (b - a) * SegmentBoxClosestParameter(a, b, box);
    const Vector3 gap = point - ClosestPointOnBox(box, point);
    return glm::dot(gap, gap);
}

// A capsule whose core segment reaches into the box: push it out through the nearest face,
// the whole segment plus the radius clear of it.
void DeepBoxContact(Vector3 a, Vector3 b, float radius, const ColliderShape& box, Vector3& normal,
                    float& depth) {
    const Vector3 localA = ToBoxLocal(box, a - box.center);
    const Vector3 localB = ToBoxLocal(box, b - box.center);
    depth = std::numeric_limits<float>::max();
    for (int axis = 0; axis < 3; ++axis) {
        const float low = std::min(localA[axis], localB[axis]);
        const float high = std::max(localA[axis], localB[axis]);
        // Pushing along +axis must bring the lowest end to half extent plus radius; pushing along
        // -axis must do the same for the highest end. With half extent 1, radius 0.5 and ends at
        // 0.25 and 0.75, that is 1.25 one way and 2.25 the other, so + wins here. On a tie the
        // earlier axis and its positive side are kept.
        const float outwards = box.halfExtents[axis] + radius - low;
        const float inwards = high + box.halfExtents[axis] + radius;
        if (outwards < depth) {
            depth = outwards;
            normal = box.axes[axis];
        }
        if (inwards < depth) {
            depth = inwards;
            normal = -box.axes[axis];
        }
    }
}

bool RaySphere(Vector3 origin, Vector3 direction, Vector3 center, float radius, float& distance,
               Vector3& normal) {
    // The direction must be unit length, since the quadratic is solved without its leading factor.
    // Starting 5 units before the centre of a sphere of radius 1, along is -5, outside is 24, the
    // discriminant is 1 and the distance is 5 - 1 = 4.
    const Vector3 offset = origin - center;
    const float along = glm::dot(offset, direction);
    const float outside = glm::dot(offset, offset) - radius * radius;
    // Outside the sphere and heading away from its centre, so the line's crossings lie behind the
    // origin.
    if (outside > 0.0f && along > 0.0f) {
        return false;
    }
    const float discriminant = along * along - outside;
    if (discriminant < 0.0f) {
        return false;
    }
    distance = std::max(0.0f, -along - std::sqrt(discriminant));
    normal = Vec3::Normalized(origin + direction * distance - center);
    return true;
}

bool RayBox(Vector3 origin, Vector3 direction, float maxDistance, const ColliderShape& box,
            RayHit& hit) {
    const Vector3 localOrigin = ToBoxLocal(box, origin - box.center);
    const Vector3 localDirection = ToBoxLocal(box, direction);
    // Clips the ray to the range where it is between the faces of every axis. Starting the range
    // at 0 and ending it at maxDistance also rejects boxes behind the origin or beyond reach.
    float enter = 0.0f;
    float leave = maxDistance;
    int enterAxis = -1;
    float enterSign = 0.0f;
    for (int axis = 0; axis < 3; ++axis) {
        const float extent = box.halfExtents[axis];
        // A ray level with these faces does not cross them: it misses when it starts outside the
        // pair, and otherwise they set no limit.
        if (std::abs(localDirection[axis]) < Tiny) {
            if (std::abs(localOrigin[axis]) > extent) {
                return false;
            }
            continue;
        }
        float near = (-extent - localOrigin[axis]) / localDirection[axis];
        float far = (extent - localOrigin[axis]) / localDirection[axis];
        // The face met first faces against the ray.
        float sign = -1.0f;
        // Against the axis the positive face is met first. From local 3 heading -1 at half extent
        // 1, near is 4 and far is 2; after the swap the ray enters at 2 through the + face.
        if (near > far) {
            std::swap(near, far);
            sign = 1.0f;
        }
        if (near > enter) {
            enter = near;
            enterAxis = axis;
            enterSign = sign;
        }
        leave = std::min(leave, far);
        if (enter > leave) {
            return false;
        }
    }
    hit.distance = enter;
    // No axis raised enter above 0, so the ray started inside or on the box. The hit is then at
    // distance 0 and its normal points back along the ray.
    hit.normal = enterAxis < 0 ? -direction : box.axes[enterAxis] * enterSign;
    return true;
}

bool RayCapsule(Vector3 origin, Vector3 direction, float maxDistance, const ColliderShape& capsule,
                RayHit& hit) {
    const float radius = capsule.radius;
    // A start inside is settled first with the same answer as for a box, so the entry tests below
    // can assume an origin outside the capsule.
    const Vector3 inside = origin - ClosestPointOnSegment(capsule.a, capsule.b, origin);
    if (glm::dot(inside, inside) <= radius * radius) {
        hit.distance = 0.0f;
        hit.normal = -direction;
        return true;
    }
    // The capsule is the union of its end spheres and the cylinder between them; from outside,
    // the nearest entry into any of them is the entry into the capsule.
    float best = std::numeric_limits<float>::max();
    Vector3 bestNormal(0.0f);
    for (Vector3 end : {capsule.a, capsule.b}) {
        float distance;
        Vector3 normal;
        if (RaySphere(origin, direction, end, radius, distance, normal) && distance < best) {
            best = distance;
            bestNormal = normal;
        }
    }
    const Vector3 axis = capsule.b - capsule.a;
    const float length = glm::length(axis);
    if (length > Tiny) {
        const Vector3 unit = axis / length;
        // Removing the part along the axis turns the cylinder into a circle in a plane. quadB is
        // half the usual linear factor, which is why the root formula has no 2 or 4.
        const Vector3 offset = origin - capsule.a;
        const Vector3 offsetAcross = offset - unit * glm::dot(offset, unit);
        const Vector3 directionAcross = direction - unit * glm::dot(direction, unit);
        const float quadA = glm::dot(directionAcross, directionAcross);
        const float quadB = glm::dot(offsetAcross, directionAcross);
        const float quadC = glm::dot(offsetAcross, offsetAcross) - radius * radius;
        const float discriminant = quadB * quadB - quadA * quadC;
        // A ray almost along the axis has no usable crossing with the side; the end spheres answer
        // for it.
        if (quadA > Tiny && discriminant >= 0.0f) {
            const float distance = (-quadB - std::sqrt(discriminant)) / quadA;
            const float at = glm::dot(offset + direction * distance, unit);
            // The quadratic describes an endless cylinder, so an entry beyond either end is
            // dropped and left to the spheres.
            if (distance >= 0.0f && at >= 0.0f && at <= length && distance < best) {
                best = distance;
                bestNormal = Vec3::Normalized(offsetAcross + directionAcross * distance);
            }
        }
    }
    if (best > maxDistance) {
        return false;
    }
    hit.distance = best;
    hit.normal = bestNormal;
    return true;
}

}  // namespace

// ---- Shapes ---------------------------------------------------------------------------------

ColliderShape MakeBox(const Matrix4& localToWorld, Vector3 center, Vector3 size) {
    ColliderShape box;
    box.kind = ColliderShape::Kind::Box;
    box.center = Vector3(localToWorld * Vector4(center, 1.0f));
    for (int axis = 0; axis < 3; ++axis) {
        float scale;
        box.axes[axis] = UnitAxis(localToWorld, axis, scale);
        // The scale goes into the half extents because the axes are unit length. A negative size
        // counts as positive: size -2 at scale 3 gives 3.
        box.halfExtents[axis] = 0.5f * std::abs(size[axis]) * scale;
    }
    return box;
}

ColliderShape MakeSphere(const Matrix4& localToWorld, Vector3 center, float radius) {
    ColliderShape sphere;
    // A sphere is a capsule whose core is a single point, so the tests need to handle just two
    // kinds. The segment helpers must therefore accept a equal to b.
    sphere.kind = ColliderShape::Kind::Capsule;
    sphere.a = sphere.b = sphere.center = Vector3(localToWorld * Vector4(center, 1.0f));
    // The largest axis scale keeps it round under uneven scaling: radius 0.5 at scale (1, 2, 3)
    // becomes 1.5.
    const float scale =
        std::max({glm::length(Column(localToWorld, 0)), glm::length(Column(localToWorld, 1)),
                  glm::length(Column(localToWorld, 2))});
    sphere.radius = std::max(0.0f, radius) * scale;
    return sphere;
}

ColliderShape MakeCapsule(const Matrix4& localToWorld, Vector3 center, float radius, float height) {
    ColliderShape capsule;
    capsule.kind = ColliderShape::Kind::Capsule;
    capsule.center = Vector3(localToWorld * Vector4(center, 1.0f));
    float heightScale;
    const Vector3 up = UnitAxis(localToWorld, 1, heightScale);
    const float radiusScale =
        std::max(glm::length(Column(localToWorld, 0)), glm::length(Column(localToWorld, 2)));
    capsule.radius = std::max(0.0f, radius) * radiusScale;
    // The core ends one radius short of each tip: height 2 and radius 0.5 at scale 1 give a half
    // core of 0.5. If the scaled radius exceeds half the height, the core shrinks to a point and
    // the shape becomes a sphere of that radius, taller than the height asked for.
    const float halfCore = std::max(0.0f, 0.5f * std::abs(height) * heightScale - capsule.radius);
    capsule.a = capsule.center - up * halfCore;
    capsule.b = capsule.center + up * halfCore;
    return capsule;
}

Bounds ComputeBounds(const ColliderShape& shape) {
    if (shape.kind == ColliderShape::Kind::Capsule) {
        const Vector3 reach(shape.radius);
        return {glm::min(shape.a, shape.b) - reach, glm::max(shape.a, shape.b) + reach};
    }
    Vector3 reach(0.0f);
    for (int axis = 0; axis < 3; ++axis) {
        // Each box axis adds its absolute world components times its half extent, which gives the
        // tightest world box. A box with half extents 1 turned 45 degrees about y reaches about
        // 1.41 in x and z.
        reach += glm::abs(shape.axes[axis]) * shape.halfExtents[axis];
    }
    return {shape.center - reach, shape.center + reach};
}

bool BoundsOverlap(const Bounds& first, const Bounds& second) {
    return first.min.x <= second.max.x && second.min.x <= first.max.x &&
           first.min.y <= second.max.y && second.min.y <= first.max.y &&
           first.min.z <= second.max.z && second.min.z <= first.max.z;
}

// ---- Overlaps -------------------------------------------------------------------------------

namespace {
// The clamped closest points of two segments; either may be a single point.
void ClosestPointsOfSegments(Vector3 p1, Vector3 q1, Vector3 p2, Vector3 q2, Vector3& onFirst,
                             Vector3& onSecond) {
    const Vector3 d1 = q1 - p1;
    const Vector3 d2 = q2 - p2;
    const Vector3 r = p1 - p2;
    const float a = glm::dot(d1, d1);
    const float e = glm::dot(d2, d2);
    const float f = glm::dot(d2, r);
    // Squared, because a and e are squared lengths.
    constexpr float Point = Tiny * Tiny;
    float s = 0.0f;
    float t = 0.0f;
    if (a <= Point && e <= Point) {
        // Two points: s = t = 0.
    } else if (a <= Point) {
        t = std::clamp(f / e, 0.0f, 1.0f);
    } else {
        const float c = glm::dot(d1, r);
        if (e <= Point) {
            s = std::clamp(-c / a, 0.0f, 1.0f);
        } else {
            const float b = glm::dot(d1, d2);
            // Equals a * e times the squared sine of the angle between the segments, so it falls
            // to zero as they become parallel.
            const float denominator = a * e - b * b;
            // Parallel segments: any s works; start from the first's start.
            s = denominator > Point ? std::clamp((b * f - c * e) / denominator, 0.0f, 1.0f) : 0.0f;
            // The point on the second line nearest to the first's point at s. If t leaves 0..1 it
            // is clamped, and s must be solved again for that end. With the first from (0, 0) to
            // (4, 0) and the second from (1, 1) to (2, 2), s starts at 0 and t at -1; clamping t
            // to 0 moves s to 0.25, the point (1, 0).
            t = (b * s + f) / e;
            if (t < 0.0f) {
                t = 0.0f;
                s = std::clamp(-c / a, 0.0f, 1.0f);
            } else if (t > 1.0f) {
                t = 1.0f;
                s = std::clamp((b - c) / a, 0.0f, 1.0f);
            }
        }
    }
    onFirst = p1 + d1 * s;
    onSecond = p2 + d2 * t;
}
}  // namespace

// Picks the test by the pair of kinds. Touching counts as overlapping in all three cases, and the
// capsule tests compare squares to spare a root.
bool ShapesOverlap(const ColliderShape& first, const ColliderShape& second) {
    const bool firstIsBox = first.kind == ColliderShape::Kind::Box;
    const bool secondIsBox = second.kind == ColliderShape::Kind::Box;
    if (firstIsBox && secondIsBox) {
        return BoxesOverlap(first, second);
    }
    if (firstIsBox || secondIsBox) {
        const ColliderShape& box = firstIsBox ? first : second;
        const ColliderShape& capsule = firstIsBox ? second : first;
        return SegmentBoxDistanceSquared(capsule.a, capsule.b, box) <=
               capsule.radius * capsule.radius;
    }
    Vector3 onFirst;
    Vector3 onSecond;
    ClosestPointsOfSegments(first.a, first.b, second.a, second.b, onFirst, onSecond);
    const float reach = first.radius + second.radius;
    const Vector3 gap = onFirst - onSecond;
    return glm::dot(gap, gap) <= reach * reach;
}

// The normal points from the other shape towards the capsule, so moving the capsule along it
// separates them. Depth is negative for a gap within `reach`: radius 0.3, distance 0.31 to a box
// and reach 0.02 give a contact of depth -0.01. Callers must not read normal or depth after false,
// as they are left unset.
bool CapsuleContact(Vector3 a, Vector3 b, float radius, const ColliderShape& other, float reach,
                    Vector3& normal, float& depth) {
    Vector3 onCapsule;
    Vector3 onOther;
    float otherRadius = 0.0f;
    if (other.kind == ColliderShape::Kind::Box) {
        onCapsule = a + (b - a) * SegmentBoxClosestParameter(a, b, other);
        onOther = ClosestPointOnBox(other, onCapsule);
    } else {
        ClosestPointsOfSegments(a, b, other.a, other.b, onCapsule, onOther);
        otherRadius = other.radius;
    }
    const Vector3 gap = onCapsule - onOther;
    const float distance = glm::length(gap);
    const float touching = radius + otherRadius;
    if (distance > touching + reach) {
        return false;
    }
    // A nearly zero gap means the core itself has reached the other's core or box and gives no
    // direction; the cases below choose one.
    if (distance > Tiny) {
        normal = gap / distance;
        depth = touching - distance;
        return true;
    }
    if (other.kind == ColliderShape::Kind::Box) {
        DeepBoxContact(a, b, radius, other, normal, depth);
        return true;
    }
    // Cores crossing: push apart sideways, away from the other's middle.
    const Vector3 middle = 0.5f * (a + b) - 0.5f * (other.a + other.b);
    // Height is dropped so that crossing capsules part level instead of one being lifted onto the
    // other.
    normal = Vec3::Normalized(Vector3(middle.x, 0.0f, middle.z));
    // Middles straight above one another, or in the same place, leave no level direction, so a
    // fixed one is used.
    if (normal == Vec3::Zero) {
        normal = Vec3::Right;
    }
    depth = touching;
    return true;
}

// ---- Rays -----------------------------------------------------------------------------------

bool RayShape(Vector3 origin, Vector3 direction, float maxDistance, const ColliderShape& shape,
              RayHit& hit) {
    // The direction must be unit length for distances to be in world units and the sphere test to
    // hold. Both tests write `hit` only when they return true.
    if (shape.kind == ColliderShape::Kind::Box) {
        return RayBox(origin, direction, maxDistance, shape, hit);
    }
    return RayCapsule(origin, direction, maxDistance, shape, hit);
}

}  // namespace engine::Geometry
