// Bursts register with the renderer, which steps them in the animation phase and draws them.
// The pieces are one list per burst, sized at the first Play and reused by every later one.
#include "engine/render/ParticleBurst.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <memory>
#include <string>

#include "engine/content/ComponentRegistry.h"
#include "engine/content/Validation.h"
#include "engine/core/Log.h"
#include "engine/core/Runtime.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Transform.h"
#include "engine/render/Renderer.h"

namespace engine {

// Simulates a one-shot burst of pieces on the CPU. Play sizes the list and has Launch fill in each
// piece from the burst's random stream; Step then ages and moves the living ones, settles those
// that reach the floor, and refreshes the live count and the bounding box. A piece is dead once
// its age reaches its life, and the list itself is never shortened by dying pieces. When none is
// left alive, `playing` turns false and the renderer stops calling Step until the next Play.
STACKSERVE_REGISTER_COMPONENT(ParticleBurst);

namespace {

// A flat white card, a little longer than wide, centred on its origin: the tint colours it,
// and spinning shows its faces catching the light in turn, as paper confetti does.
constexpr const char* CardModelText =
    R"({"parts": [{"shape": "box", "position": [0, 0, 0], "size": [1, 0.06, 0.62],
                   "color": "#ffffff"}]})";
// Half of the card's 0.06 height above, so the two must change together.
constexpr float CardHalfThickness = 0.03f;  // of a piece's size
constexpr float FloorLift = 0.004f;         // world units: keeps landed pieces above the floor

// Parsed on the first call and kept. A failed parse logs its errors once and yields an empty
// model, so callers always get a valid reference.
const Model& CardModel() {
    static const std::unique_ptr<Model> card = [] {
        std::vector<std::string> errors;
        std::unique_ptr<Model> made =
            Model::Parse("ParticleCard", "engine/render/ParticleBurst.cpp", CardModelText, errors);
        for (const std::string& error : errors) {
            Log::Error(error);
        }
        return made;
    }();
    static const Model empty;
    return card ? *card : empty;
}

// Sorted (min, max) of a designer range.
Vector2 Ordered(Vector2 range) {
    // Code can set a range backwards without passing Validate: (7.5, 4) comes out as (4, 7.5).
    return Vector2(std::min(range.x, range.y), std::max(range.x, range.y));
}

// Alpha of a piece `age` seconds into a `life`-second life that starts fading at `fadeStart`.
float FadeAt(float age, float life, float fadeStart) {
    // A life of zero counts as fully spent, which also avoids dividing by zero.
    const float share = life > 0.0f ? age / life : 1.0f;
    if (share >= 1.0f) {
        return 0.0f;
    }
    const float start = std::clamp(fadeStart, 0.0f, 1.0f);
    if (share <= start) {
        return 1.0f;
    }
    // With life 2, fadeStart 0.6 and age 1.6, the share is 0.8 and alpha is 1 - 0.2 / 0.4 = 0.5.
    // The divisor can't be zero here: with a start of 1, each share below 1 has already returned.
    return std::clamp(1.0f - (share - start) / (1.0f - start), 0.0f, 1.0f);
}

// A designer value as content would write it: 0.5, not 0.500000.
std::string Number(float value) {
    char text[32];
    std::snprintf(text, sizeof text, "%g", static_cast<double>(value));
    return text;
}

}  // namespace

// The renderer keeps this object's address, so the destructor has to take it out again.
ParticleBurst::ParticleBurst() : renderer(&Runtime::Current().GetService<Renderer>()) {
    renderer->AddParticleBurst(*this);
}

ParticleBurst::~ParticleBurst() {
    renderer->RemoveParticleBurst(*this);
}

void ParticleBurst::DeclareFields(FieldVisitor& fields) {
    Behaviour::DeclareFields(fields);
    fields.Field("model", model);
    fields.Field("count", count);
    fields.Field("colors", colors);
    fields.Field("speed", speed);
    fields.Field("spreadAngle", spreadAngle);
    fields.Field("emitOffset", emitOffset);
    fields.Field("gravity", gravity);
    fields.Field("drag", drag);
    fields.Field("spin", spin);
    fields.Field("lifetime", lifetime);
    fields.Field("size", size);
    fields.Field("fadeStart", fadeStart);
    fields.Field("landOnFloor", landOnFloor);
    fields.Field("seed", seed);
}

