// The rate-us dialog as shipped, over the first restaurant: low ratings thank the player for a
// moment, five stars open the store page once; and what a short star list does.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/ads/AdConfig.h"
#include "engine/core/Log.h"
#include "engine/platform/SettingsStore.h"
#include "engine/platform/UrlOpener.h"
#include "engine/ui/UiButton.h"
#include "engine/ui/UiText.h"
#include "game/ads/ADs_Handler.h"
#include "game/ads/RateUs.h"
#include "tests/support/EngineFixture.h"

using engine::LogLevel;

namespace {

constexpr const char* StoreAddress = "market://details?id=com.example.stackserve";

// Loads the shipped first restaurant and replaces the process-wide pieces the dialog reaches: the
// advert configuration, the URL opener and the ADs_Handler instance. TearDown has to put them all
// back, or later tests would inherit them.
class RateUsTest : public testing_support::EngineFixture {
protected:
    void SetUp() override {
        EngineFixture::SetUp();
        ASSERT_NO_FATAL_FAILURE(LoadShippedScene("Restaurant01"));
        engine::ads::AdConfig config = engine::ads::GetAdConfig();
        // Copied before the address is changed, so TearDown restores the configuration as it was
        // found.
        previousConfig = config;
        config.storePageAddress = StoreAddress;
        engine::ads::SetAdConfig(config);
        // The replacement records addresses instead of opening them. It captures this fixture, so
        // it must not stay installed after the test ends.
        previousOpener =
            engine::SetUrlOpener([this](const std::string& address) { opened.push_back(address); });
        engine::SceneObject& ads = engine::SceneObject::Create("Ads");
        ads.SetActive(false);  // no network in these tests: only the flag is read
        game::ADs_Handler::instance = &ads.AddComponent<game::ADs_Handler>();
        dialog = Object("Canvas/RateUsDialog").GetComponent<game::RateUs>();
        ASSERT_NE(dialog, nullptr) << "the restaurant ships the dialog";
        StepFrames(1);
    }
    void TearDown() override {
        engine::SetUrlOpener(previousOpener);
        engine::ads::SetAdConfig(previousConfig);
        // The handler belongs to a scene object of this test, so the global pointer is cleared
        // before the base fixture tears down.
        game::ADs_Handler::instance = nullptr;
        EngineFixture::TearDown();
    }
    // Clicks the button component directly. Layout and anything lying on top play no part here,
    // unlike a tap sent through pointer input.
    void Tap(const std::string& path) {
        engine::SceneObject& button = Object("Canvas/RateUsDialog/" + path);
        EXPECT_TRUE(button.GetComponent<engine::UiButton>()->Click()) << path;
    }
    bool Shown(const std::string& path) {
        return Object("Canvas/RateUsDialog/" + path).ActiveInHierarchy();
    }
    bool PopupShown() { return Shown("Popup"); }
    bool FeedbackShown() { return Shown("Feedback"); }
    // The filled stars, as "11100".
    std::string Stars() {
        std::string filled;
        for (int star = 1; star <= 5; ++star) {
            // Reads each star's own flag, not its visibility in the hierarchy. The tests also call
            // this after the pop-up has closed, when each star would count as hidden and "00000"
            // would prove nothing.
            filled += Object("Canvas/RateUsDialog/Popup/Window/Stars/Star" + std::to_string(star) +
                             "/Fill")
                              .ActiveSelf()
                          ? '1'
                          : '0';
        }
        return filled;
    }

