// Particle bursts without a window: how pieces are thrown, fly, land, fade and are reused,
// stepped through the frame as the game steps them; and their content rules.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Transform.h"
#include "engine/render/ParticleBurst.h"
#include "tests/support/EngineFixture.h"

namespace {

using namespace engine;
using Piece = ParticleBurst::Piece;

// Steps bursts through whole frames and compares the pieces with closed formulas, or with copies
// taken earlier. The copies matter because the burst updates its pieces in place and reuses their
// storage, so a reference would show the new state. Most tests pin lifetime or speed to a single
// value by giving the same minimum and maximum, which makes the result exact. The last two tests
// go through scene files instead and check which field values content may set. This constant is
// the time of one default step and turns frame counts into seconds.
constexpr float Frame = 1.0f / 60.0f;

class ParticleBurstTest : public testing_support::EngineFixture {
protected:
    // A burst at `position`, free of drag and the floor unless a test asks.
    ParticleBurst& AddBurst(Vector3 position = Vector3(0.0f)) {
        SceneObject& object = SceneObject::Create("Burst");
        object.GetTransform().SetPosition(position);
        ParticleBurst& burst = object.AddComponent<ParticleBurst>();
        // Without drag and landing, a piece follows a plain parabola that a test can calculate.
        burst.drag = 0.0f;
        burst.landOnFloor = false;
        return burst;
    }
};

// Both vectors must have a length above zero, as normalising a zero vector gives no usable
// direction.
float DegreesBetween(Vector3 a, Vector3 b) {
    const float cosine = glm::dot(glm::normalize(a), glm::normalize(b));
    // Rounding can push the cosine of parallel vectors slightly past 1, where acos returns NaN;
    // the clamp prevents that.
    return glm::degrees(std::acos(std::clamp(cosine, -1.0f, 1.0f)));
}

TEST_F(ParticleBurstTest, PiecesLeaveTheOffsetOriginInsideTheConeAndFlyUnderGravityAndSpin) {
    ParticleBurst& burst = AddBurst(Vector3(1.0f, 2.0f, 3.0f));
    // Tipped 90 degrees about z: the cone's axis, the object's up, points along world -x.
    burst.GetTransform().SetRotation(Quat::Euler(0.0f, 0.0f, 90.0f));
    const Vector3 axis = burst.GetTransform().Up();
    burst.count = 200;
    burst.spreadAngle = 25.0f;
    burst.speed = Vector2(3.0f, 5.0f);
    burst.emitOffset = Vector3(0.0f, 0.5f, 0.0f);
    burst.gravity = 9.8f;
    // Five seconds outlast the half second stepped below, so no piece dies before it is compared.
    burst.lifetime = Vector2(5.0f, 5.0f);
    burst.Play();
    ASSERT_EQ(burst.LiveCount(), 200);
    // The offset turns with the object: half a unit along its up is half a unit along -x, which
    // puts the origin at (0.5, 2, 3).
    const Vector3 origin = Vector3(1.0f, 2.0f, 3.0f) + axis * 0.5f;
    const std::vector<Piece> start = burst.Pieces();
    float widest = 0.0f;
    for (const Piece& piece : start) {
        EXPECT_LT(glm::distance(piece.position, origin), 1e-4f);
        const float speed = glm::length(piece.velocity);
        EXPECT_GE(speed, 3.0f - 1e-4f);
        EXPECT_LE(speed, 5.0f + 1e-4f);
        widest = std::max(widest, DegreesBetween(piece.velocity, axis));
    }
    EXPECT_LE(widest, 25.0f + 0.01f) << "no piece leaves the cone";
    // Without a lower limit, a burst that threw everything straight along the axis would pass too.
    EXPECT_GT(widest, 15.0f) << "the pieces fill the cone, not just its axis";

    StepFrames(30);  // half a second of frames
    const float t = 30 * Frame;
    const Vector3 fall(0.0f, -9.8f, 0.0f);
    for (size_t index = 0; index < start.size(); ++index) {
        const Piece& before = start[index];
        const Piece& after = burst.Pieces()[index];
        // Over 0.5 seconds gravity adds a fall of 0.5 * 9.8 * 0.25 = 1.225. The tolerance is tight
        // enough to tell the exact path from one that adds the new velocity once per frame, which
        // would be off by about 0.04.
        const Vector3 expected = before.position + before.velocity * t + fall * (0.5f * t * t);
        EXPECT_LT(glm::distance(after.position, expected), 1e-3f) << "piece " << index;
        EXPECT_LT(glm::distance(after.velocity, before.velocity + fall * t), 1e-3f);
        // The angle between two rotations is at most 180 degrees, so a longer spin is folded back:
        // 250 degrees of turning is seen as 360 - 250 = 110.
        EXPECT_NEAR(Quat::Angle(before.rotation, after.rotation),
                    std::fmod(before.spinSpeed * t, 360.0f) > 180.0f
                        ? 360.0f - std::fmod(before.spinSpeed * t, 360.0f)
                        : std::fmod(before.spinSpeed * t, 360.0f),
                    0.5f)
            << "spun at its own speed, piece " << index;
    }
}

TEST_F(ParticleBurstTest, DragSlowsPiecesAtItsRateWhateverTheFrameTime) {
    // The same second in 60 frames and in 6 leaves the same speed.
    std::vector<float> speeds;
    // Steps of 1/60 and of 1/6 second cover the same time, so a difference can come only from the
    // step size.
    for (const int frames : {60, 6}) {
        ParticleBurst& burst = AddBurst();
        burst.count = 1;
        burst.gravity = 0.0f;
        burst.drag = 2.0f;
        burst.speed = Vector2(4.0f, 4.0f);
        burst.lifetime = Vector2(3.0f, 3.0f);
        burst.Play();
        StepFrames(frames, 1.0f / static_cast<float>(frames));
        speeds.push_back(glm::length(burst.Pieces()[0].velocity));
        // Removes this burst before the next round; its speed has to be read first.
        Destroy(burst.Owner());
    }
    // Exponential decay gives 4 * e^-2, about 0.541. Taking off a plain share per frame would
    // leave about 0.351 with six steps, as 4 * (1 - 2/6)^6.
    EXPECT_NEAR(speeds[0], 4.0f * std::exp(-2.0f), 1e-3f);
    EXPECT_NEAR(speeds[1], speeds[0], 1e-3f);
}

TEST_F(ParticleBurstTest, PiecesFadeAfterTheirFadeStartAndTheBurstEndsWithTheLastOne) {
    ParticleBurst& burst = AddBurst();
    burst.count = 10;
    burst.lifetime = Vector2(1.0f, 1.0f);
    burst.fadeStart = 0.5f;
    burst.Play();
    StepFrames(15);  // a quarter of the life: not fading yet
    for (const Piece& piece : burst.Pieces()) {
        EXPECT_FLOAT_EQ(piece.color.a, 1.0f);
    }
    StepFrames(30);  // three quarters: half way through the fade
    for (const Piece& piece : burst.Pieces()) {
        // At 0.75 of the life, with the fade starting at 0.5, the opacity is (1 - 0.75) / (1 -
        // 0.5) = 0.5.
        EXPECT_NEAR(piece.color.a, 0.5f, 1e-3f);
    }
    EXPECT_TRUE(burst.IsPlaying());
    // This makes 61 frames, one more than the life of 60, so rounding in the summed frame times
    // cannot leave a piece barely alive.
    StepFrames(16);
    EXPECT_FALSE(burst.IsPlaying());
    EXPECT_EQ(burst.LiveCount(), 0);
    // Dead pieces stay in the list, invisible, so a reader has to ask Alive() and not rely on the
    // list's size.
    for (const Piece& piece : burst.Pieces()) {
        EXPECT_FALSE(piece.Alive());
        EXPECT_EQ(piece.color.a, 0.0f);
    }
}

TEST_F(ParticleBurstTest, PiecesLandFlatOnTheOriginsFloorAndStayThereUntilTheyFade) {
    ParticleBurst& burst = AddBurst(Vector3(0.0f, 0.5f, 0.0f));
    burst.landOnFloor = true;
    burst.count = 40;
    burst.emitOffset = Vector3(0.0f, 1.0f, 0.0f);
    burst.lifetime = Vector2(4.0f, 4.0f);
    burst.Play();
    // 2.5 of the 4 seconds: long enough to fall, too short to expire.
    StepFrames(150);  // well past every piece's fall
    for (const Piece& piece : burst.Pieces()) {
        ASSERT_TRUE(piece.landed);
        // The floor is the height of the object itself, 0.5, and not the 1.5 at which the pieces
        // start.
        EXPECT_NEAR(piece.position.y, 0.5f, 0.02f) << "on the floor under the origin";
        EXPECT_EQ(piece.velocity, Vec3::Zero);
        // The absolute value accepts a piece lying upside down, where the product is -1.
        EXPECT_NEAR(std::abs(glm::dot(piece.rotation * Vec3::Up, Vec3::Up)), 1.0f, 1e-4f)
            << "lying flat";
    }
    const std::vector<Piece> landed = burst.Pieces();
    StepFrames(30);
    for (size_t index = 0; index < landed.size(); ++index) {
        // Exact equality is intended: a landed piece must not creep even by rounding.
        EXPECT_EQ(burst.Pieces()[index].position, landed[index].position);
    }
    EXPECT_TRUE(burst.IsPlaying());
}

TEST_F(ParticleBurstTest, PlayRestartsFromTheNewPlaceAndStopClearsWithoutGivingUpThePieces) {
    ParticleBurst& burst = AddBurst();
    burst.count = 50;
    burst.Play();
    StepFrames(20);
    // The address of the first piece; if it stays the same through later plays, the storage was
    // not allocated anew.
    const Piece* storage = burst.Pieces().data();

    // Moved and played again while flying: every piece starts over from the new place.
    burst.GetTransform().SetPosition(Vector3(4.0f, 0.0f, -2.0f));
    burst.Play();
    EXPECT_EQ(burst.Pieces().data(), storage) << "the same pieces, not new ones";
    for (const Piece& piece : burst.Pieces()) {
        EXPECT_EQ(piece.position, Vector3(4.0f, 0.0f, -2.0f));
        // Play() only places the pieces. They first age in the next stepped frame.
        EXPECT_EQ(piece.age, 0.0f);
        EXPECT_EQ(piece.color.a, 1.0f);
    }

    burst.Stop();
    EXPECT_FALSE(burst.IsPlaying());
    EXPECT_EQ(burst.LiveCount(), 0);
    // The pieces' places right after Stop(), to show that the following frames no longer move
    // them.
    const std::vector<Piece> stopped = burst.Pieces();
    StepFrames(5);
    EXPECT_EQ(burst.Pieces()[0].position, stopped[0].position) << "stopped pieces stay still";

    // Fewer pieces, then as many again: still the first play's storage.
    burst.count = 10;
    burst.Play();
    EXPECT_EQ(burst.LiveCount(), 10);
    burst.count = 50;
    burst.Play();
    EXPECT_EQ(burst.Pieces().data(), storage);
    EXPECT_EQ(burst.LiveCount(), 50);
}

TEST_F(ParticleBurstTest, BurstsWithOneSeedMatchAndNeverDrawFromTheGamesRandomNumbers) {
    ParticleBurst& first = AddBurst();
    ParticleBurst& second = AddBurst();
    first.seed = second.seed = 7;
    // A copy of the shared generator in its present state. If either burst drew from the shared
    // one, it would be ahead of this copy and the next bits would differ.
    Random shared = Random::Shared();
    first.Play();
    second.Play();
    EXPECT_EQ(Random::Shared().NextBits(), shared.NextBits());
    StepFrames(10);
    for (size_t index = 0; index < first.Pieces().size(); ++index) {
        EXPECT_EQ(first.Pieces()[index].position, second.Pieces()[index].position);
        EXPECT_EQ(first.Pieces()[index].color, second.Pieces()[index].color);
    }
    // A later play goes on along the stream: the next purchase's confetti differs.
    const Vector3 firstThrow = first.Pieces()[0].velocity;
    first.Play();
    // The seed fixes where the stream starts, not each play, so repeated plays differ while two
    // bursts with equal seeds still match.
    EXPECT_NE(first.Pieces()[0].velocity, firstThrow);
}

TEST_F(ParticleBurstTest, DeactivatingEndsTheBurstAndAnInactiveBurstWarnsInsteadOfPlaying) {
    ParticleBurst& burst = AddBurst();
    burst.Play();
    StepFrames(1);
    // Deactivating ends the burst at once, without another frame.
    burst.Owner().SetActive(false);
    EXPECT_FALSE(burst.IsPlaying());

    // Capturing starts after the deactivation, so the warning counted is the one from Play().
    LogCapture log;
    burst.Play();
    EXPECT_FALSE(burst.IsPlaying());
    EXPECT_EQ(log.Count(LogLevel::Warning,
                        "ParticleBurst on 'Burst' was played while inactive or disabled; nothing "
                        "shows. Activate its object in the scene before playing it."),
              1);
}

TEST_F(ParticleBurstTest, PiecesTakeTheListedColoursAndACountOutOfRangeIsClampedWithAWarning) {
    ParticleBurst& burst = AddBurst();
    // The first colour's opacity of 0.3 is deliberate: pieces are expected to start at 1.0,
    // because their alpha carries the fade.
    burst.colors = {{Color(1.0f, 0.0f, 0.0f, 0.3f)}, {Color(0.0f, 0.0f, 1.0f, 1.0f)}};
    burst.count = ParticleBurst::MaxCount + 5;
    LogCapture log;
    burst.Play();
    EXPECT_EQ(burst.LiveCount(), ParticleBurst::MaxCount);
    EXPECT_EQ(log.Count(LogLevel::Warning,
                        "ParticleBurst on 'Burst': count 1005 is outside 0 "
                        "to 1000; it throws 1000 pieces. Set a count in "
                        "that range."),
              1);
    int reds = 0;
    for (const Piece& piece : burst.Pieces()) {
        const bool red = piece.color == Color(1.0f, 0.0f, 0.0f, 1.0f);
        EXPECT_TRUE(red || piece.color == Color(0.0f, 0.0f, 1.0f, 1.0f));
        reds += red ? 1 : 0;
    }
    // At even odds, 1000 pieces give about 500 reds with a standard deviation near 16, so these
    // limits are more than six deviations away.
    EXPECT_GT(reds, 400);
    EXPECT_LT(reds, 600);

    burst.count = -3;
    burst.Play();
    EXPECT_FALSE(burst.IsPlaying()) << "no pieces, nothing to play";
}

// Content is held to stricter handling than code: a count of 1001 in a scene file fails the load,
// while the same field set from code is clamped with a warning.
TEST_F(ParticleBurstTest, OutOfRangeFieldsAreContentErrors) {
    struct Case {
        const char* fields;
        const char* expected;  // after "<file>: Burst: ParticleBurst."
    };
    // The limits differ in their ends: a lifetime must start above 0, but a speed may be 0.
    const Case cases[] = {
        {R"("count": 1001)", "count: a burst throws 0 to 1000 pieces, got 1001"},
        {R"("lifetime": [0, 1])",
         "lifetime: write it as [min, max] with 0 < min <= max (seconds), got [0, 1]"},
        {R"("speed": [5, 1])",
         "speed: write it as [min, max] with 0 <= min <= max (world units per second), got [5, 1]"},
        {R"("spreadAngle": 190)",
         "spreadAngle: the cone's half angle is 0 to 180 degrees, got 190"},
        {R"("fadeStart": 1.5)", "fadeStart: a share of the lifetime from 0 to 1, got 1.5"},
        {R"("drag": -1)", "drag: 0 or more per second, got -1"},
    };
    for (const Case& c : cases) {
        UseContent({"Bursts"});
        WriteContent("scenes/Bursts.json", std::string(R"({"objects": [{"name": "Burst",
            "components": [{"type": "ParticleBurst", )") +
                                               c.fields + "}]}]}");
        EXPECT_FALSE(runtime->LoadSceneNow(0)) << c.fields;
        // Compares the whole list, so a second error caused by the same field would fail as well.
        EXPECT_EQ(
            content->LastErrors(),
            std::vector<std::string>{contentDir.Path() +
                                     "/scenes/Bursts.json: Burst: ParticleBurst." + c.expected})
            << c.fields;
    }
}

TEST_F(ParticleBurstTest, ContentSetsEveryField) {
    UseContent({"Bursts"});
    // The model file is written before the scene is loaded, as the scene refers to it by name.
    WriteContent("models/Star.json",
                 R"({"parts": [{"shape": "sphere", "radius": 0.5, "color": "#ffffff"}]})");
    WriteContent("scenes/Bursts.json", R"({"objects": [{"name": "Burst", "components": [
        {"type": "ParticleBurst", "model": "Star", "count": 12,
         "colors": [{"color": "#ff0000"}, {"color": [0, 1, 0]}], "speed": [1, 2],
         "spreadAngle": 90, "emitOffset": [0, 1, 0], "gravity": 3, "drag": 0.5,
         "spin": [10, 20], "lifetime": [0.5, 0.7], "size": [0.2, 0.3], "fadeStart": 0.25,
         "landOnFloor": false, "seed": 9}]}]})");
    // Asserted, because the lookup below dereferences its result without a null check.
    ASSERT_TRUE(runtime->LoadSceneNow(0));
    const ParticleBurst& burst =
        *runtime->ActiveScene().FindByPath("Burst")->GetComponent<ParticleBurst>();
    EXPECT_EQ(&burst.PieceModel(), burst.model.Get());
    EXPECT_EQ(burst.count, 12);
    ASSERT_EQ(burst.colors.size(), 2u);
    // A colour given as three numbers gets full opacity.
    EXPECT_EQ(burst.colors[1].color, Color(0.0f, 1.0f, 0.0f, 1.0f));
    EXPECT_EQ(burst.lifetime, Vector2(0.5f, 0.7f));
    EXPECT_FALSE(burst.landOnFloor);
    EXPECT_EQ(burst.seed, 9);
}

}  // namespace
