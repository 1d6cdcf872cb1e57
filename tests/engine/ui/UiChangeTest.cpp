// The interface lays out and builds its draw list only when something changed: every kind of
// change still reaches the next layout and draw list, and frames nobody draws build none.
#include <gtest/gtest.h>

#include <functional>

#include "engine/core/Runtime.h"
#include "engine/ui/UiText.h"
#include "tests/engine/ui/UiTestFixture.h"

using namespace engine;
using ui_testing::UiTest;

namespace {

// Each test here builds a small interface on a fixture canvas, disturbs it or leaves it alone, and
// then asks for results in the two ways the interface offers: a hit test through Ui::FindTargetAt,
// or the draw list through CurrentUiDrawList and Quads. Both are computed on request, so the tests
// read the counters Ui::LayoutPass and Ui::DrawListBuilds to tell reused work from new work. Order
// matters: a quiet frame or a first read has to settle the cached state before a change is made,
// otherwise leftover work from setup would hide a change that was not noticed.
class UiChangeTest : public UiTest {};

// Exact comparison with no tolerance, since both lists come from the same layout arithmetic and
// should match bit for bit. Of each command only the texture and the index count are compared.
bool SameDrawList(const UiDrawList& a, const UiDrawList& b) {
    // The sizes are compared first because the loops below index b with a's bounds.
    if (a.vertices.size() != b.vertices.size() || a.indices != b.indices ||
        a.commands.size() != b.commands.size()) {
        return false;
    }
    for (size_t index = 0; index < a.vertices.size(); ++index) {
        const UiVertex& x = a.vertices[index];
        const UiVertex& y = b.vertices[index];
        if (x.position != y.position || x.uv != y.uv || x.color != y.color) {
            return false;
        }
    }
    for (size_t index = 0; index < a.commands.size(); ++index) {
        if (a.commands[index].textureId != b.commands[index].textureId ||
            a.commands[index].indexCount != b.commands[index].indexCount) {
            return false;
        }
    }
    return true;
}

// Each case is checked twice. Comparing before with after shows that the change was noticed at
// all; comparing after with a forced rebuild shows that it was noticed in full, with no stale rect
// or quad left over.
TEST_F(UiChangeTest, ChangeAfterAQuietFrameReachesTheLayoutAndTheDrawList) {
    // A panel with a label and a badge, a hidden hint, and a plain group holding a coin.
    struct Scene {
        SceneObject* canvas;
        SceneObject* panel;
        UiText* label;
        SceneObject* badge;
        SceneObject* hint;
        SceneObject* group;
        SceneObject* coin;
    };
    struct Case {
        const char* name;
        // Takes the scene as an argument instead of capturing it, because the table is written
        // before any scene exists and each case builds its own.
        std::function<void(Scene&)> change;
    };
    const Case cases[] = {
        {"text changed", [](Scene& s) { s.label->SetText("Sold out"); }},
        {"object shown", [](Scene& s) { s.hint->SetActive(true); }},
        {"object hidden", [](Scene& s) { s.badge->SetActive(false); }},
        {"plain group hidden", [](Scene& s) { s.group->SetActive(false); }},
        {"image disabled", [](Scene& s) { s.badge->GetComponent<UiImage>()->SetEnabled(false); }},
        {"rect moved",
         [](Scene& s) { s.panel->GetComponent<UiRect>()->SetAnchoredPosition(Vector2(300)); }},
        {"image recoloured",
         [](Scene& s) { s.badge->GetComponent<UiImage>()->SetColor(Color(1, 0, 0, 1)); }},
        {"screen resized", [](Scene&) { Ui::SetScreenSize(1080, 1920); }},
        {"element scaled by its transform",
         [](Scene& s) { s.panel->GetTransform().SetLocalScale(Vector3(1.2f, 1.2f, 1.0f)); }},
        {"element moved to another parent", [](Scene& s) { s.coin->SetParent(s.panel); }},
        {"element added",
         [](Scene& s) {
             AddBox(*s.group, "Note", Vector2(0), Vector2(30)).AddComponent<UiImage>();
         }},
        {"element destroyed", [](Scene& s) { Destroy(*s.badge); }},
        {"canvas turned off",
         [](Scene& s) { s.canvas->GetComponent<Canvas>()->SetEnabled(false); }},
    };
    for (const Case& testCase : cases) {
        SCOPED_TRACE(testCase.name);
        // A new runtime for each case keeps one change from leaking into the next. The pointers in
        // Scene belong to that runtime, so the struct is rebuilt along with it.
        UseFreshRuntime();
        Scene scene{};
        scene.canvas = &AddCanvas("Canvas");
        scene.panel = &AddBox(*scene.canvas, "Panel", Vector2(100), Vector2(400, 200));
        scene.panel->AddComponent<UiImage>();
        scene.label =
            &AddBox(*scene.panel, "Label", Vector2(0), Vector2(400, 100)).AddComponent<UiText>();
        scene.label->SetText("Fries");
        scene.badge = &AddBox(*scene.panel, "Badge", Vector2(350, 0), Vector2(50));
        scene.badge->AddComponent<UiImage>().SetSprite(UiSprite::Coin);
        scene.hint = &AddBox(*scene.canvas, "Hint", Vector2(0, 600), Vector2(200));
        scene.hint->AddComponent<UiImage>();
        // Hidden only after it has its image, so that showing it again in the "object shown" case
        // adds something to draw.
        scene.hint->SetActive(false);
        // Created without a UiRect, unlike the boxes. Hiding it or adding below it must still be
        // noticed, though the group itself has no place in the layout.
        scene.group = &SceneObject::Create("Group", scene.canvas);
        scene.coin = &AddBox(*scene.group, "Coin", Vector2(600), Vector2(80));
        scene.coin->AddComponent<UiImage>().SetSprite(UiSprite::Circle);

        StepFrames(1);
        (void)CurrentUiDrawList();
        // Without this second frame, changes still pending from setup could trigger the rebuild
        // and the case would pass even if its own change went unnoticed.
        StepFrames(1);  // quiet: nothing changed
        // Held by value, so the later rebuilds cannot alter it.
        const UiDrawList before = CurrentUiDrawList();
        testCase.change(scene);
        StepFrames(1);
        const UiDrawList after = CurrentUiDrawList();
        EXPECT_FALSE(SameDrawList(before, after)) << "the change was not drawn";
        // Nothing in the scene differs at this point, so a mismatch below means that the list in
        // after was built from partly outdated state.
        Ui::MarkChanged();  // what a layout from scratch draws
        EXPECT_TRUE(SameDrawList(after, CurrentUiDrawList()));
    }
}

// Covers a run in which nobody draws: layout happens only when a hit test needs it, and the count
// of draw list builds stays at zero to the end, even across a move and a tap.
TEST_F(UiChangeTest, HeadlessFramesBuildNoDrawListWhileHitTestsFollowAMovedButton) {
    SceneObject& canvas = AddCanvas("Canvas");
    int clicks = 0;
    UiButton& button = AddButton(canvas, "Buy", Vector2(100), Vector2(200), clicks);
    UiText& price = AddBox(canvas, "Price", Vector2(0), Vector2(300, 60)).AddComponent<UiText>();
    // At scale 0.5 the button covers 50 to 150 window pixels on both axes. After the move to (700,
    // 1300) it covers 350 to 450 across and 650 to 750 down, so each point is the centre of one
    // placement.
    const Vector2 before{100.0f, 100.0f};  // window pixels, inside the button where it starts
    const Vector2 after{400.0f, 700.0f};   // where it moves to

    for (int frame = 0; frame < 10; ++frame) {
        price.SetText("$ 120");  // the same text each frame is no change
        StepFrames(1);
    }
    EXPECT_EQ(Ui::LayoutPass(), 0u) << "nothing asked for the interface";
    EXPECT_EQ(Ui::FindTargetAt(before), &button.Owner());
    // Read after the first hit test, which had to lay out, so the five quiet frames are measured
    // from a settled layout.
    const uint64_t layouts = Ui::LayoutPass();
    StepFrames(5);
    EXPECT_EQ(Ui::FindTargetAt(before), &button.Owner());
    EXPECT_EQ(Ui::LayoutPass(), layouts) << "quiet frames need no new layout";

    button.Owner().GetComponent<UiRect>()->SetAnchoredPosition(Vector2(700, 1300));
    StepFrames(1);
    EXPECT_EQ(Ui::FindTargetAt(before), nullptr);
    EXPECT_EQ(Ui::FindTargetAt(after), &button.Owner());
    Tap(after);
    EXPECT_EQ(clicks, 1);
    EXPECT_EQ(Ui::DrawListBuilds(), 0u);
}

TEST_F(UiChangeTest, DrawListIsBuiltOncePerChange) {
    SceneObject& canvas = AddCanvas("Canvas");
    UiImage& image = AddBox(canvas, "Panel", Vector2(0), Vector2(100)).AddComponent<UiImage>();
    StepFrames(1);
    (void)CurrentUiDrawList();
    // Taken as a baseline after the first read, so the checks below count builds relative to it
    // and not from zero.
    const uint64_t built = Ui::DrawListBuilds();
    StepFrames(3);
    (void)CurrentUiDrawList();
    (void)CurrentUiDrawList();
    EXPECT_EQ(Ui::DrawListBuilds(), built);

    image.SetFillAmount(0.5f);
    EXPECT_EQ(Ui::DrawListBuilds(), built) << "built when asked for, not on the change";
    (void)CurrentUiDrawList();
    EXPECT_EQ(Ui::DrawListBuilds(), built + 1);
}

// No frame is stepped between destroying a component and asking again, so the answers must change
// at once. The button goes first while its image still draws, which separates losing the hit
// target from losing the quad.
TEST_F(UiChangeTest, ComponentsDestroyedOnTheirOwnLeaveInTheSameFrame) {
    SceneObject& canvas = AddCanvas("Canvas");
    int clicks = 0;
    UiButton& button = AddButton(canvas, "Buy", Vector2(100), Vector2(200), clicks);
    const Vector2 inside{100.0f, 100.0f};
    ASSERT_EQ(Ui::FindTargetAt(inside), &button.Owner());
    ASSERT_FALSE(Quads(Ui::SpriteTextureId).empty());

    // Fetched before the button is destroyed, because the way to the owner goes through the
    // button.
    UiImage& face = *button.Owner().GetComponent<UiImage>();
    Destroy(button);
    EXPECT_EQ(Ui::FindTargetAt(inside), nullptr);
    Destroy(face);
    EXPECT_TRUE(Quads(Ui::SpriteTextureId).empty());
}

}  // namespace