    game::RateUs* dialog = nullptr;
    std::vector<std::string> opened;
    engine::UrlOpenerFunction previousOpener;
    engine::ads::AdConfig previousConfig;
};

// Submitting with no star at all counts as a low rating too. In the {5, 3} case the second tap
// lowers the rating, so stars 4 and 5 must empty again and leave "11100". The cases share one
// dialog, so each also relies on the one before having cleared it.
TEST_F(RateUsTest, LowRatingsCloseTheDialogAndThankThePlayerForPointEightSeconds) {
    struct Case {
        std::vector<int> stars;  // tapped in order before SUBMIT
        std::string filled;      // what shows just before SUBMIT
    };
    for (const Case& c :
         {Case{{}, "00000"}, Case{{5, 3}, "11100"}, Case{{1}, "10000"}, Case{{4}, "11110"}}) {
        SCOPED_TRACE(c.filled);
        Tap("RateButton");
        EXPECT_TRUE(PopupShown());
        for (int star : c.stars) {
            Tap("Popup/Window/Stars/Star" + std::to_string(star));
        }
        EXPECT_EQ(Stars(), c.filled);
        engine::LogCapture log;
        Tap("Popup/Window/SubmitButton");
        EXPECT_EQ(log.Count(LogLevel::Info, "Move rate page"), 1);
        EXPECT_FALSE(PopupShown());
        EXPECT_EQ(Stars(), "00000");
        EXPECT_EQ(dialog->ratedStar, 0);
        EXPECT_TRUE(FeedbackShown());
        EXPECT_EQ(
            Object("Canvas/RateUsDialog/Feedback/Message").GetComponent<engine::UiText>()->Text(),
            "Thank you for your feedback!");
        // The message lasts 0.8 s, which is 48 frames: 45 frames fall short of that and 45 + 4 =
        // 49 go past it.
        StepFrames(45);  // 0.75 s
        EXPECT_TRUE(FeedbackShown());
        StepFrames(4);
        EXPECT_FALSE(FeedbackShown());
    }
    // Checked after all four cases: no low rating opened the store, stored the "rate" setting or
    // raised the flag that holds back adverts.
    EXPECT_TRUE(opened.empty());
    EXPECT_FALSE(engine::SettingsStore::Shared().HasKey("rate"));
    EXPECT_FALSE(game::ADs_Handler::instance->interstitialad);
}

// Five stars take the other branch of Submit: the store opens and no thanks are shown, so neither
// the feedback panel nor the "Move rate page" line may appear.
TEST_F(RateUsTest, FiveStarsOpenTheStorePageOnceAndCloseTheDialogCleared) {
    Tap("RateButton");
    Tap("Popup/Window/Stars/Star5");
    EXPECT_EQ(Stars(), "11111");
    engine::LogCapture log;
    Tap("Popup/Window/SubmitButton");
    EXPECT_EQ(opened, std::vector<std::string>{StoreAddress});
    // The setting is stored as the text "false", not as a number or a flag, so code that reads it
    // has to compare strings.
    EXPECT_EQ(engine::SettingsStore::Shared().GetString("rate", ""), "false");
    EXPECT_TRUE(game::ADs_Handler::instance->interstitialad)
        << "coming back from the store shows no app-open advert";
    EXPECT_EQ(log.Count(LogLevel::Info, "Move rate page"), 0);
    EXPECT_FALSE(PopupShown());
    EXPECT_FALSE(FeedbackShown());
    EXPECT_EQ(dialog->ratedStar, 0);

    Tap("RateButton");
    EXPECT_TRUE(PopupShown());
    EXPECT_EQ(Stars(), "00000");
    // A full second more shows that reopening the dialog does not bring a late second visit to the
    // store.
    StepFrames(60);
    EXPECT_EQ(opened.size(), 1u);
}

// The two submits are 30 frames apart. At the first check 70 frames have passed since the first,
// well beyond its 48, but only 40 since the second, so the earlier timer must not hide the
// message. Ten more make 50, and it is gone.
TEST_F(RateUsTest, ASecondLowRatingKeepsTheMessageItsFullTimeAndClosingHidesNothingLeft) {
    dialog->Submit();
    StepFrames(30);
    dialog->Submit();  // again, 0.5 s later
    StepFrames(40);
    EXPECT_TRUE(FeedbackShown()) << "0.67 s after the second";
    StepFrames(10);
    EXPECT_FALSE(FeedbackShown());

    dialog->RatePanel();
    // A rating is chosen but not submitted, so the cleared stars and the zero below come from
    // closing alone.
    dialog->RateGame(2);
    Tap("Popup/Window/CloseButton");
    EXPECT_FALSE(PopupShown());
    EXPECT_EQ(Stars(), "00000");
    EXPECT_EQ(dialog->ratedStar, 0);
}

// No frame runs between hiding and showing the dialog, so the timer cannot have ended the message;
// switching the dialog off and on has to clear it. A timer that merely stopped with the dialog
// would leave the thanks on screen for good.
TEST_F(RateUsTest, TheMessageDoesNotStayWhenTheDialogIsHiddenBeforeItsTimeIsUp) {
    dialog->Submit();
    Object("Canvas/RateUsDialog").SetActive(false);
    Object("Canvas/RateUsDialog").SetActive(true);
    EXPECT_FALSE(FeedbackShown());
}

// Kept apart from RateUsTest because it supplies its own content and needs neither the shipped
// restaurant nor the replaced globals.
class RateUsContentTest : public testing_support::EngineFixture {};

TEST_F(RateUsContentTest, AStarListShorterThanSixIsAContentErrorAndNeverIndexedPastItsEnd) {
    UseContent({"Rate"});
    // The three entries all name an object that exists, so the length of the list is what gets
    // rejected. Comparing the whole error list also rules out any further message.
    WriteContent("scenes/Rate.json", R"({"objects": [{"name": "Rate", "components": [
        {"type": "RateUs", "ratepop": "Rate/Pop", "feedback": "Rate/Thanks",
         "starts": ["Rate/S", "Rate/S", "Rate/S"]}],
        "children": [{"name": "Pop"}, {"name": "Thanks"}, {"name": "S"}]}]})");
    EXPECT_FALSE(runtime->LoadSceneNow(0));
    EXPECT_EQ(content->LastErrors(),
              std::vector<std::string>{contentDir.Path() +
                                       "/scenes/Rate.json: Rate: RateUs.starts: lists 3 entries; "
                                       "it needs 6: entry 0 unused (may repeat any star), then "
                                       "the filled stars 1 to 5 in order"});

    // Built by code, where no content check runs: every operation stays inside the list.
    engine::SceneObject& root = engine::SceneObject::Create("Rate");
    engine::SceneObject& star = engine::SceneObject::Create("S", &root);
    game::RateUs& rate = root.AddComponent<game::RateUs>();
    // Entry 0 is unused, so this list holds star 1 and nothing for stars 2 to 5. A rating of 5 has
    // to fill the one star there is and stop.
    rate.starts = {engine::ObjectRef(star), engine::ObjectRef(star)};
    rate.RatePanel();
    rate.RateGame(5);
    EXPECT_TRUE(star.ActiveSelf());
    engine::LogCapture log;
    // A rating above the range is lowered to 5 with a warning, and ratedStar keeps the lowered
    // value, not the 9.
    rate.RateGame(9);
    EXPECT_EQ(log.CountContaining(LogLevel::Warning, "gave 9 stars; counting it as 5"), 1);
    EXPECT_EQ(rate.ratedStar, 5);
    rate.Rateclose();
    EXPECT_FALSE(star.ActiveSelf());
    rate.Submit();
    // Runs past the 0.8 s of the message with no feedback object set, so the end of the timer is
    // exercised as well. Nothing is checked afterwards: reaching the end is the result.
    StepFrames(60);
}

}  // namespace
