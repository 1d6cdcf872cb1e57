// Every advert the player meets, on the simulated network with the shipped loading scene and
// Restaurant01, under every way the network lets it down: no fill, offline, a failed load
// before a good one, a show that fails, a load that comes after the loading screen is gone, a
// rewarded advert closed before its reward. Whatever happens, the player walks on afterwards,
// no countdown is held for good, no pop-up stays up, and a reward comes once or not at all.
#include <gtest/gtest.h>

#include <cctype>
#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

#include "engine/ads/AdConfig.h"
#include "engine/ads/AdOverlay.h"
#include "engine/ads/BannerStrip.h"
#include "engine/ads/SimulatedAdNetwork.h"
#include "engine/audio/AudioSystem.h"
#include "engine/content/GameConfig.h"
#include "engine/core/Math.h"
#include "engine/core/Time.h"
#include "engine/platform/SettingsStore.h"
#include "engine/ui/Ui.h"
#include "game/ads/ADs_Handler.h"
#include "game/ads/Admob.h"
#include "game/autoplay/BotFinger.h"
#include "game/core/RestaurantManager.h"
#include "game/player/PlayerController.h"
#include "game/ui/selection_char.h"
#include "tests/support/EngineFixture.h"

namespace {

using engine::ads::AdNetworkSettings;
using engine::ads::AdOverlay;
using engine::ads::SimulatedAdNetwork;
using game::Admob;
using game::RestaurantManager;

constexpr float Frame = 1.0f / 60.0f;
constexpr float Never = 100000.0f;  // a countdown that does not run out in a test
// Longer than the loading screen (12 s) and the restaurant's first seconds.
constexpr float LateLatency = 25.0f;
// Seconds a countdown may stay held once its flow is over: the reward box is out for 60 s.
constexpr float LongestHold = 65.0f;
const std::string CharacterScreen = "CharacterCanvas/CharacterScreen/Window";

enum class Flow {
    Startup,
    TimedInterstitial,
    RewardOffer,
    RewardBox,
    CharacterUnlock,
    AppOpen,
    Banner
};
enum class Condition {
    Fills,
    FillZero,
    Offline,
    ErrorThenSuccess,
    DisplayFailure,
    LateLoad,
    CloseBeforeReward
};

const char* NameOf(Flow flow) {
    const char* names[] = {
        "start-up interstitial", "timed interstitial", "reward offer", "reward box",
        "character unlock",      "app-open",           "banner"};
    return names[static_cast<int>(flow)];
}

const char* NameOf(Condition condition) {
    const char* names[] = {"fills",
                           "fill 0",
                           "offline",
                           "load error then success",
                           "display failure",
                           "late load",
                           "close before the reward"};
    return names[static_cast<int>(condition)];
}

struct Case {
    Flow flow;
    Condition condition;
    int shown;     // cards opened for the flow (the banner: 1 when its strip is shown)
    bool granted;  // the flow's reward: +100 money, or the character owned
};

void PrintTo(const Case& c, std::ostream* out) {
    *out << NameOf(c.flow) << ", " << NameOf(c.condition);
}

// What each flow makes of each condition. The primary network's adverts are loaded once and
// never retried (the start-up interstitial, the banner, app-open after a failed load), so a
// later success does not bring them back; the mediation service retries with its back-off.
// A late load misses the loading screen's moment and the restaurant's first offers. Every
// genuine return from the background shows an app-open advert when one is loaded.
const Case Cases[] = {
    {Flow::Startup, Condition::Fills, 1, false},
    {Flow::Startup, Condition::FillZero, 0, false},
    {Flow::Startup, Condition::Offline, 0, false},
    {Flow::Startup, Condition::ErrorThenSuccess, 0, false},
    {Flow::Startup, Condition::DisplayFailure, 0, false},
    {Flow::Startup, Condition::LateLoad, 0, false},
    {Flow::Startup, Condition::CloseBeforeReward, 1, false},

    {Flow::TimedInterstitial, Condition::Fills, 1, false},
    {Flow::TimedInterstitial, Condition::FillZero, 0, false},
    {Flow::TimedInterstitial, Condition::Offline, 0, false},
    {Flow::TimedInterstitial, Condition::ErrorThenSuccess, 1, false},
    {Flow::TimedInterstitial, Condition::DisplayFailure, 0, false},
    {Flow::TimedInterstitial, Condition::LateLoad, 0, false},
    {Flow::TimedInterstitial, Condition::CloseBeforeReward, 1, false},

    {Flow::RewardOffer, Condition::Fills, 1, true},
    {Flow::RewardOffer, Condition::FillZero, 0, false},
    {Flow::RewardOffer, Condition::Offline, 0, false},
    {Flow::RewardOffer, Condition::ErrorThenSuccess, 1, true},
    {Flow::RewardOffer, Condition::DisplayFailure, 0, false},
    {Flow::RewardOffer, Condition::LateLoad, 0, false},
    {Flow::RewardOffer, Condition::CloseBeforeReward, 1, false},

    {Flow::RewardBox, Condition::Fills, 1, true},
    {Flow::RewardBox, Condition::FillZero, 0, false},
    {Flow::RewardBox, Condition::Offline, 0, false},
    {Flow::RewardBox, Condition::ErrorThenSuccess, 1, true},
    {Flow::RewardBox, Condition::DisplayFailure, 0, false},
    {Flow::RewardBox, Condition::LateLoad, 0, false},
    {Flow::RewardBox, Condition::CloseBeforeReward, 1, false},

    {Flow::CharacterUnlock, Condition::Fills, 1, true},
    {Flow::CharacterUnlock, Condition::FillZero, 0, false},
    {Flow::CharacterUnlock, Condition::Offline, 0, false},
    {Flow::CharacterUnlock, Condition::ErrorThenSuccess, 1, true},
    {Flow::CharacterUnlock, Condition::DisplayFailure, 0, false},
    {Flow::CharacterUnlock, Condition::LateLoad, 0, false},
    {Flow::CharacterUnlock, Condition::CloseBeforeReward, 1, false},

    {Flow::AppOpen, Condition::Fills, 2, false},
    {Flow::AppOpen, Condition::FillZero, 0, false},
    {Flow::AppOpen, Condition::Offline, 0, false},
    {Flow::AppOpen, Condition::ErrorThenSuccess, 0, false},
    {Flow::AppOpen, Condition::DisplayFailure, 0, false},
    {Flow::AppOpen, Condition::LateLoad, 0, false},
    {Flow::AppOpen, Condition::CloseBeforeReward, 2, false},

    {Flow::Banner, Condition::Fills, 1, false},
    {Flow::Banner, Condition::FillZero, 0, false},
    {Flow::Banner, Condition::Offline, 0, false},
    {Flow::Banner, Condition::ErrorThenSuccess, 1, false},  // loaded after the recovery
    {Flow::Banner, Condition::DisplayFailure, 1, false},    // a banner has no show to fail
    {Flow::Banner, Condition::LateLoad, 1, false},
    {Flow::Banner, Condition::CloseBeforeReward, 1, false},
};

class AdFailureMatrixTest : public testing_support::EngineFixture,
                            public ::testing::WithParamInterface<Case> {
protected:
    void SetUp() override {
        EngineFixture::SetUp();
        engine::AudioSystem::UseBackend(engine::AudioBackendKind::Silent);
        engine::Ui::SetScreenSize(540, 960);
        AdOverlay::Get().Reset();
        std::vector<std::string> errors;
        const engine::GameConfig config = engine::ReadGameConfig(STACKSERVE_CONTENT_DIR, errors);
        ASSERT_TRUE(errors.empty());
        engine::ads::SetAdConfig(config.ads);
        network = &runtime->GetService<SimulatedAdNetwork>();
        network->Configure(SettingsFor(GetParam().condition), 7);
    }
    void TearDown() override {
        finger.LetGo();
        AdOverlay::Get().Reset();
        engine::Time::SetTimeScale(1.0f);
        EngineFixture::TearDown();
    }

    static AdNetworkSettings SettingsFor(Condition condition) {
        AdNetworkSettings settings;
        settings.fill = 1.0f;
        settings.displayFail = 0.0f;
        settings.latencyMin = settings.latencyMax = 0.5f;
        switch (condition) {
            case Condition::FillZero:
            case Condition::ErrorThenSuccess:
                settings.fill = 0.0f;
                break;
            case Condition::Offline:
                settings.offline = true;
                break;
            case Condition::DisplayFailure:
                settings.displayFail = 1.0f;
                break;
            case Condition::LateLoad:
                settings.latencyMin = settings.latencyMax = LateLatency;
                break;
            default:
                break;
        }
        return settings;
    }

    // One frame with the player's hand on the advert: a card is closed as soon as it may be,
    // a rewarded one only once watched unless the case closes it before its reward.
    void PlayFrame() {
        AdOverlay& overlay = AdOverlay::Get();
        if (overlay.IsShowing()) {
            const bool waitForReward = overlay.WatchSeconds() > 0.0f &&
                                       GetParam().condition != Condition::CloseBeforeReward;
            if (overlay.CanClose() && (!waitForReward || overlay.WatchedToEnd())) {
                EXPECT_TRUE(overlay.Close());
            }
        }
        StepFrames(1, Frame);
    }
    void Play(float seconds) {
        for (int frame = 0; frame < static_cast<int>(seconds / Frame + 0.5f); ++frame) {
            PlayFrame();
        }
    }
    template <class Done>
    bool PlayUntil(Done done, float seconds) {
        for (int frame = 0; frame < static_cast<int>(seconds / Frame + 0.5f); ++frame) {
            if (done()) {
                return true;
            }
            PlayFrame();
        }
        return done();
    }
    void Tap(const std::string& path) {
        ASSERT_TRUE(finger.Tap(path)) << path;
        PlayFrame();
    }
    bool Shown(const std::string& path) {
        engine::SceneObject* object = runtime->ActiveScene().FindByPath(path);
        return object != nullptr && object->ActiveInHierarchy();
    }

    // The shipped loading scene until Restaurant01 runs, with its countdowns out of the way.
    void OpenRestaurant() {
        ASSERT_NO_FATAL_FAILURE(LoadShippedScene("Loading"));
        if (GetParam().condition == Condition::ErrorThenSuccess) {
            // Every load of the loading screen's first seconds fails; the network recovers.
            Play(4.0f);
            AdNetworkSettings recovered = SettingsFor(Condition::Fills);
            network->Configure(recovered, 8);
        }
        ASSERT_TRUE(PlayUntil([&] { return RestaurantManager::Instance() != nullptr; }, 20.0f));
        Play(2.0f);  // the cover is lifted
        Admob& pacing = *Admob::instance;
        pacing.timer = pacing.Rewardtimer = pacing.rewardbox = Never;
    }
    // The mediation service's retries after the failed loads: at most 64 s apart.
    void AwaitRecovery() {
        if (GetParam().condition != Condition::ErrorThenSuccess) {
            return;
        }
        const engine::ads::AdConfig& config = engine::ads::GetAdConfig();
        const bool rewarded = GetParam().flow != Flow::TimedInterstitial;
        ASSERT_TRUE(PlayUntil(
            [&] {
                return rewarded ? network->IsRewardedAdReady(config.mediationRewardedUnitId)
                                : network->IsInterstitialReady(config.mediationInterstitialUnitId);
            },
            70.0f));
    }

    // Accepts an offer's advert, and declines the offer when no advert came, as a player does.
    void WatchOrDecline(const std::string& offer) {
        ASSERT_TRUE(Shown(offer));
        Tap(offer + "/Window/Watch");
        PlayUntil([&] { return !Shown(offer) && !AdOverlay::Get().IsShowing(); }, 30.0f);
        if (Shown(offer) && !AdOverlay::Get().IsShowing()) {
            Tap(offer + "/Window/NoThanks");
        }
    }

    void RunFlow() {
        const Flow flow = GetParam().flow;
        RestaurantManager& manager = *RestaurantManager::Instance();
        Admob& pacing = *Admob::instance;
        switch (flow) {
            case Flow::Startup:
                Play(5.0f);
                break;
            case Flow::Banner:
                Play(LateLatency + 5.0f);  // a late banner arrives meanwhile
                break;
            case Flow::TimedInterstitial:
                ASSERT_NO_FATAL_FAILURE(AwaitRecovery());
                pacing.timer = 6.0f;
                Play(30.0f);
                break;
            case Flow::RewardOffer:
                ASSERT_NO_FATAL_FAILURE(AwaitRecovery());
                pacing.Rewardtimer = 3.0f;
                Play(3.5f);
                ASSERT_NO_FATAL_FAILURE(WatchOrDecline("Canvas/RewardOffer"));
                break;
            case Flow::RewardBox: {
                ASSERT_NO_FATAL_FAILURE(AwaitRecovery());
                pacing.rewardbox = 1.0f;
                Play(1.5f);
                ASSERT_TRUE(manager.Rewardbox && manager.Rewardbox->ActiveInHierarchy());
                // The player steps into the box's zone, then back where it stood.
                game::PlayerController& player = *game::PlayerController::instance();
                const engine::Vector3 stood = player.GetTransform().Position();
                player.flag = true;
                player.GetTransform().SetPosition(manager.Rewardbox->GetTransform().Position());
                Play(0.1f);
                player.GetTransform().SetPosition(stood);
                player.flag = false;
                ASSERT_NO_FATAL_FAILURE(WatchOrDecline("Canvas/RewardBoxOffer"));
                break;
            }
            case Flow::CharacterUnlock:
                ASSERT_NO_FATAL_FAILURE(AwaitRecovery());
                Tap("Canvas/CharactersButton");
                Tap(CharacterScreen + "/Cards/Card1/GetButton");
                Play(20.0f);
                Tap(CharacterScreen + "/BackButton");
                break;
            case Flow::AppOpen:
                // Twice to the background and back: the first return may only end the
                // start-up interstitial's request.
                for (int trip = 0; trip < 2; ++trip) {
                    runtime->SendApplicationPause(true);
                    StepFrames(1, Frame);
                    runtime->SendApplicationPause(false);
                    Play(5.0f);
                }
                break;
        }
    }

    // Whether the flow's reward was granted: the character owned, or the money it pays.
    bool CharacterOwned() {
        const game::selection_char* screen = game::selection_char::Instance();
        return screen != nullptr && engine::SettingsStore::Shared().GetInt(
                                        screen->characterMesh[1].OwnershipKey(), 0) != 0;
    }

    // Holds the joystick up for a second: the player must cover ground.
    void ExpectThePlayerWalks() {
        game::PlayerController& player = *game::PlayerController::instance();
        const engine::Vector3 from = player.GetTransform().Position();
        for (int frame = 0; frame < 60; ++frame) {
            ASSERT_TRUE(finger.Steer({0.0f, 1.0f})) << "nowhere free to touch the joystick";
            StepFrames(1, Frame);
        }
        finger.LetGo();
        StepFrames(1, Frame);
        EXPECT_GT(engine::Vec3::Distance(from, player.GetTransform().Position()), 1.0f);
    }

    SimulatedAdNetwork* network = nullptr;
    game::BotFinger finger;
};

TEST_P(AdFailureMatrixTest, TheGameStaysPlayableAndRewardsComeOnceOrNotAtAll) {
    const Case& c = GetParam();
    ASSERT_NO_FATAL_FAILURE(OpenRestaurant());
    RestaurantManager& manager = *RestaurantManager::Instance();
    Admob& pacing = *Admob::instance;
    const int64_t moneyBefore = manager.GetMoney();
    const bool ownedBefore = CharacterOwned();
    const int64_t cardsBefore = c.flow == Flow::Startup ? 0 : network->ShownCount();
    ASSERT_NO_FATAL_FAILURE(RunFlow());

    if (c.flow == Flow::Banner) {
        EXPECT_EQ(engine::ads::BannerStrip::Get().IsShown(), c.shown == 1);
    } else {
        EXPECT_EQ(network->ShownCount() - cardsBefore, c.shown);
    }
    const bool paysMoney = c.flow == Flow::RewardOffer || c.flow == Flow::RewardBox;
    EXPECT_EQ(manager.GetMoney() - moneyBefore, paysMoney && c.granted ? 100 : 0);
    EXPECT_FALSE(ownedBefore);
    EXPECT_EQ(CharacterOwned(), c.flow == Flow::CharacterUnlock && c.granted);

    EXPECT_FALSE(AdOverlay::Get().IsShowing());
    EXPECT_FALSE(engine::Runtime::Current().IsSuspended());
    EXPECT_TRUE(PlayUntil(
        [&] {
            return !pacing.adIsLoading && !pacing.adIsLoadingReward && !pacing.adIsLoadingRewardbox;
        },
        LongestHold))
        << "held: interstitial " << pacing.adIsLoading << ", offer " << pacing.adIsLoadingReward
        << ", box " << pacing.adIsLoadingRewardbox;
    const engine::ObjectRef* popups[] = {&manager.loadingnumber,      &manager.loadingPopup,
                                         &manager.loadingPopupreward, &manager.rewardLoadingBox,
                                         &manager.Loadingbeforreward, &manager.Rewardbox,
                                         &manager.canvaschar};
    for (const engine::ObjectRef* popup : popups) {
        ASSERT_NE(popup->Get(), nullptr);
        EXPECT_FALSE(popup->Get()->ActiveInHierarchy()) << popup->Get()->Path();
    }
    ASSERT_NE(manager.cnavasmain.Get(), nullptr);
    EXPECT_TRUE(manager.cnavasmain->ActiveInHierarchy());
    ASSERT_NO_FATAL_FAILURE(ExpectThePlayerWalks());
    EXPECT_EQ(manager.GetMoney() - moneyBefore, paysMoney && c.granted ? 100 : 0)
        << "nothing granted late";
}

std::string CaseName(const ::testing::TestParamInfo<Case>& info) {
    std::string name = std::string(NameOf(info.param.flow)) + "_" + NameOf(info.param.condition);
    for (char& ch : name) {
        if (!std::isalnum(static_cast<unsigned char>(ch))) {
            ch = '_';
        }
    }
    return name;
}

INSTANTIATE_TEST_SUITE_P(EveryFlow, AdFailureMatrixTest, ::testing::ValuesIn(Cases), CaseName);

}  // namespace
