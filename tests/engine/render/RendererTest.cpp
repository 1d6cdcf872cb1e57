// The renderer drawn offscreen on llvmpipe and read back: where things land, light and
// shadow, what is drawn and what is not, instancing, the interface on top, screenshots.
#define STB_IMAGE_STATIC
#define STB_IMAGE_IMPLEMENTATION
#include <stb/stb_image.h>  // required to read the screenshots back

#include <gtest/gtest.h>

#include <filesystem>

#include "engine/core/Log.h"
#include "engine/render/Model.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Ui.h"
#include "engine/ui/UiImage.h"
#include "engine/ui/UiRect.h"
#include "tests/engine/render/RenderFixture.h"

namespace render_testing {
namespace {

// Loads its scene from JSON files through the content library, where the other tests build theirs
// with the fixture's helpers, so the parsing of components, tags, rotations and colours is covered
// too.
TEST_F(RenderTest, SceneFromContentShowsTheBoxWhereItProjectsAndItsShadowAwayFromTheSun) {
    WriteContent("build.json", R"({"scenes": ["Box"], "tags": ["MainCamera"]})");
    WriteContent("scenes/Box.json", R"({"objects": [
        {"name": "Floor", "components": [{"type": "MeshRenderer", "model": "Floor"}]},
        {"name": "Box", "components": [{"type": "MeshRenderer", "model": "RedBox"}]},
        {"name": "Sun", "rotation": [45, 90, 0], "components": [
            {"type": "DirectionalLight", "intensity": 1.2, "shadowStrength": 0.9}]},
        {"name": "Camera", "tag": "MainCamera", "position": [0, 7, -6], "rotation": [47, 0, 0],
         "components": [{"type": "Camera", "fieldOfView": 40, "backgroundColor": "#203040"}]}
    ]})");
    // The library is built after the files are written, and assigning it drops any earlier one, so
    // the runtime is handed the new pointer before it loads. Index 0 is Box, the one scene in the
    // build list.
    content = std::make_unique<ContentLibrary>(contentDir.Path());
    ASSERT_TRUE(content->LoadBuildList());
    runtime->SetSceneSource(content.get());
    ASSERT_TRUE(runtime->LoadSceneNow(0));
    Draw();

    EXPECT_TRUE(IsRed(PixelOf(Vector3(0.0f, 1.0f, 0.0f)))) << "the box's top";
    EXPECT_TRUE(IsRed(PixelOf(Vector3(0.0f, 0.5f, -0.5f)))) << "the box's front";
    // The three bytes are those of the scene's backgroundColor, #203040. Their differences are
    // summed, so the whole colour may be off by 11 at most.
    const Rgb sky = PixelAt(Vector2(Width / 2, 2));
    EXPECT_LT(std::abs(sky.r - 0x20) + std::abs(sky.g - 0x30) + std::abs(sky.b - 0x40), 12)
        << "the camera's background above the floor's far edge";

    // The sun travels +x and down at 45 degrees: the 1 m box shades 1 m of floor to its +x.
    const int litFloor = PixelOf(Vector3(-1.2f, 0.0f, 0.0f)).Luminance();
    // The box spans x from -0.5 to 0.5 and is 1 high, so at 45 degrees its shadow ends at 0.5 + 1
    // = 1.5. The samples at 1.0 and 0.6 lie inside it, 2.3 lies well past its soft or coarse edge,
    // and -1.2 is on the sunny side. Shadow must cost a fifth of the brightness: a lit value of
    // 200 needs less than 160.
    EXPECT_LT(PixelOf(Vector3(1.0f, 0.0f, 0.0f)).Luminance(), litFloor * 8 / 10) << "in the shadow";
    EXPECT_LT(PixelOf(Vector3(0.6f, 0.0f, 0.0f)).Luminance(), litFloor * 8 / 10)
        << "the shadow starts at the box's foot, not detached from it";
    EXPECT_NEAR(PixelOf(Vector3(2.3f, 0.0f, 0.0f)).Luminance(), litFloor, 8)
        << "the shadow ends where the box's top projects";
    // Open floor is evenly lit: no speckles of self-shadowing.
    for (const Vector3 spot : {Vector3(-2.5f, 0, 1.5f), Vector3(-1.5f, 0, -2.0f),
                               Vector3(1.8f, 0, 2.5f), Vector3(0.0f, 0, 3.0f)}) {
        // All four spots are clear of the shadow, which covers x up to 1.5 and z from -0.5 to 0.5.
        EXPECT_NEAR(PixelOf(spot).Luminance(), litFloor, 8) << spot.x << ", " << spot.z;
    }
}

