// App-open adverts: shown on a genuine return to the game, never on resumes the game caused,
// never twice, never stale.
#include <gtest/gtest.h>

#include "tests/game/ads/AdsFixture.h"

using namespace game;
using engine::LogCapture;
using engine::LogLevel;

namespace {

// Checks when a return to the game may show an app-open advert, by sending pause and resume events
// around scripted loads, shows and closes. One load is requested at the start, and a close, a
// failed show or an expired advert requests the next. A resume shows the loaded advert unless the
// game's own advert or an app-open advert caused the pause. Age is measured on a clock that the
// tests move by hand.
class AppOpenAdManagerTest : public testing_support::AdsFixture {
protected:
    void SetUp() override {
        AdsFixture::SetUp();
        StartInRestaurant();
        // The manager exists only once the scene has started, and no load has been answered yet,
        // so the age of the adverts is counted from this clock.
        Manager().wallClock = [this] { return now; };
        ASSERT_EQ(sdk->appOpenLoads, 1) << "one load at start";
    }
    AppOpenAdManager& Manager() { return *FindObjectOfTypeAppOpen(); }
    static AppOpenAdManager* FindObjectOfTypeAppOpen() {
        return engine::FindObjectOfType<AppOpenAdManager>();
    }
    // Answers the waiting load; the frame after it lets the manager take the advert in before a
    // resume looks for it.
    testing_support::ScriptedAppOpenAd* Loaded() {
        testing_support::ScriptedAppOpenAd* ad = sdk->FillAppOpen();
        StepFrames(1);
        return ad;
    }
    // The player leaves the game and comes back.
    void Resume() {
        runtime->SendApplicationPause(true);
        runtime->SendApplicationPause(false);
    }

    // An app-open advert covers the game (a pause) and ends (a resume and its close event, in
    // either order) while a fresh one loads quickly.
    void EndAnAppOpenAdvert(bool closedBeforeResume) {
        // Either order could wrongly show the fresh advert. If the close comes first, the
        // replacement is already loaded when the resume arrives, and the showing flag alone no
        // longer explains the return. If the resume comes first, the advert is still marked as
        // showing and must not be shown again.
        testing_support::ScriptedAppOpenAd* ad = Loaded();
        Resume();
        ASSERT_EQ(ad->state.shows, 1);
        runtime->SendApplicationPause(true);
        sdk->Open(*ad);
        StepFrames(1);
        testing_support::ScriptedAppOpenAd* fresh = nullptr;
        if (closedBeforeResume) {
            sdk->Close(*ad);
            StepFrames(1);
            fresh = Loaded();
            runtime->SendApplicationPause(false);
        } else {
            runtime->SendApplicationPause(false);
            sdk->Close(*ad);
            StepFrames(1);
            fresh = Loaded();
        }
        EXPECT_EQ(fresh->state.shows, 0);
        EXPECT_EQ(ad->state.shows, 1) << "a shown advert is not shown again";
        EXPECT_FALSE(Manager().isShowingAd);
        Resume();
        EXPECT_EQ(fresh->state.shows, 1) << "the next genuine return shows the fresh one";
    }

