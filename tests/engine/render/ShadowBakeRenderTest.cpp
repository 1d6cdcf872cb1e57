// Shadows of what stands still are baked once; what moves is drawn live every frame. The two
// must look alike, and baking must follow the still casters without redrawing every frame.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "tests/engine/render/RenderFixture.h"

namespace render_testing {
namespace {

// A person-like mover: a body and a head, casting like the game's people.
const char* const Walker =
    R"({"parts": [{"shape": "capsule", "position": [0, 0.75, 0], "radius": 0.25, "height": 1.5,
                   "color": "#3060d0"},
                  {"shape": "sphere", "position": [0, 1.7, 0], "radius": 0.2,
                   "color": "#f0c8a0"}]})";

// Still casters settle after half a second of frames; step well past it.
constexpr int FramesToSettle = 40;

class ShadowBakeTest : public RenderTest {
protected:
    void SetUp() override {
        RenderTest::SetUp();
        WriteContent("models/Walker.json", Walker);
        AddModel("Floor", Vector3(0.0f)).GetComponent<MeshRenderer>()->SetCastShadows(false);
        redBox = &AddModel("RedBox", Vector3(-1.5f, 0.0f, 1.0f));
        SceneObject& tall = AddModel("GreenBox", Vector3(1.2f, 0.0f, 2.0f));
        tall.GetTransform().SetLocalScale(Vector3(0.8f, 2.0f, 0.8f));
        walker = &AddModel("Walker", WalkerStart);
        AddSun(glm::normalize(Vector3(1.0f, -1.3f, 0.6f)));
        AddCamera(Vector3(0.0f, 9.0f, -7.0f), Vector3(0.0f, 0.0f, 0.8f));
    }

    // Steps frames with the walker swaying a centimetre every other frame (so it never
    // settles), back at `at` on the last one. The bakes in those frames.
    int WalkInPlace(Vector3 at, int frames) {
        int bakes = 0;
        for (int frame = 0; frame < frames; ++frame) {
            swayed = frame + 1 < frames && !swayed;
            walker->GetTransform().SetPosition(at + Vector3(swayed ? 0.01f : 0.0f, 0.0f, 0.0f));
            StepFrames(1);
            bakes += renderer->LastFrameStats().staticShadowBakes;
        }
        return bakes;
    }

    void SaveForLooking(const std::string& name) {
        if (const char* folder = std::getenv("STACKSERVE_TEST_SHOTS")) {
            renderer->SaveScreenshot(std::string(folder) + "/" + name + ".png");
        }
    }

    static constexpr Vector3 WalkerStart{0.0f, 0.0f, -0.5f};
    SceneObject* walker = nullptr;
    SceneObject* redBox = nullptr;
    bool swayed = false;
};

