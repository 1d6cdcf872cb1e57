// The character screen and the rate-us dialog drawn over the first restaurant, and the player
// wearing an unlocked character. STACKSERVE_TEST_SHOTS=DIR keeps the pictures to look at.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "engine/content/ContentLibrary.h"
#include "engine/content/Template.h"
#include "engine/platform/PlatformWindow.h"
#include "engine/render/Camera.h"
#include "engine/render/Renderer.h"
#include "engine/render/ScreenProjection.h"
#include "engine/render/VirtualCamera.h"
#include "engine/ui/Ui.h"
#include "engine/ui/UiButton.h"
#include "engine/ui/UiRect.h"
#include "game/ads/RateUs.h"
#include "game/player/PlayerController.h"
#include "game/ui/selection_char.h"
#include "tests/support/EngineFixture.h"

namespace {

using engine::Vector2;
using engine::Vector3;

// Channels run from 0 to 255 but are ints, so differences can go below zero, sums can pass 255,
// and -1 can stand for no pixel.
struct Rgb {
    int r, g, b;
};

// Tests add a template under the scene's canvas, operate it, call Draw, and then read colours from
// the captured frame. PixelAt and PixelOf read the last capture, so Draw must come first and must
// be repeated after a change.
class CharacterScreenRenderTest : public testing_support::EngineFixture {
protected:
    static constexpr int Width = 540;
    static constexpr int Height = 960;

    void SetUp() override {
        EngineFixture::SetUp();
        window = engine::PlatformWindow::OpenOffscreen(Width, Height);
        ASSERT_NE(window, nullptr) << "offscreen GLES 3 needs SDL_VIDEODRIVER=offscreen and Mesa";
        // The runtime is handed a plain pointer to this library, so it must stay alive for as long
        // as scenes and templates are taken from it.
        shipped = std::make_unique<engine::ContentLibrary>(STACKSERVE_CONTENT_DIR);
        ASSERT_TRUE(shipped->LoadBuildList());
        runtime->SetSceneSource(shipped.get());
        runtime->GetService<engine::Ui>();  // drawn after the scene: made before the renderer
        engine::Ui::SetScreenSize(Width, Height);
        engine::Ui::SetWorldProjector(
            [](Vector3 world, Vector2& screen) { return engine::ProjectToScreen(world, screen); });
        ASSERT_TRUE(runtime->LoadSceneNow(shipped->BuildIndexOf("Restaurant01")));
        StepFrames(70);  // past the fade from black
        // The renderer is first asked for here, after the Ui service above, which keeps the order
        // that the drawing depends on.
        ASSERT_TRUE(runtime->GetService<engine::Renderer>().UseWindow(*window));
    }
    engine::SceneObject& Add(const std::string& templateName) {
        engine::SceneObject* copy =
            engine::Instantiate(shipped->FindTemplate(templateName), &Object("Canvas"));
        EXPECT_NE(copy, nullptr) << templateName;
        // Gives the new copy a frame to start before a test looks for it or taps its buttons.
        StepFrames(1);
        return *copy;
    }
    void Draw(const std::string& shotName) {
        StepFrames(2);
        engine::Renderer& renderer = runtime->GetService<engine::Renderer>();
        // Replaces the previous capture. A failed ASSERT here leaves this helper but not the test
        // that called it.
        ASSERT_TRUE(renderer.CaptureFrame(pixels, capturedWidth, capturedHeight));
        if (const char* folder = std::getenv("STACKSERVE_TEST_SHOTS")) {
            renderer.SaveScreenshot(std::string(folder) + "/" + shotName + ".png");
        }
    }
    // Takes coordinates from the top left and clamps them into the frame. Four bytes make a pixel,
    // and the fourth is dropped: (10, 2) in a frame 540 wide starts at (2 * 540 + 10) * 4 = 4360.
    Rgb PixelAt(Vector2 topLeft) const {
        const int x = std::clamp(static_cast<int>(topLeft.x), 0, capturedWidth - 1);
        const int y = std::clamp(static_cast<int>(topLeft.y), 0, capturedHeight - 1);
        const size_t at = (static_cast<size_t>(y) * capturedWidth + x) * 4;
        return Rgb{pixels[at], pixels[at + 1], pixels[at + 2]};
    }
    // The pixel at `share` of the laid-out element at `path` ((0.5, 0.5) its centre).
    Rgb PixelOf(const std::string& path, Vector2 share = Vector2(0.5f)) {
        const engine::UiRect* rect = Object(path).GetComponent<engine::UiRect>();
        EXPECT_TRUE(rect != nullptr && rect->WasLaidOut()) << path;
        if (rect == nullptr) {
            // No real pixel has these values, and the failure is already recorded above.
            return Rgb{-1, -1, -1};
        }
        const engine::ScreenRect& box = rect->LastScreenRect();
        // For a box at (100, 200) of size (50, 20), the share (0.2, 0.5) reads the pixel at (110,
        // 210).
        return PixelAt(box.position + box.size * share);
    }
    void Tap(const std::string& path) {
        // Calls the button directly, not through pointer input, and expects it to accept the
        // click.
        EXPECT_TRUE(Object(path).GetComponent<engine::UiButton>()->Click()) << path;
        StepFrames(1);
    }
    // These tests allow for shading by comparing channels: (80, 180, 90) counts as green, while
    // white fails because its channels are equal.
    static bool IsGreen(Rgb c) { return c.g > 120 && c.g > c.r + 50 && c.g > c.b + 40; }
    static bool IsYellow(Rgb c) { return c.r > 180 && c.g > 140 && c.b < 110; }
    // Looks at the balance of the channels, not the brightness, so black and white pass too.
    static bool IsGrey(Rgb c) { return std::abs(c.r - c.g) < 40 && std::abs(c.g - c.b) < 40; }

