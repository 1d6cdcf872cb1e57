// The simulated ad network: what each setting makes of a load and a show, when and in which
// order events arrive, the banner strip, and replaying a run from its seed.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/ads/AdOverlay.h"
#include "engine/ads/BannerStrip.h"
#include "engine/ads/SimulatedAdNetwork.h"
#include "engine/core/Random.h"
#include "engine/platform/Network.h"
#include "tests/support/EngineFixture.h"

namespace {

using namespace engine::ads;

// Steps a simulated ad network frame by frame and writes what it reports into a text log, which
// most tests compare with one expected line. The network is a service of the runtime: loads and
// shows go in as calls, and their results come back through callbacks and subscriptions in the ad
// step of a frame. The card and the strip belong to shared objects that outlive a test, so the
// fixture clears them. Tests that go through several cases call TearDown and SetUp themselves,
// which gives each case a new runtime and an empty log.
constexpr float Frame = 1.0f / 60.0f;
const std::string Unit = "0123456789abcdef";

class SimulatedAdNetworkTest : public testing_support::EngineFixture {
protected:
    // The base comes first because the listener object needs a running runtime. The log is cleared
    // here, not just left to construction, because a test with several cases runs this repeatedly
    // on the same fixture object.
    void SetUp() override {
        EngineFixture::SetUp();
        AdOverlay::Get().Reset();
        BannerStrip::Get().Hide();
        listener = &engine::SceneObject::Create("Listener");
        log.clear();
    }
    void TearDown() override {
        // The card is dropped while the runtime it was shown in still exists.
        AdOverlay::Get().Reset();
        EngineFixture::TearDown();
    }

    // Settings with a fixed latency and no chance in them unless a test adds some.
    static AdNetworkSettings Certain() {
        // With equal ends the latency is exactly 0.5 s, or 30 frames. Fill 1 and display failure 0
        // leave neither the load nor the show to chance, so the default seed does not matter.
        AdNetworkSettings settings;
        settings.fill = 1.0f;
        settings.displayFail = 0.0f;
        settings.latencyMin = 0.5f;
        settings.latencyMax = 0.5f;
        return settings;
    }
    // Configures the current runtime's network. After a TearDown and SetUp this has to be called
    // again, because the earlier reference belongs to a runtime that is gone.
    SimulatedAdNetwork& Network(const AdNetworkSettings& settings, uint64_t seed = 1) {
        SimulatedAdNetwork& network = runtime->GetService<SimulatedAdNetwork>();
        network.Configure(settings, seed);
        return network;
    }
    // Rounds to the nearest frame, so that 0.6 s is 36 frames and not 35 after a small
    // floating-point loss.
    void StepSeconds(float seconds) { StepFrames(static_cast<int>(seconds / Frame + 0.5f), Frame); }

