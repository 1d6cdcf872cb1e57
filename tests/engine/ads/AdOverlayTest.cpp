// The advert card on screen: its texts and countdown, the close button that appears only once
// the card may be closed, the reward of a rewarded card, and every touch taken while it is up.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/ads/AdOverlay.h"
#include "engine/core/Scene.h"
#include "engine/core/Time.h"
#include "engine/ui/UiText.h"
#include "tests/engine/ui/UiTestFixture.h"

namespace ads_testing {

using namespace engine;
using namespace engine::ads;

// Shows advert cards through the shared AdOverlay, lets frames pass and taps the card's own
// objects, then compares texts, visibility and callbacks. The overlay's clock moves here only
// because the fixture registers a frame handler that passes it the unscaled frame time. That
// handler belongs to one runtime, so a test that swaps the runtime has to register it again before
// showing a card. Screen points are read from the last layout, so a frame must have passed since
// the card came up.
constexpr float Frame = 1.0f / 60.0f;

class AdOverlayTest : public ui_testing::UiTest {
protected:
    void SetUp() override {
        UiTest::SetUp();
        TickAtTheAdStep();
    }
    // Hides the base version of the same name. The new runtime starts without the tick handler,
    // and without it a card's countdown would stand still.
    void UseFreshRuntime() {
        UiTest::UseFreshRuntime();
        TickAtTheAdStep();
    }
    // As the network does: the card advances on unscaled frame time at the ad-event step.
    void TickAtTheAdStep() {
        runtime->AddPhaseHandler(FramePhase::AdEvents,
                                 [] { AdOverlay::Get().Tick(Time::UnscaledDeltaTime()); });
    }
    // Adding 0.5 before the cast rounds to the nearest frame. 0.1 s is 6 frames, but a quotient of
    // 5.9999 would be cut down to 5 and leave the card just short of its time.
    void StepSeconds(float seconds) { StepFrames(static_cast<int>(seconds / Frame + 0.5f)); }

    // The card's objects live in the persistent scene.
    SceneObject* Find(const std::string& path) {
        return runtime->PersistentScene().FindByPath(path);
    }
    // Being active is not enough: the object must also have been through a layout, so a card that
    // was switched on but not yet placed does not count as shown.
    bool IsShown(const std::string& path) {
        SceneObject* object = Find(path);
        return object != nullptr && object->ActiveInHierarchy() &&
               object->GetComponent<UiRect>()->WasLaidOut();
    }
    // The placeholder keeps a missing object apart from a label that is there but empty, which is
    // what the countdown of a closable interstitial looks like.
    std::string TextOf(const std::string& path) {
        SceneObject* object = Find(path);
        return object != nullptr ? object->GetComponent<UiText>()->Text() : "<missing>";
    }
    // Dereferences without checking, so the path must name an existing object with a rectangle.
    Vector2 CentreOf(const std::string& path) {
        return Find(path)->GetComponent<UiRect>()->LastScreenRect().Center();
    }
};

TEST_F(AdOverlayTest, CloseButtonAppearsOnlyOnceTheCardMayBeClosedAndATapOnItCloses) {
    struct Case {
        AdKind kind;
        float closableAfter;
        float watchSeconds;
        const char* kindText;
        const char* countdownAtStart;
        const char* countdownWhenClosable;
    };
    // The rewarded row may be closed from the start. It skips the waiting block, so no more than
    // the one frame passes and its countdown reads the same in both columns.
    const Case cases[] = {
        {AdKind::Interstitial, 5.0f, 0.0f, "Interstitial", "Close in 5", ""},
        {AdKind::AppOpen, 3.0f, 0.0f, "App open", "Close in 3", ""},
        {AdKind::Rewarded, 0.0f, 12.0f, "Rewarded", "Reward in 12", "Reward in 12"},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.kindText);
        UseFreshRuntime();
        int closed = 0;
        AdCard card;
        card.kind = test.kind;
        card.network = "Primary network";
        card.closableAfter = test.closableAfter;
        card.watchSeconds = test.watchSeconds;
        card.onClosed = [&closed] { ++closed; };
        ASSERT_TRUE(AdOverlay::Get().Show(card));
        EXPECT_FALSE(AdOverlay::Get().Show(AdCard{})) << "one card at a time";
        // The countdown rounds up: after one frame 4.98 s of 5 are left and the text still says 5.
        // For the same reason it says 1, not 0, with a tenth of a second to go.
        StepFrames(1);

        EXPECT_TRUE(IsShown("AdOverlay/Card"));
        EXPECT_EQ(TextOf("AdOverlay/Card/Title"), "Advert");
        EXPECT_EQ(TextOf("AdOverlay/Card/Kind"), test.kindText);
        EXPECT_EQ(TextOf("AdOverlay/Card/Network"), "Primary network");
        EXPECT_EQ(TextOf("AdOverlay/Card/Countdown"), test.countdownAtStart);
        if (test.closableAfter > 0.0f) {
            EXPECT_FALSE(IsShown("AdOverlay/Card/Close"));
            // Where the button will be: the tap lands on the card and closes nothing.
            AdOverlay::Get().View()->FindChild("Card")->FindChild("Close")->SetActive(true);
            // Switched on for a moment only to learn where the button will be. It is off again
            // before the tap, so the tap meets the card as a player would.
            const Vector2 closeAt = CentreOf("AdOverlay/Card/Close");
            AdOverlay::Get().View()->FindChild("Card")->FindChild("Close")->SetActive(false);
            Tap(closeAt);
            EXPECT_FALSE(AdOverlay::Get().Close());
            // Stops 0.1 s short and then steps the rest, which pins the button's appearance to the
            // closable time. For the interstitial that is 294 frames and then 6.
            StepSeconds(test.closableAfter - 0.1f);
            EXPECT_FALSE(IsShown("AdOverlay/Card/Close"));
            EXPECT_EQ(TextOf("AdOverlay/Card/Countdown"), "Close in 1");
            EXPECT_TRUE(AdOverlay::Get().IsShowing());
            StepSeconds(0.1f);
        }
        ASSERT_TRUE(IsShown("AdOverlay/Card/Close"));
        EXPECT_EQ(TextOf("AdOverlay/Card/Close/Label"), "X");
        EXPECT_EQ(TextOf("AdOverlay/Card/Countdown"), test.countdownWhenClosable);
        EXPECT_EQ(closed, 0);

        Tap(CentreOf("AdOverlay/Card/Close"));
        EXPECT_EQ(closed, 1);
        EXPECT_FALSE(AdOverlay::Get().IsShowing());
        EXPECT_FALSE(IsShown("AdOverlay/Card"));
        EXPECT_FALSE(AdOverlay::Get().Close()) << "nothing left to close";
        // The refused second close must not call onClosed again.
        EXPECT_EQ(closed, 1);
    }
}

