// Particle bursts drawn offscreen: coloured pieces on screen with one draw per burst, gone
// when stopped, and fading pieces blended over what lies behind them.
#include <gtest/gtest.h>

#include "engine/render/ParticleBurst.h"
#include "tests/engine/render/RenderFixture.h"

namespace render_testing {
namespace {

// Draws bursts with the real renderer and judges them by draw statistics and by the colours of
// captured pixels. A test places a burst with AddBurst, steps frames to let it age, and calls
// Draw() before it reads pixels or statistics, since both describe the last frame drawn. The
// colour tests accept ranges, because lighting changes the exact shade.
class ParticleBurstRenderTest : public RenderTest {
protected:
    static ParticleBurst& AddBurst(Vector3 position) {
        SceneObject& object = SceneObject::Create("Burst");
        object.GetTransform().SetPosition(position);
        return object.AddComponent<ParticleBurst>();
    }

    // Pixels of the last capture that pass `test`.
    template <class Test>
    int CountPixels(Test test) const {
        int found = 0;
        for (int y = 0; y < capturedHeight; ++y) {
            for (int x = 0; x < capturedWidth; ++x) {
                found += test(PixelAt(Vector2(x, y))) ? 1 : 0;
            }
        }
        return found;
    }

    // Grey fails on the last condition, since its blue is not below half its green. The ratios are
    // written as products to avoid division.
    static bool IsYellow(Rgb c) { return c.r > 120 && c.g > 100 && c.b * 2 < c.g; }
    // Blue must exceed 1.5 times red and 1.3 times green. The burst's blue, about (33, 97, 224)
    // before lighting, passes, while the dark grey background falls short of 90.
    static bool IsBlue(Rgb c) { return c.b > 90 && c.b * 2 > c.r * 3 && c.b * 10 > c.g * 13; }
};

TEST_F(ParticleBurstRenderTest, ConfettiShowsInEveryColourWithOneDrawAndGoesWhenStopped) {
    AddModel("Floor", Vector3(0.0f));
    AddSun(glm::normalize(Vector3(0.6f, -1.0f, 0.4f)));
    Camera& camera = AddCamera(Vector3(0.0f, 4.5f, -6.0f), Vector3(0.0f, 1.2f, 0.0f));
    camera.backgroundColor = Color(0.15f, 0.15f, 0.15f, 1.0f);
    ParticleBurst& burst = AddBurst(Vector3(0.0f));
    burst.count = 90;
    burst.emitOffset = Vector3(0.0f, 0.8f, 0.0f);
    burst.size = Vector2(0.2f, 0.3f);
    burst.colors = {{Color(0.91f, 0.12f, 0.16f, 1.0f)},
                    {Color(0.96f, 0.82f, 0.0f, 1.0f)},
                    {Color(0.13f, 0.38f, 0.88f, 1.0f)}};
    Draw();
    // The baseline is taken before playing, so the later difference is the burst's own cost,
    // whatever the floor needs.
    const int drawsWithout = renderer->LastFrameStats().drawCalls;
    // Proves that the floor and background match none of the three tests, so pixels counted later
    // belong to pieces.
    EXPECT_EQ(CountPixels(IsRed) + CountPixels(IsYellow) + CountPixels(IsBlue), 0);

    burst.Play();
    StepFrames(18);  // near the top of the throw
    Draw();
    const RenderStats& stats = renderer->LastFrameStats();
    EXPECT_EQ(stats.particleDrawCalls, 1);
    EXPECT_EQ(stats.particles, 90);
    EXPECT_EQ(stats.drawCalls, drawsWithout + 1) << "one draw for the whole burst";
    // Each colour covers some thirty pieces' worth of pixels.
    EXPECT_GT(CountPixels(IsRed), 100);
    EXPECT_GT(CountPixels(IsYellow), 100);
    EXPECT_GT(CountPixels(IsBlue), 100);

    burst.Stop();
    // No frame is stepped after Stop(), so the pieces must vanish at once and not at the next
    // update.
    Draw();
    EXPECT_EQ(renderer->LastFrameStats().particleDrawCalls, 0);
    EXPECT_EQ(renderer->LastFrameStats().drawCalls, drawsWithout);
    EXPECT_EQ(CountPixels(IsRed) + CountPixels(IsYellow) + CountPixels(IsBlue), 0);
}

TEST_F(ParticleBurstRenderTest, AFadingPieceBlendsOverWhatIsBehindIt) {
    // A white model, so the red on screen can come only from the burst's colour.
    WriteContent("models/WhiteBall.json",
                 R"({"parts": [{"shape": "sphere", "radius": 0.5, "color": "#ffffff"}]})");
    AddCamera(Vector3(0.0f, 1.0f, -5.0f), Vector3(0.0f, 1.0f, 0.0f));
    AddSun(glm::normalize(Vector3(0.3f, -0.5f, 1.0f)));
    SceneObject& wall = AddModel("GreenBox", Vector3(0.0f, 0.0f, 2.0f));
    wall.GetTransform().SetLocalScale(Vector3(6.0f, 3.0f, 0.2f));
    // One still, red ball in front of the green wall, fading over its whole two seconds.
    ParticleBurst& burst = AddBurst(Vector3(0.0f, 1.0f, 0.0f));
    burst.model = AssetRef<Model>(Model::FindAsset("WhiteBall"), "WhiteBall");
    // One piece without speed or gravity stays on the line from the camera to the wall, so a
    // single pixel shows one layer over green.
    burst.count = 1;
    burst.colors = {{Color(0.9f, 0.1f, 0.1f, 1.0f)}};
    burst.speed = Vector2(0.0f, 0.0f);
    burst.gravity = 0.0f;
    burst.size = Vector2(1.5f, 1.5f);
    burst.lifetime = Vector2(2.0f, 2.0f);
    burst.fadeStart = 0.0f;
    burst.landOnFloor = false;
    const Vector3 centre(0.0f, 1.0f, 0.0f);

    burst.Play();
    Draw();
    const Rgb fresh = PixelOf(centre);
    EXPECT_TRUE(IsRed(fresh));
    StepFrames(59);  // one second: half faded
    Draw();
    const Rgb half = PixelOf(centre);
    // Both channels must be present at once: an opaque ball would hide the green, and a vanished
    // one would leave no red.
    EXPECT_GT(half.r, 60) << "still partly red";
    EXPECT_GT(half.g, 60) << "and partly the green wall behind";
    EXPECT_LT(half.r, fresh.r);
    StepFrames(60);
    Draw();
    EXPECT_FALSE(burst.IsPlaying());
    EXPECT_TRUE(IsGreen(PixelOf(centre))) << "only the wall once it has faded";
}

}  // namespace
}  // namespace render_testing