TEST_F(RenderTest, OnlyRenderersThatReceiveShadowsAreDarkenedByThem) {
    // With the floor and the plates not casting, the box is the one caster, so any darkening or
    // shadow lookup below comes from it.
    AddModel("Floor", Vector3(0.0f)).GetComponent<MeshRenderer>()->SetCastShadows(false);
    AddModel("RedBox", Vector3(0.0f));
    AddSun(glm::normalize(Vector3(1.0f, -1.0f, 0.0f)));
    AddCamera(Vector3(0.0f, 7.0f, -6.0f), Vector3(0.5f, 0.0f, 0.0f));
    // Low green plates: two in the box's shadow, one in the sun.
    auto plate = [&](Vector3 at, bool receives) {
        SceneObject& object = AddModel("GreenBox", at);
        object.GetTransform().SetLocalScale(Vector3(0.3f, 0.05f, 0.3f));
        // Inside the lambda this name hides the fixture's `renderer`, which is the one asked for
        // frame statistics below.
        MeshRenderer& renderer = *object.GetComponent<MeshRenderer>();
        renderer.SetCastShadows(false);
        renderer.SetReceiveShadows(receives);
    };
    // The shadow covers z from -0.5 to 0.5 around x = 1. Plates 0.3 wide at z = -0.22 and 0.22
    // both fit inside it without touching, and the one at -1.6 is clear of it. The model is 1
    // high, so scaled by 0.05 its top is at y = 0.05, where the samples are taken.
    plate(Vector3(1.0f, 0.0f, -0.22f), true);
    plate(Vector3(1.0f, 0.0f, 0.22f), false);
    plate(Vector3(1.0f, 0.0f, -1.6f), true);
    Draw();
    const int inSun = PixelOf(Vector3(1.0f, 0.05f, -1.6f)).Luminance();
    const int shaded = PixelOf(Vector3(1.0f, 0.05f, -0.22f)).Luminance();
    const int ignoring = PixelOf(Vector3(1.0f, 0.05f, 0.22f)).Luminance();
    EXPECT_TRUE(IsGreen(PixelOf(Vector3(1.0f, 0.05f, 0.22f))));
    EXPECT_LT(shaded, inSun * 8 / 10) << "a receiver in the shadow is darkened";
    EXPECT_NEAR(ignoring, inSun, 10) << "the other stays as bright as in the sun";
    // The box looks its shadows up; the plates and the floor lie flat, so they are darkened by
    // ground patches where the box's shadow may fall, and only there.
    EXPECT_EQ(renderer->LastFrameStats().shadowedInstances, 1);
    // Kept for the second frame, where a plate out of the shadow's reach must not add a patch.
    const int patches = renderer->LastFrameStats().groundShadowPatches;
    EXPECT_GT(patches, 0);

    // Far from every caster, a receiver is drawn without looking the map up, and looks the
    // same as one that does.
    SceneObject& far = AddModel("GreenBox", Vector3(-1.4f, 0.0f, -1.6f));
    far.GetTransform().SetLocalScale(Vector3(0.3f, 0.05f, 0.3f));
    far.GetComponent<MeshRenderer>()->SetCastShadows(false);
    Draw();
    EXPECT_EQ(renderer->LastFrameStats().shadowedInstances, 1);
    EXPECT_EQ(renderer->LastFrameStats().groundShadowPatches, patches);
    EXPECT_TRUE(IsGreen(PixelOf(Vector3(-1.4f, 0.05f, -1.6f))));
    // The shadow runs towards +x and this plate is at x = -1.4, so its brightness must match the
    // sunlit plate's closely.
    EXPECT_NEAR(PixelOf(Vector3(-1.4f, 0.05f, -1.6f)).Luminance(), inSun, 4);
}