    double now = 1000.0;  // wall-clock seconds
};

TEST_F(AppOpenAdManagerTest, TheFirstResumeShowsTheLoadedAdvert) {
    LogCapture log;
    testing_support::ScriptedAppOpenAd* ad = Loaded();
    EXPECT_EQ(log.Count(LogLevel::Info, "App open ad loaded"), 1);
    Resume();
    EXPECT_EQ(ad->state.shows, 1);
    EXPECT_TRUE(Manager().isShowingAd);
}

TEST_F(AppOpenAdManagerTest, AResumeAfterTheGamesOwnAdvertShowsNothingAndClearsTheFlag) {
    testing_support::ScriptedAppOpenAd* ad = Loaded();
    HomeScreen::Instance->ShowRewardedAd();  // not ready: the request alone sets the flag
    // One resume uses up the request, so the second one below counts as a genuine return.
    Resume();
    EXPECT_EQ(ad->state.shows, 0);
    EXPECT_FALSE(ShowRequested());
    Resume();
    EXPECT_EQ(ad->state.shows, 1) << "the next genuine return shows it";
}

TEST_F(AppOpenAdManagerTest, TheResumeThatEndsAnAppOpenAdvertShowsNothing) {
    EndAnAppOpenAdvert(true);
}

TEST_F(AppOpenAdManagerTest, AResumeBeforeTheAppOpenAdvertsCloseShowsNothing) {
    EndAnAppOpenAdvert(false);
}

TEST_F(AppOpenAdManagerTest, AResumeBeforeTheReplacementLoadsShowsNothing) {
    testing_support::ScriptedAppOpenAd* ad = Loaded();
    Resume();
    sdk->Close(*ad);
    StepFrames(1);
    EXPECT_EQ(sdk->appOpenLoads, 2) << "a close asks for the next one";
    // The replacement has been requested but not answered, so there is nothing to show; the used
    // advert must not stand in for it.
    Resume();
    EXPECT_EQ(ad->state.shows, 1);
    EXPECT_FALSE(Manager().isShowingAd);
}

TEST_F(AppOpenAdManagerTest, AFailedShowClearsTheFlagLogsAndLoadsAFreshOne) {
    testing_support::ScriptedAppOpenAd* ad = Loaded();
    Resume();
    LogCapture log;
    sdk->FailToShow(*ad, {1, "Ad expired."});
    StepFrames(1);
    EXPECT_FALSE(Manager().isShowingAd);
    EXPECT_EQ(log.Count(LogLevel::Error,
                        "App open ad failed to open full screen content with error : Ad expired."),
              1);
    // The load from the start and the one requested after the failure make two; without the
    // second, later returns would have nothing to show.
    EXPECT_EQ(sdk->appOpenLoads, 2);
    testing_support::ScriptedAppOpenAd* fresh = Loaded();
    Resume();
    EXPECT_EQ(fresh->state.shows, 1);
}

TEST_F(AppOpenAdManagerTest, AnAdvertLoadedOverFourHoursAgoIsReplacedNotShown) {
    struct Case {
        double ageSeconds;
        bool shows;
    };
    // The limit is 4 * 3600 = 14400 s and counts as fresh: 14399 and 14400 show, 14401 does not.
    for (const Case& c :
         {Case{4 * 3600.0 - 1.0, true}, Case{4 * 3600.0, true}, Case{4 * 3600.0 + 1.0, false}}) {
        SCOPED_TRACE(c.ageSeconds);
        // Each case ends with a load waiting, which the next one answers. The clock is not set
        // back, as every advert's age starts at its own load.
        const int loads = sdk->appOpenLoads;
        testing_support::ScriptedAppOpenAd* ad = Loaded();
        now += c.ageSeconds;
        Resume();
        EXPECT_EQ(ad->state.shows, c.shows ? 1 : 0);
        EXPECT_EQ(ad->state.destroyed, !c.shows);
        // A shown advert must close before the next is requested, whereas an expired one is
        // destroyed and replaced by the resume itself.
        if (c.shows) {
            sdk->Close(*ad);
            StepFrames(1);
        }
        EXPECT_EQ(sdk->appOpenLoads, loads + 1) << "a fresh one is on its way";
    }
}

TEST_F(AppOpenAdManagerTest, ALoadErrorIsSilentAndShowsNothing) {
    // Capturing starts before the failure, so the empty log covers both the failed load and the
    // resume that finds no advert.
    LogCapture log;
    sdk->FailAppOpen();
    StepFrames(1);
    Resume();
    EXPECT_TRUE(log.Lines().empty());
    EXPECT_FALSE(Manager().isShowingAd);
}

}  // namespace
