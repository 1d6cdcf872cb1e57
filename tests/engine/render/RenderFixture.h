// Shared set-up for the render tests: a content library over the scratch folder (for model
// files), an offscreen window the renderer draws into, scene builders and pixel reads.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/SceneObject.h"
#include "engine/platform/PlatformWindow.h"
#include "engine/render/Camera.h"
#include "engine/render/DirectionalLight.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/Renderer.h"
#include "tests/support/EngineFixture.h"

namespace render_testing {

using namespace engine;

// Tiny models the tests draw: flat colours, so a pixel tells which one it shows.
inline const char* const RedBox =
    R"({"parts": [{"shape": "box", "position": [0, 0.5, 0], "size": [1, 1, 1],
                   "color": "#e02020"}]})";
inline const char* const GreenBox =
    R"({"parts": [{"shape": "box", "position": [0, 0.5, 0], "size": [1, 1, 1],
                   "color": [0.1, 0.85, 0.1]}]})";
inline const char* const Floor =
    R"({"parts": [{"shape": "plane", "size": [12, 12], "color": "#d8d8d8"}]})";

struct Rgb {
    int r, g, b;
    int Luminance() const { return (r * 3 + g * 6 + b) / 10; }
};

class RenderTest : public testing_support::EngineFixture {
protected:
    static constexpr int Width = 180;
    static constexpr int Height = 320;

    void SetUp() override {
        EngineFixture::SetUp();
        UseContent({"Empty"});
        WriteContent("models/RedBox.json", RedBox);
        WriteContent("models/GreenBox.json", GreenBox);
        WriteContent("models/Floor.json", Floor);
        window = PlatformWindow::OpenOffscreen(Width, Height);
        ASSERT_NE(window, nullptr) << "offscreen GLES 3 needs SDL_VIDEODRIVER=offscreen and Mesa";
        renderer = &runtime->GetService<Renderer>();
        ASSERT_TRUE(renderer->UseWindow(*window));
    }

    static SceneObject& AddModel(const std::string& model, Vector3 position,
                                 SceneObject* parent = nullptr) {
        SceneObject& object = SceneObject::Create(model, parent);
        object.GetTransform().SetPosition(position);
        object.AddComponent<MeshRenderer>().SetModel(model);
        return object;
    }

    // A camera tagged as the main one, at `position` looking at `target`.
    static Camera& AddCamera(Vector3 position, Vector3 target) {
        SceneObject& object = SceneObject::Create("Main Camera");
        object.SetTag("MainCamera");
        object.GetTransform().SetPosition(position);
        object.GetTransform().LookAt(target);
        return object.AddComponent<Camera>();
    }

    // A sun travelling along `direction`.
    static DirectionalLight& AddSun(Vector3 direction) {
        SceneObject& object = SceneObject::Create("Sun");
        object.GetTransform().SetRotation(Quat::LookRotation(direction));
        return object.AddComponent<DirectionalLight>();
    }

    // Draws a frame and reads it back.
    void Draw() {
        StepFrames(1);
        ASSERT_TRUE(renderer->CaptureFrame(pixels, capturedWidth, capturedHeight));
        ASSERT_EQ(capturedWidth, Width);
        ASSERT_EQ(capturedHeight, Height);
    }

    // The captured pixel at window pixels from the top left.
    Rgb PixelAt(Vector2 topLeft) const {
        const int x = std::clamp(static_cast<int>(topLeft.x), 0, capturedWidth - 1);
        const int y = std::clamp(static_cast<int>(topLeft.y), 0, capturedHeight - 1);
        const size_t at = (static_cast<size_t>(y) * capturedWidth + x) * 4;
        return Rgb{pixels[at], pixels[at + 1], pixels[at + 2]};
    }

    // The captured pixel where the main camera sees `world`.
    Rgb PixelOf(Vector3 world) const {
        const Vector3 screen = Camera::Main()->WorldToScreenPoint(world);
        return PixelAt(Vector2(screen.x, static_cast<float>(Height) - screen.y));
    }

    // By hue, so faces in the sun and in the shade both count.
    static bool IsRed(Rgb c) { return c.r > 90 && c.r > 2 * c.g && c.r > 2 * c.b; }
    static bool IsGreen(Rgb c) { return c.g > 90 && c.g > 2 * c.r && c.g > 2 * c.b; }

    std::unique_ptr<PlatformWindow> window;
    Renderer* renderer = nullptr;
    std::vector<uint8_t> pixels;
    int capturedWidth = 0;
    int capturedHeight = 0;
};

}  // namespace render_testing