TEST_F(RenderTest, DetailFollowsTheShareOfTheScreenACopyCoversNotItsPixels) {
    WriteContent("models/Ball.json",
                 R"({"parts": [{"shape": "sphere", "position": [0, 0.5, 0], "radius": 0.5}]})");
    SceneObject& ball = AddModel("Ball", Vector3(0.0f));
    ball.GetComponent<MeshRenderer>()->SetCastShadows(false);
    // About a quarter of the frame's height: some 80 pixels here, 40 at half scale.
    AddCamera(Vector3(0.0f, 2.5f, -2.5f), Vector3(0.0f, 0.5f, 0.0f));
    Draw();
    const int64_t near = renderer->LastFrameStats().triangles;
    // Half the scale means half of each side: 180 x 320 becomes 90 x 160. Detail chosen by pixel
    // count could drop here, while the ball's share of the frame is unchanged.
    renderer->SetRenderScale(0.5f);
    Draw();
    EXPECT_EQ(renderer->LastFrameStats().triangles, near) << "a quarter of the pixels, same look";
    renderer->SetRenderScale(1.0f);
    ball.GetTransform().SetPosition(Vector3(0.0f, 0.0f, 60.0f));
    Draw();
    EXPECT_LT(renderer->LastFrameStats().triangles, near) << "far away, coarser";
}

TEST_F(RenderTest, DrawingFollowsTheRendererSwitchItsObjectAndItsModel) {
    AddModel("Floor", Vector3(0.0f));
    SceneObject& box = AddModel("RedBox", Vector3(0.0f));
    // The same component is used throughout; switching it, hiding its object and swapping its
    // model do not replace it.
    MeshRenderer& mesh = *box.GetComponent<MeshRenderer>();
    AddCamera(Vector3(0.0f, 6.0f, -5.0f), Vector3(0.0f, 0.5f, 0.0f));
    // Both box models have the same shape, so this one point serves for red and green. When the
    // box is not drawn the pixel falls on the pale floor, which counts as neither.
    const Vector3 top(0.0f, 1.0f, 0.0f);

    Draw();
    EXPECT_TRUE(IsRed(PixelOf(top)));
    mesh.SetEnabled(false);
    Draw();
    EXPECT_FALSE(IsRed(PixelOf(top))) << "switched off";
    // Switched back on before the object is hidden, so the next check depends on the object's
    // state alone.
    mesh.SetEnabled(true);
    box.SetActive(false);
    Draw();
    EXPECT_FALSE(IsRed(PixelOf(top))) << "its object hidden";
    box.SetActive(true);
    mesh.SetModel("GreenBox");
    Draw();
    EXPECT_TRUE(IsGreen(PixelOf(top))) << "the swapped model";
    EXPECT_EQ(mesh.ModelName(), "GreenBox");

    LogCapture log;
    mesh.SetModel("NoSuchModel");
    Draw();
    const Rgb hidden = PixelOf(top);
    EXPECT_FALSE(IsGreen(hidden) || IsRed(hidden)) << "an unknown model draws nothing";
    // Asking again for the same unknown model must not log a second time: two calls and a drawn
    // frame leave one line.
    mesh.SetModel("NoSuchModel");
    EXPECT_EQ(log.CountContaining(LogLevel::Error, "'NoSuchModel'"), 1)
        << "one line, naming the object: " << (log.Lines().empty() ? "" : log.Lines()[0].text);
}

TEST_F(RenderTest, SceneDrawnAtALowerScaleIsStretchedOverTheWholeFrame) {
    AddModel("Floor", Vector3(0.0f));
    AddModel("RedBox", Vector3(1.5f, 0.0f, 0.0f));
    AddModel("GreenBox", Vector3(-1.5f, 0.0f, 0.0f));
    AddCamera(Vector3(0.0f, 6.0f, -5.0f), Vector3(0.0f, 0.5f, 0.0f));
    renderer->SetRenderScale(0.5f);
    Draw();
    // The camera looks towards +z, so +x is on the right. Boxes of different colours on the two
    // sides would give away a mirrored picture.
    EXPECT_TRUE(IsRed(PixelOf(Vector3(1.5f, 1.0f, 0.0f)))) << "right stays right";
    EXPECT_TRUE(IsGreen(PixelOf(Vector3(-1.5f, 1.0f, 0.0f))));
    EXPECT_TRUE(IsRed(PixelOf(Vector3(1.5f, 0.5f, -0.5f)))) << "up stays up: the front face";
    const Rgb floor = PixelOf(Vector3(0.0f, 0.0f, 2.0f));
    EXPECT_GT(floor.Luminance(), 150) << "the floor reaches the frame's far side";
    renderer->SetRenderScale(7.0f);
    EXPECT_EQ(renderer->RenderScale(), 1.0f) << "clamped to [0.25, 1]";
}