    // Loads a primary interstitial and records its callback and events into `log`.
    std::shared_ptr<InterstitialAd> LoadPrimaryInterstitial(SimulatedAdNetwork& network) {
        // A shared slot the callback can fill at a later frame. The lambda holds its own copy, so
        // the slot stays valid however late the callback comes, and it stays null if the load
        // fails.
        auto held = std::make_shared<std::shared_ptr<InterstitialAd>>();
        network.LoadInterstitialAd(Unit, {}, [this, held](auto ad, auto error) {
            if (error) {
                log.push_back("error " + std::to_string(error->code) + " " + error->message);
                return;
            }
            log.push_back("loaded");
            *held = ad;
            // Subscribed inside the load callback, before a test can call Show, so no event of the
            // show is missed.
            ad->OnAdFullScreenContentOpened.Subscribe(*listener,
                                                      [this] { log.push_back("opened"); });
            ad->OnAdImpressionRecorded.Subscribe(*listener,
                                                 [this] { log.push_back("impression"); });
            ad->OnAdPaid.Subscribe(*listener, [this](AdValue value) {
                // Logs only whether something was paid and in which currency, so the expected text
                // does not depend on the amount.
                log.push_back(value.value > 0 ? "paid " + value.currencyCode : "paid nothing");
            });
            ad->OnAdFullScreenContentClosed.Subscribe(*listener,
                                                      [this] { log.push_back("closed"); });
            ad->OnAdFullScreenContentFailed.Subscribe(*listener, [this](AdError failure) {
                log.push_back("failed " + std::to_string(failure.code));
            });
        });
        // A tenth of a second more than the fixed latency. With a longer latency this would return
        // null although the load was still under way.
        StepSeconds(0.6f);
        return *held;
    }
    // Call this before the load whose events a test expects. For interstitials it logs loading,
    // failures and hiding but not the display itself, so a successful show adds nothing to the
    // log. Rewarded loads and closes get their own wording to keep the two formats apart.
    void RecordMediation(SimulatedAdNetwork& network) {
        auto name = [](MediationErrorInfo error) {
            return std::string(MediationErrorName(error.code));
        };
        for (auto* events : {&network.Interstitial}) {
            events->OnAdLoadedEvent.Subscribe(
                *listener, [this](std::string, MediationAdInfo) { log.push_back("loaded"); });
            // The lambda copies name because it is a local that is gone when the event arrives.
            events->OnAdLoadFailedEvent.Subscribe(
                *listener, [this, name](std::string, MediationErrorInfo error) {
                    log.push_back("load failed " + name(error));
                });
            events->OnAdDisplayFailedEvent.Subscribe(
                *listener, [this, name](std::string, MediationErrorInfo error, MediationAdInfo) {
                    log.push_back("display failed " + name(error));
                });
            events->OnAdHiddenEvent.Subscribe(
                *listener, [this](std::string, MediationAdInfo) { log.push_back("hidden"); });
        }
        network.Rewarded.OnAdLoadedEvent.Subscribe(
            *listener, [this](std::string, MediationAdInfo) { log.push_back("rewarded loaded"); });
        network.Rewarded.OnAdDisplayedEvent.Subscribe(
            *listener, [this](std::string, MediationAdInfo) { log.push_back("displayed"); });
        network.Rewarded.OnAdReceivedRewardEvent.Subscribe(
            *listener, [this](std::string, AdReward, MediationAdInfo) { log.push_back("reward"); });
        network.Rewarded.OnAdHiddenEvent.Subscribe(
            *listener, [this](std::string, MediationAdInfo) { log.push_back("rewarded hidden"); });
    }
    std::string Joined() const {
        std::string text;
        for (const std::string& line : log) {
            text += (text.empty() ? "" : ", ") + line;
        }
        return text;
    }

