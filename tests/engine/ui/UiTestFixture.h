// Shared set-up for the interface tests: a 540 x 960 window (half the reference size, so one
// reference pixel is half a window pixel), builders for canvases, boxes and buttons, pointer
// helpers, and the draw list read back as quads.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/core/SceneObject.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Ui.h"
#include "engine/ui/UiButton.h"
#include "engine/ui/UiImage.h"
#include "engine/ui/UiRect.h"
#include "tests/support/EngineFixture.h"

namespace ui_testing {

using namespace engine;

// One drawn quad: the box around its corners, its colour and texture.
struct Quad {
    Vector2 min;
    Vector2 max;
    Vector4 color;
    uint32_t textureId;
};

class UiTest : public testing_support::EngineFixture {
protected:
    void SetUp() override {
        EngineFixture::SetUp();
        Ui::SetScreenSize(540, 960);
    }

    // Starts over with an empty runtime, for tables of cases.
    void UseFreshRuntime() {
        runtime.reset();  // one runtime at a time
        runtime = std::make_unique<Runtime>();
        Ui::SetScreenSize(540, 960);
    }

    static SceneObject& AddCanvas(const std::string& name, int sortOrder = 0) {
        SceneObject& object = SceneObject::Create(name);
        object.AddComponent<Canvas>().SetSortOrder(sortOrder);
        return object;
    }

    // An element of `size` whose top-left corner is `topLeft` from its parent's top-left
    // corner, both in reference pixels.
    static SceneObject& AddBox(SceneObject& parent, const std::string& name, Vector2 topLeft,
                               Vector2 size) {
        SceneObject& object = SceneObject::Create(name, &parent);
        UiRect& rect = object.AddComponent<UiRect>();
        rect.SetAnchors(Vector2(0.0f), Vector2(0.0f));
        rect.SetPivot(Vector2(0.0f));
        rect.SetAnchoredPosition(topLeft);
        rect.SetSize(size);
        return object;
    }

    // A button with an image, counting its clicks into `clicks`.
    static UiButton& AddButton(SceneObject& parent, const std::string& name, Vector2 topLeft,
                               Vector2 size, int& clicks) {
        SceneObject& object = AddBox(parent, name, topLeft, size);
        object.AddComponent<UiImage>().SetSprite(UiSprite::RoundedRect);
        UiButton& button = object.AddComponent<UiButton>();
        button.SetOnClick([&clicks] { ++clicks; });
        return button;
    }

    static void Down(Vector2 at, int pointer = 1) {
        Ui::HandlePointer({PointerEvent::Kind::Down, pointer, at});
    }
    static void Move(Vector2 at, int pointer = 1) {
        Ui::HandlePointer({PointerEvent::Kind::Move, pointer, at});
    }
    static void Up(Vector2 at, int pointer = 1) {
        Ui::HandlePointer({PointerEvent::Kind::Up, pointer, at});
    }
    static void Tap(Vector2 at, int pointer = 1) {
        Down(at, pointer);
        Up(at, pointer);
    }

    // The current draw list's quads with `textureId`, in draw order.
    static std::vector<Quad> Quads(uint32_t textureId) {
        const UiDrawList& list = CurrentUiDrawList();
        std::vector<Quad> quads;
        for (const UiDrawCommand& command : list.commands) {
            if (command.textureId != textureId) {
                continue;
            }
            for (uint32_t at = command.firstIndex; at < command.firstIndex + command.indexCount;
                 at += 6) {
                Quad quad{Vector2(1e9f), Vector2(-1e9f), Vector4(0.0f), textureId};
                for (uint32_t corner = 0; corner < 6; ++corner) {
                    const UiVertex& vertex = list.vertices[list.indices[at + corner]];
                    quad.min = glm::min(quad.min, vertex.position);
                    quad.max = glm::max(quad.max, vertex.position);
                    quad.color = vertex.color;
                }
                quads.push_back(quad);
            }
        }
        return quads;
    }
};

}  // namespace ui_testing
