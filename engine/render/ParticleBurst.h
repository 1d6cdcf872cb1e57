// A one-shot burst of small coloured pieces (confetti for a purchase, sparks, crumbs): Play
// throws `count` pieces out of the object's position in a cone around its up axis; they fly
// with gravity, drag and spin, may land on the floor, and fade out over their lifetime. The
// pieces live in world space, so moving the object after Play leaves them where they are.
// Simulated in the animation phase (headless too) and drawn with one instanced draw.
#pragma once

#include <cstdint>
#include <vector>

#include "engine/content/Fields.h"
#include "engine/core/Behaviour.h"
#include "engine/core/Math.h"
#include "engine/core/Random.h"
#include "engine/render/Model.h"

namespace engine {

class Renderer;

// One colour pieces may take; a record, so content lists them as [{"color": "#f94144"}, ...].
struct ParticleColor {
    Color color{1.0f};  // sRGB; alpha is ignored, the fade sets it
    void DeclareFields(FieldVisitor& fields) { fields.Field("color", color); }
};

class ParticleBurst final : public Behaviour {
public:
    // More pieces than this are not thrown (a content error; Play clamps from code).
    static constexpr int32_t MaxCount = 1000;

    // Designer fields. Ranges are (min, max); each piece draws its own value between them.
    AssetRef<Model> model;              // what a piece looks like, drawn tinted; unset: a flat card
    int32_t count = 60;                 // pieces per Play [0, MaxCount]
    std::vector<ParticleColor> colors;  // each piece takes one at random; empty: white
    Vector2 speed{4.0f, 7.5f};          // world units per second at launch
    float spreadAngle = 35.0f;          // degrees [0, 180]: half the cone around the object's up
    Vector3 emitOffset{0.0f};           // world units, in the object's frame: where pieces start
    float gravity = 9.8f;               // world units per second squared, along world down
    float drag = 1.2f;                  // per second [0, +inf): share of speed lost, as a rate
    Vector2 spin{180.0f, 720.0f};       // degrees per second about a random axis
    Vector2 lifetime{1.4f, 2.0f};       // seconds (0, +inf)
    Vector2 size{0.09f, 0.15f};         // world units: the scale a piece is drawn at
    float fadeStart = 0.6f;             // share of a piece's lifetime [0, 1] after which it fades
    // Pieces that fall back to the height of the object's origin (the floor under a station)
    // stop there and lie flat until they fade.
    bool landOnFloor = true;
    // The burst's own random stream: the same pieces every run, and playing never shifts the
    // game's shared random numbers.
    int32_t seed = 1;

    ParticleBurst();
    ~ParticleBurst() override;
    void DeclareFields(FieldVisitor& fields) override;
    void Validate(ValidationContext& context) const override;
    void OnDisable() override;  // deactivating ends the burst

    // Throws every piece anew from where the object is now; a burst still playing restarts.
    void Play();
    // Removes every piece at once.
    void Stop();
    // Some piece is still alive.
    bool IsPlaying() const { return playing; }

    // A piece as the renderer draws it and the tests read it.
    struct Piece {
        Vector3 position{0.0f};  // world
        Vector3 velocity{0.0f};  // world units per second
        Quaternion rotation{1.0f, 0.0f, 0.0f, 0.0f};
        Vector3 spinAxis{0.0f, 1.0f, 0.0f};  // unit
        float spinSpeed = 0.0f;              // degrees per second
        float size = 0.0f;                   // world units
        Color color{1.0f};                   // sRGB; alpha is the fade [0, 1]
        float age = 0.0f;                    // seconds since Play
        float life = 0.0f;                   // seconds it lives
        bool landed = false;
        bool Alive() const { return age < life; }
    };
    // Every piece of the last Play, living or not; the list is kept and reused by later plays.
    const std::vector<Piece>& Pieces() const { return pieces; }
    int LiveCount() const { return liveCount; }
    // What a piece is drawn with: `model`, or the built-in card.
    const Model& PieceModel() const;
    // World box around the live pieces, for culling (only while playing).
    Vector3 BoundsMin() const { return boundsMin; }
    Vector3 BoundsMax() const { return boundsMax; }

    // Advances the pieces by `seconds` of scaled time; the renderer calls it in the
    // animation phase of every frame.
    void Step(float seconds);

private:
    void Launch(Piece& piece, Vector3 origin, Quaternion cone);

    Renderer* renderer;
    Random random;
    std::vector<Piece> pieces;
    float floorHeight = 0.0f;  // world y pieces land on: the object's origin at Play
    int liveCount = 0;
    bool playing = false;
    bool warnedCount = false;
    bool seeded = false;
    Vector3 boundsMin{0.0f};
    Vector3 boundsMax{0.0f};
};

}  // namespace engine