TEST_F(RenderTest, CopiesOfOneModelShareAFewInstancedDrawsAndCopiesOutOfViewAreLeftOut) {
    AddCamera(Vector3(0.0f, 30.0f, -22.0f), Vector3(0.0f, 0.0f, 0.0f));
    std::vector<SceneObject*> copies;
    for (int index = 0; index < 300; ++index) {
        // Twenty copies to a row, fifteen rows. Index 25 gives x = 5 - 10 = -5 and z = 1 - 7 = -6,
        // halved below to -2.5 and -3. Copies 0.3 wide at a spacing of 0.5 do not overlap.
        const Vector3 at(static_cast<float>(index % 20) - 10.0f, 0.0f,
                         static_cast<float>(index / 20) - 7.0f);
        copies.push_back(&AddModel("RedBox", at * 0.5f));
        copies.back()->GetTransform().SetLocalScale(Vector3(0.3f));
    }
    Draw();
    const RenderStats& stats = renderer->LastFrameStats();
    EXPECT_EQ(stats.instances, 300);
    // The total includes the shadow and interface draws, so both are taken off to leave the
    // scene's own.
    const int sceneDraws = stats.drawCalls - stats.shadowDrawCalls - stats.uiDrawCalls;
    EXPECT_GE(sceneDraws, 1);
    EXPECT_LE(sceneDraws, Model::LodCount) << "one draw per level of detail in use";
    EXPECT_LE(stats.shadowDrawCalls, Model::LodCount);

    for (int index = 0; index < 150; ++index) {
        copies[static_cast<size_t>(index)]->GetTransform().SetPosition(
            Vector3(0.0f, 40.0f, -40.0f));  // behind the camera
    }
    Draw();
    // The moved copies are still active and enabled; being out of view is what leaves them out of
    // the count.
    EXPECT_EQ(renderer->LastFrameStats().instances, 150);
}

TEST_F(RenderTest, InterfaceIsDrawnOverTheSceneInOrderWithAlphaBlending) {
    AddModel("RedBox", Vector3(0.0f));
    AddCamera(Vector3(0.0f, 6.0f, -5.0f), Vector3(0.0f, 0.5f, 0.0f));
    Ui::SetScreenSize(Width, Height);
    SceneObject& canvas = SceneObject::Create("Canvas");
    // The reference size equals the window's, so panel positions and sizes are in window pixels.
    canvas.AddComponent<Canvas>().SetReferenceSize(Width, Height);
    auto addPanel = [&canvas](const char* name, Vector2 topLeft, Vector2 size, Color color) {
        SceneObject& panel = SceneObject::Create(name, &canvas);
        UiRect& rect = panel.AddComponent<UiRect>();
        // Anchors and pivot at zero put a panel's top left corner at `topLeft`, measured down from
        // the canvas's top left.
        rect.SetAnchors(Vector2(0.0f), Vector2(0.0f));
        rect.SetPivot(Vector2(0.0f));
        rect.SetAnchoredPosition(topLeft);
        rect.SetSize(size);
        panel.AddComponent<UiImage>().SetColor(color);
    };
    // The left third opaque blue; over it, a strip of half-transparent white.
    addPanel("Blue", Vector2(0.0f), Vector2(Width / 3, Height), Color(0.0f, 0.0f, 1.0f, 1.0f));
    // Created after Blue, so drawn over it. It covers rows 20 to 50: the sample at row 35 is
    // veiled and the one at row 100 is not. Half white over blue gives red 0.5 x 255, about 128,
    // and leaves blue full.
    addPanel("Veil", Vector2(0.0f, 20.0f), Vector2(Width, 30.0f), Color(1.0f, 1.0f, 1.0f, 0.5f));
    Draw();

    const Rgb blue = PixelAt(Vector2(20.0f, 100.0f));
    EXPECT_LT(blue.r, 10);
    EXPECT_GT(blue.b, 245);
    const Rgb veiledBlue = PixelAt(Vector2(20.0f, 35.0f));
    EXPECT_NEAR(veiledBlue.r, 128, 6) << "half white over blue";
    EXPECT_GT(veiledBlue.b, 245);
    const Vector3 box = Camera::Main()->WorldToScreenPoint(Vector3(0.0f, 1.0f, 0.0f));
    // The blue panel ends at 180 / 3 = 60; the margin of 10 keeps the red check below off its
    // edge.
    EXPECT_GT(box.x, Width / 3 + 10) << "the box sits right of the blue third";
    EXPECT_TRUE(IsRed(PixelOf(Vector3(0.0f, 1.0f, 0.0f)))) << "no panel there";
    EXPECT_GE(renderer->LastFrameStats().uiDrawCalls, 1);
}