TEST_F(AdOverlayTest, RewardedCardRewardsOnceWhenWatchedToItsEndAndNeverWhenClosedEarly) {
    struct Case {
        float closeAt;  // seconds after it opened
        int rewards;
        const char* countdownBeforeClose;
    };
    // With 15 s to watch, closing at 5.5 s leaves 9.5, shown as 10, and earns nothing. At 20 s the
    // end has passed and the reward is due once.
    const Case cases[] = {{5.5f, 0, "Reward in 10"}, {20.0f, 1, "Reward earned"}};
    for (const Case& test : cases) {
        SCOPED_TRACE(test.closeAt);
        UseFreshRuntime();
        std::vector<std::string> heard;
        AdCard card;
        card.kind = AdKind::Rewarded;
        card.closableAfter = 0.0f;
        card.watchSeconds = 15.0f;
        // Both callbacks write to one list, so the comparison checks their order as well as their
        // number.
        card.onWatchedToEnd = [&heard] { heard.emplace_back("reward"); };
        card.onClosed = [&heard] { heard.emplace_back("closed"); };
        ASSERT_TRUE(AdOverlay::Get().Show(card));
        StepSeconds(test.closeAt);
        EXPECT_EQ(TextOf("AdOverlay/Card/Countdown"), test.countdownBeforeClose);
        Tap(CentreOf("AdOverlay/Card/Close"));
        // In the early case this runs on to 25.5 s after opening, well past the 15 s mark, so a
        // reward that came in spite of the close would show up in the list.
        StepSeconds(20.0f);  // nothing more comes of it

        // Builds zero or one "reward" entries, followed by the single "closed".
        std::vector<std::string> expected(test.rewards, "reward");
        expected.emplace_back("closed");
        EXPECT_EQ(heard, expected);
    }
}

TEST_F(AdOverlayTest, CardTakesEveryTouchBehindItAndLetsGoOfHeldOnes) {
    // One step below the card in sorting order, and the button fills the whole canvas, so a touch
    // that got past the card anywhere would count as a click.
    SceneObject& game = AddCanvas("Game", AdOverlay::SortOrder - 1);
    int clicks = 0;
    AddButton(game, "Button", Vector2(0.0f), Vector2(1080.0f, 1920.0f), clicks);
    const Vector2 centre(270.0f, 480.0f);
    Down(centre);  // the player's thumb is on the button as the advert opens

    AdCard card;
    card.closableAfter = 1.0f;
    ASSERT_TRUE(AdOverlay::Get().Show(card));
    for (const Vector2 at : {centre, Vector2(5.0f, 5.0f), Vector2(535.0f, 955.0f)}) {
        // Uses pointer 3 because the thumb's press from before the card has not been released yet.
        Tap(at, 3);
        SceneObject* target = Ui::FindTargetAt(at);
        ASSERT_NE(target, nullptr);
        EXPECT_EQ(target->Path(), "AdOverlay/Card");
    }
    EXPECT_EQ(clicks, 0);

    StepSeconds(1.1f);
    Tap(CentreOf("AdOverlay/Card/Close"), 2);
    ASSERT_FALSE(AdOverlay::Get().IsShowing());
    // Releases the thumb over the button where it went down. Without the card in between, this
    // press and release would have been a click.
    Up(centre);
    EXPECT_EQ(clicks, 0) << "a press held since before the card clicks nothing after it";
    Tap(centre);
    EXPECT_EQ(clicks, 1) << "the game takes touches again once the card is closed";
}

}  // namespace ads_testing