    std::unique_ptr<engine::PlatformWindow> window;
    std::vector<uint8_t> pixels;
    int capturedWidth = 0;
    int capturedHeight = 0;
};

TEST_F(CharacterScreenRenderTest,
       ShowsTheUnlockedCharacterOnTheStageWithItsTickAndTheOthersLocked) {
    Add("CharacterScreen");
    game::selection_char* screen = game::selection_char::Instance();
    ASSERT_NE(screen, nullptr);
    // The two calls belong together: this one names character 2, and the next one grants it.
    screen->rewardcharaf(2);
    screen->Get_Buttn();  // the reward of a watched advert
    Draw("character-screen");
    const std::string root = "Canvas/CharacterScreen/Window/";
    EXPECT_TRUE(IsYellow(PixelOf(root + "Stage/Preview2/Torso"))) << "the sporty top";
    EXPECT_TRUE(IsGreen(PixelOf(root + "Cards/Card2/Tick", Vector2(0.2f, 0.5f))));
    EXPECT_TRUE(IsGreen(PixelOf(root + "Cards/Card0/SelectButton")));
    EXPECT_FALSE(IsGreen(PixelOf(root + "Cards/Card1/GetButton")));
    EXPECT_TRUE(Object(root + "Cards/Card1/Lock").ActiveInHierarchy());
}

TEST_F(CharacterScreenRenderTest, ThePlayerWearsTheSelectedCharacter) {
    Add("CharacterScreen");
    game::selection_char* screen = game::selection_char::Instance();
    ASSERT_NE(screen, nullptr);
    screen->rewardcharaf(2);
    screen->Get_Buttn();
    // The choice must outlast the screen that made it, and the screen must not cover the close-up.
    engine::Destroy(screen->Owner());  // back to the restaurant
    const Vector3 chest =
        game::PlayerController::instance()->GetTransform().Position() + Vector3(0, 1.1f, 0);
    engine::SceneObject& closeUp = engine::SceneObject::Create("CloseUpCamera");
    // About 2.9 m from the chest, above it and to one side.
    closeUp.GetTransform().SetPosition(chest + Vector3(1.2f, 1.2f, 2.4f));
    closeUp.GetTransform().LookAt(chest);
    // A newly enabled virtual camera takes over, and with no blend the frames stepped by Draw
    // already show the close-up.
    closeUp.AddComponent<engine::VirtualCamera>().blendSeconds = 0.0f;
    Draw("character-player");
    int yellow = 0;
    // Every eighth pixel both ways is enough: 68 columns by 120 rows. The limit below works out as
    // 67 * 120 / 60 = 134 yellow samples.
    for (int y = 0; y < Height; y += 8) {
        for (int x = 0; x < Width; x += 8) {
            yellow += IsYellow(PixelAt(Vector2(x, y))) ? 1 : 0;
        }
    }
    EXPECT_GT(yellow, (Width / 8) * (Height / 8) / 60) << "the sporty top fills the close-up";
}

TEST_F(CharacterScreenRenderTest, TheRateUsDialogFillsTheChosenStarsThenThanksThePlayer) {
    Add("RateUsDialog");
    const std::string root = "Canvas/RateUsDialog/";
    Tap(root + "RateButton");
    Tap(root + "Popup/Window/Stars/Star3");
    Draw("rate-us");
    const std::string stars = root + "Popup/Window/Stars/Star";
    // The star names count from 1, so stars 1 to 3 must be yellow and 4 and 5 grey. With both
    // checks, a star of some third colour fails.
    for (int star = 1; star <= 5; ++star) {
        const Rgb c = PixelOf(stars + std::to_string(star));
        EXPECT_EQ(IsYellow(c), star <= 3) << "star " << star;
        EXPECT_EQ(IsGrey(c), star > 3) << "star " << star;
    }
    Tap(root + "Popup/Window/SubmitButton");
    Draw("rate-us-thanks");
    // Read close to the left edge of the box; a sum below 200 means less than 67 a channel on
    // average.
    const Rgb message = PixelOf(root + "Feedback", Vector2(0.04f, 0.5f));
    EXPECT_LT(message.r + message.g + message.b, 200) << "the dark message box";
    // Submitting closes the popup, while the message is its sibling and so can stay on screen.
    EXPECT_FALSE(Object(root + "Popup").ActiveInHierarchy());
}

}  // namespace