TEST_F(ShadowBakeTest, BakedStillCastersLookLikeLiveOnesAndTheMoverStaysLive) {
    // The first frame: nothing has held still yet, every shadow is live.
    Draw();
    ASSERT_EQ(renderer->LastFrameStats().staticShadowBakes, 0);
    const std::vector<uint8_t> live = pixels;
    SaveForLooking("live");

    WalkInPlace(WalkerStart, FramesToSettle);
    Draw();
    SaveForLooking("baked");
    // Only the walker's copy is drawn into the live map now.
    EXPECT_EQ(renderer->LastFrameStats().liveCasters, 1);

    // The maps differ in texel size (the baked one spans the casters, the live one what the
    // camera sees), so shadow edges may move by a texel or so; everywhere else the picture
    // must be the same. A missing, doubled or shifted shadow changes thousands of pixels by
    // far more than these bounds.
    double difference = 0.0;
    int visiblyDifferent = 0;
    for (size_t at = 0; at < pixels.size(); at += 4) {
        int worst = 0;
        for (size_t channel = 0; channel < 3; ++channel) {
            const int delta = std::abs(pixels[at + channel] - live[at + channel]);
            difference += delta;
            worst = std::max(worst, delta);
        }
        visiblyDifferent += worst > 24 ? 1 : 0;
    }
    const double pixelCount = static_cast<double>(pixels.size() / 4);
    EXPECT_LT(difference / (pixelCount * 3.0), 1.0) << "mean absolute difference, levels";
    EXPECT_LT(visiblyDifferent / pixelCount, 0.01) << "share of pixels that differ visibly";

    // The walker's shadow follows it, with no bake: the still casters did not change.
    const Vector3 shadowFoot = WalkerStart + Vector3(0.45f, 0.0f, 0.25f);
    const int shadedBefore = PixelOf(shadowFoot).Luminance();
    const int openFloor = PixelOf(Vector3(-2.5f, 0.0f, -1.5f)).Luminance();
    EXPECT_LT(shadedBefore, openFloor * 8 / 10) << "the walker's shadow beside its feet";
    int bakes = 0;
    for (int step = 1; step <= 10; ++step) {
        walker->GetTransform().SetPosition(WalkerStart +
                                           Vector3(0.0f, 0.0f, -0.15f * static_cast<float>(step)));
        StepFrames(1);
        bakes += renderer->LastFrameStats().staticShadowBakes;
    }
    Draw();
    EXPECT_EQ(bakes, 0) << "a mover is never baked";
    EXPECT_NEAR(PixelOf(shadowFoot).Luminance(), openFloor, 8) << "its old shadow is gone";
    EXPECT_LT(PixelOf(shadowFoot + Vector3(0.0f, 0.0f, -1.5f)).Luminance(), openFloor * 8 / 10)
        << "and it falls where the walker is now";
}

TEST_F(ShadowBakeTest, MovingAStillCasterBakesAgainOnceWithItsShadowWhereItNowIs) {
    WalkInPlace(WalkerStart, FramesToSettle);
    Draw();
    const Vector3 boxShadow(-0.6f, 0.0f, 1.4f);  // beside the red box, away from the sun
    const int openFloor = PixelOf(Vector3(-2.5f, 0.0f, -1.5f)).Luminance();
    ASSERT_LT(PixelOf(boxShadow).Luminance(), openFloor * 8 / 10);

    // A purchase moves a station: while it moves it is live, once it stands it is baked.
    redBox->GetTransform().SetPosition(Vector3(-1.5f, 0.0f, -2.0f));
    const int bakes = WalkInPlace(WalkerStart, FramesToSettle);
    Draw();
    // Once without the box when it moved, once with it when it stood still again.
    EXPECT_EQ(bakes, 2);
    EXPECT_NEAR(PixelOf(boxShadow).Luminance(), openFloor, 8) << "the old shadow is gone";
    EXPECT_LT(PixelOf(Vector3(-0.6f, 0.0f, -1.6f)).Luminance(), openFloor * 8 / 10)
        << "the box shades the floor where it stands now";
}

TEST_F(ShadowBakeTest, APileGrowingItemByItemBakesAtMostTwiceASecondAndShowsEveryShadow) {
    WalkInPlace(WalkerStart, FramesToSettle);
    // A new item every five frames, each settling where it lands.
    std::vector<SceneObject*> items;
    int bakes = 0;
    for (int item = 0; item < 12; ++item) {
        SceneObject& added =
            AddModel("RedBox", Vector3(-2.0f + 0.35f * static_cast<float>(item), 0.0f, -2.2f));
        added.GetTransform().SetLocalScale(Vector3(0.25f));
        items.push_back(&added);
        bakes += WalkInPlace(WalkerStart, 5);
    }
    Draw();
    bakes += renderer->LastFrameStats().staticShadowBakes;
    // 61 frames: a bake when the first item has settled, then at most one every 30 frames.
    EXPECT_GE(bakes, 1);
    EXPECT_LE(bakes, 3);
    // Baked or waiting for the next bake (drawn live meanwhile), every item casts.
    const int openFloor = PixelOf(Vector3(-2.5f, 0.0f, -1.5f)).Luminance();
    for (SceneObject* item : items) {
        const Vector3 at = item->GetTransform().Position();
        EXPECT_LT(PixelOf(at + Vector3(0.22f, 0.0f, 0.12f)).Luminance(), openFloor * 9 / 10)
            << "beside the item at x " << at.x;
    }
}

}  // namespace
}  // namespace render_testing