    // Owner for the subscriptions, created afresh in SetUp. The scene owns the object; this is
    // only a pointer to it.
    engine::SceneObject* listener = nullptr;
    std::vector<std::string> log;
};

TEST_F(SimulatedAdNetworkTest, PrimaryInterstitialOutcomesFollowTheSettings) {
    struct Case {
        const char* name;
        // Plain function pointers are enough, since the lambdas in the table capture nothing.
        void (*adjust)(AdNetworkSettings&);
        // What happens after the load: nothing, a show, two shows, a wait first.
        enum { LoadOnly, Show, ShowTwice, WaitThenShow, ShowOverAnotherCard } action;
        const char* expected;
    };
    // The numbers in the expected text tell the failures apart: 0 for a display that did not come
    // about, also when another card is up, 1 for an advert already used, 2 for an expired one. In
    // the expired row the advert lasts 10 s and the test waits 11.
    const Case cases[] = {
        {"filled", [](AdNetworkSettings&) {}, Case::Show, "loaded, opened, impression, paid USD"},
        {"no fill", [](AdNetworkSettings& s) { s.fill = 0.0f; }, Case::LoadOnly, "error 3 No fill"},
        {"offline", [](AdNetworkSettings& s) { s.offline = true; }, Case::LoadOnly,
         "error 2 Network error"},
        {"display failure", [](AdNetworkSettings& s) { s.displayFail = 1.0f; }, Case::Show,
         "loaded, failed 0"},
        {"expired", [](AdNetworkSettings& s) { s.interstitialExpiry = 10.0; }, Case::WaitThenShow,
         "loaded, failed 2"},
        {"shown twice", [](AdNetworkSettings&) {}, Case::ShowTwice,
         "loaded, opened, impression, paid USD, closed, failed 1"},
        {"another card up", [](AdNetworkSettings&) {}, Case::ShowOverAnotherCard,
         "loaded, failed 0"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The first pass undoes the set-up gtest has just made. After that each row starts on a
        // new runtime, with nothing left over from the row before.
        TearDown();
        SetUp();
        AdNetworkSettings settings = Certain();
        c.adjust(settings);
        SimulatedAdNetwork& network = Network(settings);
        // Null in the no-fill and offline rows, which is why those take the LoadOnly action and
        // the check at the end tests the pointer first.
        std::shared_ptr<InterstitialAd> ad = LoadPrimaryInterstitial(network);
        switch (c.action) {
            case Case::LoadOnly:
                break;
            case Case::Show:
                ad->Show();
                break;
            case Case::WaitThenShow:
                StepSeconds(11.0f);
                EXPECT_FALSE(ad->CanShowAd());
                ad->Show();
                break;
            case Case::ShowTwice:
                ad->Show();
                // An interstitial may be closed after 5 s, so 5.1 s is enough for the close to be
                // accepted.
                StepSeconds(5.1f);
                EXPECT_TRUE(AdOverlay::Get().Close());
                // Lets the closed event out before the second show, so the log has it ahead of the
                // failure.
                StepFrames(1, Frame);
                EXPECT_FALSE(ad->CanShowAd());
                ad->Show();
                break;
            case Case::ShowOverAnotherCard:
                // A blank card takes the overlay, which holds one card at a time, so the advert's
                // own show is turned down.
                ASSERT_TRUE(AdOverlay::Get().Show(AdCard{}));
                ad->Show();
                break;
        }
        // A show reports through the next ad step, so without this frame its events would be
        // missing from the log.
        StepFrames(1, Frame);
        EXPECT_EQ(Joined(), c.expected);
        // The offline setting reaches beyond adverts: it also decides what the engine's general
        // network check answers.
        EXPECT_EQ(engine::IsNetworkReachable(), !settings.offline);
        if (ad) {
            // Refused while another card is up, it waits for a later show.
            EXPECT_EQ(ad->CanShowAd(), c.action == Case::ShowOverAnotherCard);
        }
    }
}

TEST_F(SimulatedAdNetworkTest, MediationOutcomesFollowTheSettings) {
    struct Case {
        const char* name;
        void (*adjust)(AdNetworkSettings&);
        enum { LoadOnly, Show, ShowUnloaded, WaitThenShow, ShowOverAnotherCard } action;
        const char* expected;
    };
    // The same situations as for the primary interface, but reported by name. An expired advert
    // gets no failure of its own here: it simply counts as not ready, like one that was not
    // loaded. The filled row ends at "loaded" because RecordMediation does not log an
    // interstitial's display.
    const Case cases[] = {
        {"filled", [](AdNetworkSettings&) {}, Case::Show, "loaded"},
        {"no fill", [](AdNetworkSettings& s) { s.fill = 0.0f; }, Case::LoadOnly,
         "load failed NoFill"},
        {"offline", [](AdNetworkSettings& s) { s.offline = true; }, Case::LoadOnly,
         "load failed NoNetwork"},
        {"display failure", [](AdNetworkSettings& s) { s.displayFail = 1.0f; }, Case::Show,
         "loaded, display failed AdDisplayFailed"},
        {"not ready", [](AdNetworkSettings&) {}, Case::ShowUnloaded,
         "display failed FullscreenAdNotReady"},
        {"expired", [](AdNetworkSettings& s) { s.interstitialExpiry = 10.0; }, Case::WaitThenShow,
         "loaded, display failed FullscreenAdNotReady"},
        {"another card up", [](AdNetworkSettings&) {}, Case::ShowOverAnotherCard,
         "loaded, display failed FullscreenAdAlreadyShowing"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TearDown();
        SetUp();
        AdNetworkSettings settings = Certain();
        c.adjust(settings);
        SimulatedAdNetwork& network = Network(settings);
        RecordMediation(network);
        // ShowUnloaded goes straight to the show, which must then report a failure instead of
        // staying silent.
        if (c.action != Case::ShowUnloaded) {
            network.LoadInterstitial(Unit);
            StepSeconds(0.6f);
        }
        const bool loaded = network.IsInterstitialReady(Unit);
        switch (c.action) {
            case Case::LoadOnly:
                EXPECT_FALSE(loaded);
                break;
            case Case::Show:
            case Case::ShowUnloaded:
                network.ShowInterstitial(Unit);
                break;
            case Case::WaitThenShow:
                StepSeconds(11.0f);
                EXPECT_FALSE(network.IsInterstitialReady(Unit));
                network.ShowInterstitial(Unit);
                break;
            case Case::ShowOverAnotherCard:
                ASSERT_TRUE(AdOverlay::Get().Show(AdCard{}));
                network.ShowInterstitial(Unit);
                EXPECT_TRUE(network.IsInterstitialReady(Unit)) << "still there for later";
                break;
        }
        StepFrames(1, Frame);
        EXPECT_EQ(Joined(), c.expected);
        // The display failure row takes the Show action too, so this also checks that a failed
        // display uses the advert up. The refusal over another card does not, as checked in its
        // own branch.
        if (c.action == Case::Show || c.action == Case::ShowUnloaded) {
            EXPECT_FALSE(network.IsInterstitialReady(Unit)) << "shown or used up";
        }
    }
}

TEST_F(SimulatedAdNetworkTest, EventsArriveOnlyAtTheAdStepAndInOrder) {
    SimulatedAdNetwork& network = Network(Certain());
    // The two marks enclose the ad step within a frame, camera before and drawing after, so an
    // event raised at any other moment would land outside its pair.
    runtime->AddPhaseHandler(engine::FramePhase::CameraRig, [this] { log.push_back("|"); });
    runtime->AddPhaseHandler(engine::FramePhase::Draw, [this] { log.push_back("|"); });
    std::shared_ptr<InterstitialAd> ad;
    network.LoadInterstitialAd(Unit, {}, [&](auto loaded, auto) {
        log.push_back("loaded");
        // Keeps the advert alive after the callback's own argument is gone.
        ad = loaded;
        ad->OnAdFullScreenContentOpened.Subscribe(*listener, [this] { log.push_back("opened"); });
        ad->OnAdFullScreenContentClosed.Subscribe(*listener, [this] { log.push_back("closed"); });
        ad->Show();  // from inside the callback: its events still wait for the next step
        log.push_back("show returned");
    });
    EXPECT_TRUE(log.empty()) << "nothing inside the load call";
    StepFrames(29, Frame);  // the load takes 0.5 s: it ends in the 30th frame
    // Throws away the marks of the 29 waiting frames, so the comparison covers just the frame of
    // the load and the one after it.
    log.clear();
    StepFrames(2, Frame);
    // The card is up from the show on, so the next frame is suspended: only its ad step and
    // drawing run.
    EXPECT_EQ(Joined(), "|, loaded, show returned, |, opened, |");
    ASSERT_TRUE(AdOverlay::Get().IsShowing());

    log.clear();
    EXPECT_FALSE(AdOverlay::Get().Close()) << "an interstitial closes after 5 s";
    StepSeconds(5.0f);
    // Drops the marks of the waiting time, so that an empty log after the close means the call
    // itself raised nothing.
    log.clear();
    ASSERT_TRUE(AdOverlay::Get().Close());
    EXPECT_TRUE(log.empty()) << "closing raises nothing at once";
    StepFrames(1, Frame);
    // The mark ahead of "closed" shows that the camera phase runs again: the game is no longer
    // suspended in the first frame after the close.
    EXPECT_EQ(Joined(), "|, closed, |");
}

TEST_F(SimulatedAdNetworkTest, RewardComesBeforeTheCloseAndOnlyWhenWatchedToTheEnd) {
    for (const bool watchToEnd : {true, false}) {
        SCOPED_TRACE(watchToEnd ? "watched" : "closed early");
        TearDown();
        SetUp();
        SimulatedAdNetwork& network = Network(Certain());
        RecordMediation(network);
        std::shared_ptr<RewardedAd> primary;
        // The overload with a callback belongs to the primary interface, the one with only a unit
        // id to the mediation. The primary callback just stores the advert, so the log has a
        // single "rewarded loaded".
        network.LoadRewardedAd(Unit, {}, [&](auto ad, auto) { primary = ad; });
        network.LoadRewardedAd(Unit);
        StepSeconds(0.6f);
        ASSERT_TRUE(primary && network.IsRewardedAdReady(Unit));
        primary->OnAdFullScreenContentClosed.Subscribe(*listener,
                                                       [this] { log.push_back("closed"); });

        // One after the other: the primary's first, then the mediation's.
        primary->Show([this](AdReward) { log.push_back("earned"); });
        // 15.1 s is long enough to earn the reward and 3 s is not, yet the card accepts the close
        // in both cases.
        StepSeconds(watchToEnd ? 15.1f : 3.0f);
        ASSERT_TRUE(AdOverlay::Get().Close()) << "a rewarded card closes at any time";
        // Delivers the primary's closing events before the mediation's card goes up, which keeps
        // the two adverts' entries from mixing.
        StepFrames(1, Frame);
        network.ShowRewardedAd(Unit);
        StepSeconds(watchToEnd ? 15.1f : 3.0f);
        ASSERT_TRUE(AdOverlay::Get().Close());
        StepFrames(1, Frame);

        EXPECT_EQ(Joined(), watchToEnd ? "rewarded loaded, earned, closed, displayed, reward, "
                                         "rewarded hidden"
                                       : "rewarded loaded, closed, displayed, rewarded hidden");
        // The counters cover both interfaces together. A card closed early still counts as shown,
        // but not as rewarded.
        EXPECT_EQ(network.ShownCount(), 2);
        EXPECT_EQ(network.RewardedCount(), watchToEnd ? 2 : 0);
    }
}

TEST_F(SimulatedAdNetworkTest, DestroyedAdvertRaisesNothingMore) {
    SimulatedAdNetwork& network = Network(Certain());
    std::shared_ptr<InterstitialAd> ad = LoadPrimaryInterstitial(network);
    ASSERT_TRUE(ad);
    ad->Show();
    ad->Destroy();  // before its opened event went out, and while its card is up
    // Destroying the advert does not take its card down. The card must still be waited out and
    // closed, and that close must not reach the log either.
    StepSeconds(5.1f);
    ASSERT_TRUE(AdOverlay::Get().Close());
    StepFrames(2, Frame);
    EXPECT_EQ(Joined(), "loaded");
    // After Destroy a show neither raises an event nor opens a card, unlike a used or expired
    // advert, which reports a failure.
    ad->Show();
    StepFrames(1, Frame);
    EXPECT_EQ(Joined(), "loaded") << "not even a failure";
    EXPECT_FALSE(AdOverlay::Get().IsShowing());
}

TEST_F(SimulatedAdNetworkTest, BannerStripShowsOnceLoadedAndNotHidden) {
    for (const bool filled : {true, false}) {
        SCOPED_TRACE(filled ? "filled" : "no fill");
        TearDown();
        SetUp();
        AdNetworkSettings settings = Certain();
        settings.fill = filled ? 1.0f : 0.0f;
        SimulatedAdNetwork& network = Network(settings);
        std::shared_ptr<BannerView> banner = network.CreateBannerView(
            Unit, BannerSize::AnchoredAdaptiveFullWidth, BannerPosition::Bottom);
        // Subscribed between creating the view and loading it, so that the result of the first
        // load is caught.
        banner->OnBannerAdLoaded.Subscribe(*listener, [this] { log.push_back("loaded"); });
        banner->OnBannerAdLoadFailed.Subscribe(*listener,
                                               [this](AdError) { log.push_back("failed"); });
        banner->LoadAd({});
        StepFrames(1, Frame);
        EXPECT_FALSE(BannerStrip::Get().IsShown()) << "not before it has loaded";
        // Together with the frame before, this makes 31 frames, one more than the 30 the load
        // takes.
        StepSeconds(0.5f);
        EXPECT_EQ(Joined(), filled ? "loaded" : "failed");
        EXPECT_EQ(BannerStrip::Get().IsShown(), filled);
        EXPECT_EQ(network.FailedLoadCount(), filled ? 0 : 1);
        // The rest hides and shows a loaded banner, which this case does not have.
        if (!filled) {
            continue;
        }
        banner->Hide();
        EXPECT_FALSE(BannerStrip::Get().IsShown());
        banner->LoadAd({});  // reloading a hidden banner keeps it hidden
        StepSeconds(0.6f);
        EXPECT_FALSE(BannerStrip::Get().IsShown());
        // The reload done while hidden has finished, so showing the banner takes effect at once,
        // with no frame in between.
        banner->Show();
        EXPECT_TRUE(BannerStrip::Get().IsShown());
        banner->Destroy();
        EXPECT_FALSE(BannerStrip::Get().IsShown());
        banner->Show();
        EXPECT_FALSE(BannerStrip::Get().IsShown()) << "a destroyed banner stays gone";
    }
}

// A run of loads and shows on a chancy network, written down as what happened when.
std::string PlayChancyRun(SimulatedAdNetwork& network, engine::Runtime& runtime) {
    std::string story;
    // A separate owner for these subscriptions, made in the runtime of the current run.
    engine::SceneObject& owner = engine::SceneObject::Create("Story");
    network.Interstitial.OnAdLoadedEvent.Subscribe(owner, [&](std::string, MediationAdInfo) {
        // The letter tells the outcome and the number the frame it came in, so two runs match only
        // if their random latencies match as well.
        story += "L" + std::to_string(runtime.GetClock().frameCount) + " ";
    });
    network.Interstitial.OnAdLoadFailedEvent.Subscribe(owner, [&](std::string, MediationErrorInfo) {
        story += "F" + std::to_string(runtime.GetClock().frameCount) + " ";
    });
    network.Interstitial.OnAdDisplayFailedEvent.Subscribe(
        owner, [&](std::string, MediationErrorInfo, MediationAdInfo) { story += "D "; });
    network.Interstitial.OnAdRevenuePaidEvent.Subscribe(
        owner, [&](std::string, MediationAdInfo info) {
            // Writes the revenue as whole millionths, so 0.25 becomes P250000, and small
            // differences between drawn amounts stay visible in the text.
            story += "P" + std::to_string(static_cast<int64_t>(info.revenue * 1e6)) + " ";
        });
    for (int round = 0; round < 30; ++round) {
        network.LoadInterstitial(Unit);
        // 150 frames give the load 2.5 s before the show is tried.
        for (int frame = 0; frame < 150; ++frame) {
            runtime.RunFrame(Frame);
        }
        network.ShowInterstitial(Unit);
        runtime.RunFrame(Frame);
        // Clears away a card that may be up. Left there it would block the next round's show and
        // keep the game suspended.
        AdOverlay::Get().Reset();
    }
    return story;
}

TEST_F(SimulatedAdNetworkTest, SameSeedReplaysTheSameRunAndLeavesTheGameDrawsAlone) {
    AdNetworkSettings chancy;
    chancy.fill = 0.5f;
    chancy.displayFail = 0.3f;
    std::string stories[3];
    // Runs 0 and 1 share a seed and must match; run 2 has another and must differ.
    const uint64_t seeds[3] = {7, 7, 8};
    for (int run = 0; run < 3; ++run) {
        TearDown();
        SetUp();
        // Puts the game's generator at a known point before the run, for the check after it.
        engine::Random::Shared().Seed(99);
        stories[run] = PlayChancyRun(Network(chancy, seeds[run]), *runtime);
        // The shared generator's next value must equal the first value of a new generator with the
        // same seed. That holds only if nothing drew from it during the run; one draw by the
        // network would shift the sequence.
        EXPECT_EQ(engine::Random::Shared().NextBits(), engine::Random(99).NextBits())
            << "the network draws from its own stream";
    }
    EXPECT_EQ(stories[0], stories[1]);
    EXPECT_NE(stories[0], stories[2]);
    // The story has to contain a load, a failed load, a failed display and a payment. Otherwise
    // the two equal stories might agree without having tried every kind of outcome.
    for (const char* kind : {"L", "F", "D", "P"}) {
        EXPECT_NE(stories[0].find(kind), std::string::npos) << kind << " in " << stories[0];
    }
}

TEST_F(SimulatedAdNetworkTest, InstallsItselfForTheLifeOfItsRuntime) {
    SimulatedAdNetwork& network = Network(Certain());
    EXPECT_EQ(GetPrimaryAdSdk(), &network);
    EXPECT_EQ(GetMediationSdk(), &network);
    // Leaves a load under way and a failed show to report, so the runtime is taken down with work
    // still pending.
    network.LoadInterstitial(Unit);
    network.ShowInterstitial(Unit);
    // Destroying the runtime destroys its network, which must withdraw itself from both global
    // pointers so that neither is left pointing at a dead object.
    runtime.reset();
    EXPECT_EQ(GetPrimaryAdSdk(), nullptr);
    EXPECT_EQ(GetMediationSdk(), nullptr);
    runtime = std::make_unique<engine::Runtime>();
    // Asking for the service is what brings a network up in the new runtime. The next line then
    // checks that this same object has registered itself as the primary interface.
    EXPECT_NE(&runtime->GetService<SimulatedAdNetwork>(), nullptr);
    EXPECT_EQ(GetPrimaryAdSdk(), runtime->FindService<SimulatedAdNetwork>());
}

}  // namespace
