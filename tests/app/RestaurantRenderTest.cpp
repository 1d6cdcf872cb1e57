// The first restaurant, rendered offscreen: the floor and the player are where they belong.
#include <gtest/gtest.h>

#include <set>

#include "engine/content/ContentLibrary.h"
#include "engine/platform/PlatformWindow.h"
#include "engine/render/Camera.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/Renderer.h"
#include "engine/ui/Ui.h"
#include "game/player/PlayerController.h"
#include "tests/support/EngineFixture.h"

namespace {

// Holds one captured frame as four bytes a pixel, rows one after another from the top, which is
// the layout At indexes by.
struct Image {
    std::vector<uint8_t> rgba;
    int width = 0;
    int height = 0;
    engine::Vector3 At(engine::Vector2 topLeftPixel) const {
        // Clamping makes a point outside the picture read the nearest edge pixel instead of memory
        // beyond the buffer. It needs a non-empty capture, as a width or height of 0 would put the
        // upper bound below the lower one.
        const int x = std::clamp(static_cast<int>(topLeftPixel.x), 0, width - 1);
        const int y = std::clamp(static_cast<int>(topLeftPixel.y), 0, height - 1);
        // In a 270 pixel wide capture, pixel (135, 240) starts at byte (240 * 270 + 135) * 4 =
        // 259740.
        const uint8_t* pixel = &rgba[(static_cast<size_t>(y) * width + x) * 4];
        return engine::Vector3(pixel[0], pixel[1], pixel[2]) / 255.0f;
    }
};

class RestaurantRenderTest : public testing_support::EngineFixture {
protected:
    void SetUp() override {
        EngineFixture::SetUp();
        window = engine::PlatformWindow::OpenOffscreen(270, 480);
        // The skip returns from SetUp and the test body is not run, so a machine without GL
        // reports a skip, not a failure.
        if (!window) {
            GTEST_SKIP() << "no offscreen GL context on this machine";
        }
        shipped = std::make_unique<engine::ContentLibrary>(STACKSERVE_CONTENT_DIR);
        ASSERT_TRUE(shipped->LoadBuildList());
        // The runtime gets a plain pointer; the fixture keeps ownership and must hold the library
        // as long as scenes are loaded from it.
        runtime->SetSceneSource(shipped.get());
        runtime->GetService<engine::Ui>();
        // Must match the window's size, since the pixel positions expected below assume 270 by
        // 480.
        engine::Ui::SetScreenSize(270, 480);
        ASSERT_TRUE(runtime->LoadSceneNow(shipped->BuildIndexOf("Restaurant01")));
        StepFrames(70);  // past the fade from black that opens every restaurant
        ASSERT_TRUE(runtime->GetService<engine::Renderer>().UseWindow(*window));
    }
    Image Capture() {
        // One frame is stepped first, so what the test has just changed, such as hidden meshes,
        // has been through a frame before the picture is taken.
        StepFrames(1);
        Image image;
        EXPECT_TRUE(runtime->GetService<engine::Renderer>().CaptureFrame(image.rgba, image.width,
                                                                         image.height));
        return image;
    }
    // Where a world point lands, in top-left pixels of the capture.
    engine::Vector2 OnScreen(engine::Vector3 world) {
        engine::Camera* camera = engine::Camera::Main();
        const engine::Vector3 screen = camera->WorldToScreenPoint(world);
        // World points come back with y counted from the bottom while Image counts from the top:
        // on a 480 pixel high screen, 300 becomes 180.
        return engine::Vector2(screen.x, camera->ScreenSize().y - screen.y);
    }
    std::unique_ptr<engine::PlatformWindow> window;
    std::unique_ptr<engine::ContentLibrary> shipped;
};

TEST_F(RestaurantRenderTest, ShowsTheFloorAndThePlayerAtTheCentre) {
    game::PlayerController* player = game::PlayerController::instance();
    ASSERT_NE(player, nullptr);
    ASSERT_NE(engine::Camera::Main(), nullptr);
    const engine::Vector3 chest = player->GetTransform().Position() + engine::Vector3(0, 1.2f, 0);
    const engine::Vector2 chestPixel = OnScreen(chest);
    // The centre of 270 by 480 is (135, 240), so the chest may land between 105 and 165 across and
    // between 180 and 300 down.
    EXPECT_NEAR(chestPixel.x, 135.0f, 30.0f) << "the camera frames the player";
    EXPECT_NEAR(chestPixel.y, 240.0f, 60.0f);

    const Image withPlayer = Capture();
    std::set<uint32_t> colours;
    // Samples every 37th pixel, about 3500 of the 129600. As 37 does not divide the width of 270,
    // the samples shift columns from row to row instead of reading the same few.
    for (size_t index = 0; index + 3 < withPlayer.rgba.size(); index += 4 * 37) {
        colours.insert(withPlayer.rgba[index] << 16 | withPlayer.rgba[index + 1] << 8 |
                       withPlayer.rgba[index + 2]);
    }
    EXPECT_GT(colours.size(), 50u) << "not a blank image";

    // The floor two metres behind the player: bright tiles, not sky or darkness.
    const engine::Vector3 floor =
        withPlayer.At(OnScreen(player->GetTransform().Position() + engine::Vector3(-2, 0, -2)));
    // The three channels add up to at most 3, so this asks for an average above half brightness.
    EXPECT_GT(floor.x + floor.y + floor.z, 1.5f);

    // Only the renderers are switched off. The player object stays in place, so chestPixel still
    // marks the same spot in the second capture.
    for (engine::MeshRenderer* part :
         player->Owner().GetComponentsInChildren<engine::MeshRenderer>()) {
        part->SetEnabled(false);
    }
    const Image without = Capture();
    // The distance between two colours: a single channel differing by 26 of 255 gives 0.102 and is
    // just enough.
    const float change = glm::length(withPlayer.At(chestPixel) - without.At(chestPixel));
    EXPECT_GT(change, 0.1f) << "the player is drawn where it stands";
}

}  // namespace