void ParticleBurst::Validate(ValidationContext& context) const {
    Behaviour::Validate(context);
    if (count < 0 || count > MaxCount) {
        context.Error("count", "a burst throws 0 to " + std::to_string(MaxCount) + " pieces, got " +
                                   std::to_string(count));
    }
    // Finiteness is tested first because NaN would slip through the ordinary comparisons.
    // `positive` rules out a zero minimum: speed [0, 5] passes, lifetime [0, 2] does not.
    auto range = [&](const char* field, Vector2 value, bool positive, const char* unit) {
        if (!std::isfinite(value.x) || !std::isfinite(value.y) || value.x > value.y ||
            value.x < 0.0f || (positive && value.x <= 0.0f)) {
            context.Error(field, std::string("write it as [min, max] with 0 ") +
                                     (positive ? "< " : "<= ") + "min <= max (" + unit +
                                     "), got [" + Number(value.x) + ", " + Number(value.y) + "]");
        }
    };
    range("speed", speed, false, "world units per second");
    range("spin", spin, false, "degrees per second");
    range("lifetime", lifetime, true, "seconds");
    range("size", size, true, "world units");
    // Written as a negated test so that NaN, which fails every comparison, is reported too.
    if (!(spreadAngle >= 0.0f && spreadAngle <= 180.0f)) {
        context.Error("spreadAngle",
                      "the cone's half angle is 0 to 180 degrees, got " + Number(spreadAngle));
    }
    if (!(fadeStart >= 0.0f && fadeStart <= 1.0f)) {
        context.Error("fadeStart", "a share of the lifetime from 0 to 1, got " + Number(fadeStart));
    }
    if (!(drag >= 0.0f) || !std::isfinite(drag)) {
        context.Error("drag", "0 or more per second, got " + Number(drag));
    }
    if (!std::isfinite(gravity)) {
        context.Error("gravity", "a finite number of world units per second squared");
    }
}

// The renderer skips disabled bursts, so without this the pieces would freeze in mid-air and carry
// on when the burst is enabled again.
void ParticleBurst::OnDisable() {
    Stop();
}

const Model& ParticleBurst::PieceModel() const {
    return model ? *model.Get() : CardModel();
}

void ParticleBurst::Play() {
    if (!IsActiveAndEnabled()) {
        Log::Warning("ParticleBurst on '" + Owner().Path() +
                     "' was played while inactive or disabled; nothing shows. Activate its "
                     "object in the scene before playing it.");
        return;
    }
    if ((count < 0 || count > MaxCount) && !warnedCount) {
        warnedCount = true;
        Log::Warning("ParticleBurst on '" + Owner().Path() + "': count " + std::to_string(count) +
                     " is outside 0 to " + std::to_string(MaxCount) + "; it throws " +
                     std::to_string(std::clamp(count, 0, MaxCount)) +
                     " pieces. Set a count in that range.");
    }
    if (!seeded) {
        seeded = true;  // once: each later play continues the stream, so bursts differ
        // Going through 32 bits keeps a negative seed from being sign-extended: -1 seeds
        // 4294967295. Changing `seed` after the first Play has no effect.
        random.Seed(static_cast<uint64_t>(static_cast<uint32_t>(seed)));
    }
    // Shrinking keeps the storage, so a later, larger count only grows it once.
    pieces.resize(static_cast<size_t>(std::clamp(count, 0, MaxCount)));
    const Transform& transform = GetTransform();
    const Quaternion cone = transform.Rotation();
    const Vector3 origin = transform.Position() + cone * emitOffset;
    // Taken from the object's origin, not from the emit point, so pieces emitted 1 unit up fall 1
    // unit below their start before landing.
    floorHeight = transform.Position().y;
    for (Piece& piece : pieces) {
        Launch(piece, origin, cone);
    }
    liveCount = static_cast<int>(pieces.size());
    playing = liveCount > 0;
    // The box is a single point until the first Step measures the pieces.
    boundsMin = boundsMax = origin;
}

