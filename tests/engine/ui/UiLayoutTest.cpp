// Rect layout: anchors, pivots and sizes at different window sizes, parent-first nesting,
// hidden elements, draw order, and the interface loaded from content.
#include <gtest/gtest.h>

#include "engine/core/Log.h"
#include "engine/core/Runtime.h"
#include "engine/ui/FloatingJoystick.h"
#include "engine/ui/UiText.h"
#include "engine/ui/UiWorldAnchor.h"
#include "tests/engine/ui/UiTestFixture.h"

using namespace engine;
using ui_testing::UiTest;

namespace {

// Builds canvases in code or from scene JSON, runs a layout, and checks where elements land in
// window pixels and in which order they are drawn. Positions are read from each UiRect after
// Ui::BuildFrame or a stepped frame, because LastScreenRect and WasLaidOut describe the latest
// layout and not the current settings. Draw order is read from the quads. The content tests go
// through the scene loader first, so they also cover how component fields and names are parsed.
class UiLayoutTest : public UiTest {};

// One element's settings in reference pixels with the rects they should give. The scale is the
// smaller of the two window ratios: 2160 / 1080 is 2 but 1920 / 1920 is 1, so the wide window uses
// 1 and its canvas is 2160 units across.
struct Placement {
    const char* name;
    Vector2 anchorMin;
    Vector2 anchorMax;
    Vector2 pivot;
    Vector2 anchoredPosition;
    // Added to the span between the anchors, so it is the plain size when they coincide and a
    // margin when they differ. The bottom bar on the phone is 1080 - 40 = 1040 units, or 520
    // pixels, and its centred pivot leaves 10 on each side.
    Vector2 size;
    // Expected (x, y, width, height) in window pixels at 540 x 960 (scale 0.5) and at
    // 2160 x 1920 (a wide window: the height limits, scale 1).
    Vector4 atPhone;
    Vector4 atWide;
};

// The expected vector holds x, y, width and height, so its z and w are compared with the size.
// Callers in a loop add a SCOPED_TRACE, since a failure is reported at these lines.
void ExpectRect(const ScreenRect& rect, Vector4 expected) {
    EXPECT_NEAR(rect.position.x, expected.x, 0.01f);
    EXPECT_NEAR(rect.position.y, expected.y, 0.01f);
    EXPECT_NEAR(rect.size.x, expected.z, 0.01f);
    EXPECT_NEAR(rect.size.y, expected.w, 0.01f);
}

// The same objects are laid out at both window sizes, so the second pass also shows that a resize
// replaces the rects of the first.
TEST_F(UiLayoutTest, AnchorsAndPivotsPlaceRectsAtEveryWindowSize) {
    const Placement placements[] = {
        {"top-left corner",
         {0, 0},
         {0, 0},
         {0, 0},
         {10, 20},
         {100, 50},
         {5, 10, 50, 25},
         {10, 20, 100, 50}},
        {"bottom-right corner",
         {1, 1},
         {1, 1},
         {1, 1},
         {-10, -20},
         {100, 50},
         {485, 925, 50, 25},
         {2050, 1850, 100, 50}},
        {"centre, raised",
         {0.5f, 0.5f},
         {0.5f, 0.5f},
         {0.5f, 0.5f},
         {0, -100},
         {200, 100},
         {220, 405, 100, 50},
         {980, 810, 200, 100}},
        {"stretched over the canvas",
         {0, 0},
         {1, 1},
         {0.5f, 0.5f},
         {0, 0},
         {0, 0},
         {0, 0, 540, 960},
         {0, 0, 2160, 1920}},
        {"bottom bar with margins",
         {0, 1},
         {1, 1},
         {0.5f, 1},
         {0, 0},
         {-40, 120},
         {10, 900, 520, 60},
         {20, 1800, 2120, 120}},
    };
    SceneObject& canvas = AddCanvas("Canvas");
    // Kept in the order of placements, because the checks below pair the two by index.
    std::vector<UiRect*> rects;
    for (const Placement& placement : placements) {
        SceneObject& object = SceneObject::Create(placement.name, &canvas);
        UiRect& rect = object.AddComponent<UiRect>();
        rect.SetAnchors(placement.anchorMin, placement.anchorMax);
        rect.SetPivot(placement.pivot);
        rect.SetAnchoredPosition(placement.anchoredPosition);
        rect.SetSize(placement.size);
        rects.push_back(&rect);
    }
    // A badge hung on the top-right corner of the centred element: placed inside its parent.
    SceneObject& badge = AddBox(rects[2]->Owner(), "badge", Vector2(5, 0), Vector2(10, 10));
    UiRect& badgeRect = *badge.GetComponent<UiRect>();
    // Only the anchors change; the pivot stays at the badge's own top-left corner, so the badge
    // extends right and down from the parent's corner.
    badgeRect.SetAnchors(Vector2(1, 0), Vector2(1, 0));

    for (const bool wide : {false, true}) {
        SCOPED_TRACE(wide ? "2160 x 1920" : "540 x 960");
        Ui::SetScreenSize(wide ? 2160 : 540, wide ? 1920 : 960);
        Ui::BuildFrame();
        for (size_t index = 0; index < rects.size(); ++index) {
            SCOPED_TRACE(placements[index].name);
            EXPECT_TRUE(rects[index]->WasLaidOut());
            ExpectRect(rects[index]->LastScreenRect(),
                       wide ? placements[index].atWide : placements[index].atPhone);
        }
        // On the phone the parent spans x 220 to 320 with its top at 405. The offset of 5 units is
        // 2.5 pixels, which gives 322.5, and the 10 unit size becomes 5. At scale 1 the corner is
        // at 1180, which gives 1185.
        ExpectRect(badgeRect.LastScreenRect(),
                   wide ? Vector4(1185, 810, 10, 10) : Vector4(322.5f, 405, 5, 5));
    }
}

// Covers three ways of not being drawn: an inactive object, an active child below an inactive
// parent, and a disabled image on an active object.
TEST_F(UiLayoutTest, HiddenElementsAreNeitherLaidOutNorDrawn) {
    SceneObject& canvas = AddCanvas("Canvas");
    SceneObject& shown = AddBox(canvas, "Shown", Vector2(0), Vector2(100));
    shown.AddComponent<UiImage>();
    SceneObject& hidden = AddBox(canvas, "Hidden", Vector2(200), Vector2(100));
    hidden.AddComponent<UiImage>();
    SceneObject& underHidden = AddBox(hidden, "Child", Vector2(0), Vector2(50));
    underHidden.AddComponent<UiImage>();
    SceneObject& disabledImage = AddBox(canvas, "DisabledImage", Vector2(400), Vector2(100));
    // Only the image is switched off here. The object and its rect stay active, so this case is
    // checked through the quad count and not through WasLaidOut.
    disabledImage.AddComponent<UiImage>().SetEnabled(false);
    hidden.SetActive(false);

    Ui::BuildFrame();
    EXPECT_TRUE(shown.GetComponent<UiRect>()->WasLaidOut());
    EXPECT_FALSE(hidden.GetComponent<UiRect>()->WasLaidOut());
    EXPECT_FALSE(underHidden.GetComponent<UiRect>()->WasLaidOut());
    // One quad for the image on Shown; any of the other three getting through would raise the
    // count.
    ASSERT_EQ(Quads(Ui::SpriteTextureId).size(), 1u);

    // Hiding a shown element takes it off the next frame too.
    canvas.GetComponent<Canvas>()->SetEnabled(false);
    StepFrames(1);
    EXPECT_TRUE(Quads(Ui::SpriteTextureId).empty());
    // The rect was laid out a frame earlier, so this also shows that the flag is cleared again and
    // does not mean laid out at some point.
    EXPECT_FALSE(shown.GetComponent<UiRect>()->WasLaidOut());
}

// Each image gets its own red value as a label, so the order of the quads can be read back from
// their colours.
TEST_F(UiLayoutTest, CanvasesDrawInSortOrderAndChildrenOverParents) {
    // Creation order is the reverse of sort order on purpose; with matching orders the test could
    // not tell which of them decides.
    SceneObject& top = AddCanvas("Top", 5);  // created first, drawn last
    SceneObject& bottom = AddCanvas("Bottom", 0);
    auto addImage = [](SceneObject& object, float red) {
        object.AddComponent<UiImage>().SetColor(Color(red, 0, 0, 1));
    };
    addImage(AddBox(top, "TopImage", Vector2(0), Vector2(10)), 0.9f);
    SceneObject& parent = AddBox(bottom, "Parent", Vector2(0), Vector2(10));
    addImage(parent, 0.1f);
    // Added before Sibling and expected before it as well: an element's children are drawn
    // straight after it, ahead of its next sibling.
    addImage(AddBox(parent, "Child", Vector2(0), Vector2(10)), 0.2f);
    addImage(AddBox(bottom, "Sibling", Vector2(0), Vector2(10)), 0.3f);

    StepFrames(1);  // the Draw phase builds the list
    const auto quads = Quads(Ui::SpriteTextureId);
    // One quad for each image, so the indices below match the images one to one.
    ASSERT_EQ(quads.size(), 4u);
    EXPECT_FLOAT_EQ(quads[0].color.r, 0.1f);
    EXPECT_FLOAT_EQ(quads[1].color.r, 0.2f);
    EXPECT_FLOAT_EQ(quads[2].color.r, 0.3f);
    EXPECT_FLOAT_EQ(quads[3].color.r, 0.9f);
}

// Loads a scene from JSON and checks that numbers, enum names, flags and a reference to another
// object arrive in the components, then lays it out to show that the loaded rect settings take
// effect.
TEST_F(UiLayoutTest, InterfaceLoadsFromContent) {
    UseContent({"Hud"});
    WriteContent("scenes/Hud.json", R"({"objects": [
        {"name": "Stall"},
        {"name": "Hud", "components": [{"type": "Canvas", "sortOrder": 3}], "children": [
            {"name": "Buy", "components": [
                {"type": "UiRect", "anchorMin": [1, 0, 0], "anchorMax": [1, 0, 0],
                 "pivot": [1, 0, 0], "anchoredPosition": [-20, 20, 0], "size": [300, 120, 0]},
                {"type": "UiImage", "sprite": "Coin", "color": "#ffcc00",
                 "fillMethod": "Radial360", "fillAmount": 0.5, "raycastTarget": true},
                {"type": "UiButton", "interactable": false},
                {"type": "UiText", "text": "Buy", "fontSize": 48, "bold": true,
                 "alignment": "TopLeft", "wrap": true, "outlineWidth": 2}]},
            {"name": "Price", "components": [
                {"type": "UiRect", "size": [200, 60, 0]},
                {"type": "UiWorldAnchor", "target": "Stall", "worldOffset": [0, 2, 0]}]},
            {"name": "Stick", "components": [
                {"type": "FloatingJoystick", "radius": 120, "knobRadius": 40}]}]}
    ]})");
    // Scene 0 is Hud, the one name passed to UseContent. The test stops here if loading fails,
    // because the lookups below dereference what they find.
    ASSERT_TRUE(runtime->LoadSceneNow(0));
    SceneObject* buy = runtime->ActiveScene().FindByPath("Hud/Buy");
    ASSERT_NE(buy, nullptr);
    EXPECT_EQ(runtime->ActiveScene().FindByPath("Hud")->GetComponent<Canvas>()->SortOrder(), 3);
    const UiImage& image = *buy->GetComponent<UiImage>();
    EXPECT_EQ(image.Sprite(), UiSprite::Coin);
    EXPECT_EQ(image.FillMethod(), UiFillMethod::Radial360);
    EXPECT_TRUE(image.RaycastTarget());
    EXPECT_FALSE(buy->GetComponent<UiButton>()->Interactable());
    const UiText& text = *buy->GetComponent<UiText>();
    EXPECT_EQ(text.Alignment(), UiTextAlignment::TopLeft);
    EXPECT_TRUE(text.Bold());
    // The file names the target as text, and the anchor must resolve it to the very object in the
    // scene. Stall stands outside the Hud canvas, so the search cannot be limited to the anchor's
    // own branch.
    EXPECT_EQ(
        runtime->ActiveScene().FindByPath("Hud/Price")->GetComponent<UiWorldAnchor>()->Target(),
        runtime->ActiveScene().FindByPath("Stall"));
    EXPECT_FLOAT_EQ(
        runtime->ActiveScene().FindByPath("Hud/Stick")->GetComponent<FloatingJoystick>()->Radius(),
        120.0f);

    Ui::BuildFrame();
    // Anchor and pivot are both the top-right corner. The right edge is 540 - 20 * 0.5 = 530, the
    // width 300 * 0.5 = 150, so x is 380; the top is 20 * 0.5 = 10 and the height 60.
    ExpectRect(buy->GetComponent<UiRect>()->LastScreenRect(), Vector4(380, 10, 150, 60));
}

// A misspelt sprite name must fail the whole load, not fall back to some default sprite.
TEST_F(UiLayoutTest, UnknownSpriteNameIsAContentError) {
    UseContent({"Hud"});
    WriteContent("scenes/Hud.json", R"({"objects": [
        {"name": "Hud", "components": [{"type": "Canvas"}], "children": [
            {"name": "Icon", "components": [{"type": "UiImage", "sprite": "Coyn"}]}]}]})");
    // Declared before the load so that the errors it logs are captured.
    LogCapture log;
    EXPECT_FALSE(runtime->LoadSceneNow(0));
    // At least one error has to quote the bad name, so that whoever edits the content can find it.
    // Further errors about the same failure are allowed.
    EXPECT_GE(log.CountContaining(LogLevel::Error, "Coyn"), 1);
}

}  // namespace