TEST_F(RenderTest, ScreenshotIsThePngOfTheFrameAtTheFramebufferSize) {
    AddModel("Floor", Vector3(0.0f));
    AddModel("RedBox", Vector3(0.0f));
    AddCamera(Vector3(0.0f, 6.0f, -5.0f), Vector3(0.0f, 0.5f, 0.0f));
    Draw();
    const std::string path = dataDir.Path() + "/shot.png";
    // No frame is stepped after Draw, so the file and `pixels` show the same picture.
    ASSERT_TRUE(renderer->SaveScreenshot(path));

    int width = 0;
    int height = 0;
    int channels = 0;
    // Asking for 4 channels gives the layout of `pixels`, so one offset serves both buffers;
    // `channels` receives the file's own count.
    stbi_uc* image = stbi_load(path.c_str(), &width, &height, &channels, 4);
    ASSERT_NE(image, nullptr) << stbi_failure_reason();
    EXPECT_EQ(width, Width);
    EXPECT_EQ(height, Height);
    // Counts colour channels, not pixels. Alpha is left out and must be opaque in the file.
    size_t differing = 0;
    for (size_t at = 0; at < pixels.size(); at += 4) {
        for (size_t channel = 0; channel < 3; ++channel) {
            differing += image[at + channel] != pixels[at + channel] ? 1 : 0;
        }
        EXPECT_EQ(image[at + 3], 255);
    }
    stbi_image_free(image);
    EXPECT_EQ(differing, 0u) << "rows in top-down order, as captured";

    LogCapture log;
    EXPECT_FALSE(renderer->SaveScreenshot(dataDir.Path() + "/no/such/folder/shot.png"));
    EXPECT_EQ(log.CountContaining(LogLevel::Error, "Cannot write the screenshot"), 1);
}

TEST_F(RenderTest, StatsOverlayDrawsAStripAtTheTopLeftWhenShown) {
    AddModel("Floor", Vector3(0.0f));
    // The small z offset keeps the view from being exactly vertical, where an upward axis could
    // not settle which way the camera is turned.
    AddCamera(Vector3(0.0f, 10.0f, 0.0f), Vector3(0.0f, 0.0f, 0.01f));  // floor fills the view
    Draw();
    const int plain = PixelAt(Vector2(3.0f, 3.0f)).Luminance();
    const int uiDraws = renderer->LastFrameStats().uiDrawCalls;
    renderer->SetStatsOverlayVisible(true);
    Draw();
    EXPECT_LT(PixelAt(Vector2(3.0f, 3.0f)).Luminance(), plain - 40) << "the dark strip";
    // The overlay is counted as an interface draw and must cost exactly one.
    EXPECT_EQ(renderer->LastFrameStats().uiDrawCalls, uiDraws + 1);
}

TEST_F(RenderTest, ClosingTheWindowFirstLeavesARendererThatDrawsNothing) {
    AddModel("RedBox", Vector3(0.0f));
    AddCamera(Vector3(0.0f, 6.0f, -5.0f), Vector3(0.0f, 0.5f, 0.0f));
    Draw();
    // The runtime provides the renderer, so the pointer outlives the window and can still be
    // asked.
    window.reset();
    EXPECT_FALSE(renderer->HasWindow());
    // Frames are stepped directly because Draw would insist on capturing one.
    StepFrames(2);
    LogCapture log;
    EXPECT_FALSE(renderer->SaveScreenshot(dataDir.Path() + "/shot.png"));
    EXPECT_EQ(log.CountContaining(LogLevel::Error, "has no window"), 1);
    EXPECT_FALSE(std::filesystem::exists(dataDir.Path() + "/shot.png"));
}

}  // namespace
}  // namespace render_testing