// The order of the random draws is part of the result: adding, removing or swapping one changes
// the pieces a given seed produces.
void ParticleBurst::Launch(Piece& piece, Vector3 origin, Quaternion cone) {
    // A direction uniform over the cap of the cone around the object's up.
    const float cosSpread = std::cos(glm::radians(std::clamp(spreadAngle, 0.0f, 180.0f)));
    // Equal steps in the cosine cover equal areas of the sphere, whereas a uniform angle would
    // crowd pieces around the axis. At a spread of 90 degrees, a draw of 0.5 gives cosine 0.5, or
    // 60 degrees off the axis.
    const float cosTheta = 1.0f - random.Value() * (1.0f - cosSpread);
    // Rounding can push the difference just below zero, and its root would be NaN.
    const float sinTheta = std::sqrt(std::max(0.0f, 1.0f - cosTheta * cosTheta));
    const float phi = glm::two_pi<float>() * random.Value();
    const Vector3 direction =
        cone * Vector3(sinTheta * std::cos(phi), cosTheta, sinTheta * std::sin(phi));
    const Vector2 speeds = Ordered(speed);
    const Vector2 spins = Ordered(spin);
    const Vector2 lives = Ordered(lifetime);
    const Vector2 sizes = Ordered(size);

    piece.position = origin;
    piece.velocity = direction * random.Range(std::max(speeds.x, 0.0f), std::max(speeds.y, 0.0f));
    piece.rotation = Quat::AngleAxis(random.Range(0.0f, 360.0f), random.InsideUnitSphere());
    piece.spinAxis = Vec3::Normalized(random.InsideUnitSphere());
    // A vector with no direction can't serve as an axis; up stands in, so the axis stays unit
    // length.
    if (piece.spinAxis == Vec3::Zero) {
        piece.spinAxis = Vec3::Up;
    }
    piece.spinSpeed = random.Range(spins.x, spins.y);
    piece.size = std::max(random.Range(sizes.x, sizes.y), 0.0f);
    // -1 marks an empty palette, which also uses up no random draw.
    const int choice = colors.empty() ? -1 : random.Range(0, static_cast<int>(colors.size()) - 1);
    piece.color = choice < 0 ? Color(1.0f) : colors[static_cast<size_t>(choice)].color;
    piece.color.a = 1.0f;
    piece.age = 0.0f;
    piece.life = std::max(random.Range(lives.x, lives.y), 0.0f);
    piece.landed = false;
}

// Setting age to life makes Alive false for each piece while the list keeps its size for the next
// Play.
void ParticleBurst::Stop() {
    for (Piece& piece : pieces) {
        piece.age = piece.life;
        piece.color.a = 0.0f;
    }
    liveCount = 0;
    playing = false;
}

void ParticleBurst::Step(float seconds) {
    // The negated test also turns away NaN; a paused clock with zero seconds changes nothing.
    if (!playing || !(seconds > 0.0f)) {
        return;
    }
    const Vector3 fall(0.0f, -gravity, 0.0f);
    // Drag as a rate: the same slowing whatever the frame time.
    const float keep = std::exp(-std::max(drag, 0.0f) * seconds);
    int live = 0;
    bool first = true;
    for (Piece& piece : pieces) {
        if (!piece.Alive()) {
            continue;
        }
        // Landed pieces age as well, so they still fade and die where they lie.
        piece.age += seconds;
        if (!piece.landed) {
            // Exact under constant gravity, so a burst looks the same at any frame rate.
            piece.position += piece.velocity * seconds + fall * (0.5f * seconds * seconds);
            piece.velocity = (piece.velocity + fall * seconds) * keep;
            // The new turn goes on the left, which keeps the spin axis fixed in world space;
            // normalising stops rounding from building up over many frames.
            piece.rotation = glm::normalize(
                Quat::AngleAxis(piece.spinSpeed * seconds, piece.spinAxis) * piece.rotation);
            const float rest = floorHeight + piece.size * CardHalfThickness + FloorLift;
            // Only falling pieces land; otherwise those launched from floor height would stick on
            // their first step. A piece of size 0.1 over a floor at 0 rests at 0.003 + 0.004 =
            // 0.007.
            if (landOnFloor && piece.velocity.y < 0.0f && piece.position.y <= rest) {
                piece.landed = true;
                piece.position.y = rest;
                piece.velocity = Vec3::Zero;
                // Flat on the floor, keeping the way it was turned.
                Vector3 heading = Vec3::ProjectOnPlane(piece.rotation * Vec3::Forward, Vec3::Up);
                // A forward axis pointing almost straight up or down leaves no usable heading; the
                // right axis is then nearly level and gives one.
                if (Vec3::SqrMagnitude(heading) < 1e-6f) {
                    heading = Vec3::ProjectOnPlane(piece.rotation * Vec3::Right, Vec3::Up);
                }
                piece.rotation = Quat::LookRotation(heading, Vec3::Up);
            }
        }
        piece.color.a = FadeAt(piece.age, piece.life, fadeStart);
        // Checked again because the piece may have run out during this step: it has its zero alpha
        // by now, but must not count as live or widen the box.
        if (!piece.Alive()) {
            continue;
        }
        ++live;
        // A full size each way covers the card at any rotation, since its corners lie about 0.59
        // of a size from its centre.
        const Vector3 reach(piece.size);
        // The first live piece replaces last step's box, so the bounds can shrink as well as grow.
        if (first) {
            boundsMin = piece.position - reach;
            boundsMax = piece.position + reach;
            first = false;
        } else {
            boundsMin = glm::min(boundsMin, piece.position - reach);
            boundsMax = glm::max(boundsMax, piece.position + reach);
        }
    }
    liveCount = live;
    playing = live > 0;
}

}  // namespace engine
