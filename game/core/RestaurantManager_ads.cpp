// The restaurant manager's advert pacing: the three countdowns, their pop-ups, the rewards,
// the coin flight and the debug money button. The countdowns and their hold flags live on the
// primary ad service, so they run on across restaurant changes; without it nothing is paced.
#include <algorithm>

#include "engine/core/Log.h"
#include "engine/core/Runtime.h"
#include "engine/core/Time.h"
#include "engine/input/Input.h"
#include "engine/ui/UiRect.h"
#include "game/ads/Admob.h"
#include "game/ads/HomeScreen.h"
#include "game/core/RestaurantManager.h"

namespace game {

namespace {

constexpr float InterstitialWarning = 5.0f;  // seconds left when the pre-advert pop-up shows
constexpr float OfferWarning = 2.0f;         // seconds left when the pre-offer pop-up shows
constexpr float InterstitialInterval = 60.0f;
constexpr float OfferInterval = 300.0f;
constexpr float RewardboxInterval = 260.0f;  // after the box is gone
constexpr float RewardboxShown = 60.0f;      // how long the box stays out at most
constexpr int CoinFlights = 7;

void SetShown(const engine::ObjectRef& object, bool shown) {
    if (engine::SceneObject* target = object.Get()) {
        target->SetActive(shown);
    }
}

// Interface objects are placed by their rect, the rest by their transform: keep the coin and
// its two marks under one parent with the same anchors.
engine::Vector3 PlaceOf(const engine::SceneObject& object) {
    if (const engine::UiRect* rect = object.GetComponent<engine::UiRect>()) {
        const engine::Vector2 at = rect->AnchoredPosition();
        return {at.x, at.y, 0.0f};
    }
    return object.GetTransform().Position();
}

void MoveTo(engine::SceneObject& object, engine::Vector3 place) {
    if (engine::UiRect* rect = object.GetComponent<engine::UiRect>()) {
        rect->SetAnchoredPosition({place.x, place.y});
    } else {
        object.GetTransform().SetPosition(place);
    }
}

// Sets the pending reward and asks the mediation service for a rewarded advert. When none is
// ready nothing is shown and the pop-up that asked stays open for its close button.
void RequestReward(const char* rewardType) {
    Admob* pacing = Admob::instance;
    if (pacing == nullptr) {
        return;
    }
    pacing->rewardType = rewardType;
    if (HomeScreen* mediation = HomeScreen::Instance) {
        mediation->ShowRewardedAd();
    }
}

}  // namespace

// ---- Pop-up operations ----------------------------------------------------------------------

void RestaurantManager::Showreward() {
    RequestReward("popreward");
}

void RestaurantManager::ShowrewardInbetween() {
    RequestReward("Inbetweenreward");
}

void RestaurantManager::ShowrewardBox() {
    RequestReward("rewardbox");
}

void RestaurantManager::RewardPopupClose() {
    SetShown(loadingPopupreward, false);
    if (Admob* pacing = Admob::instance) {
        pacing->Rewardtimer = OfferInterval;
        pacing->adIsLoadingReward = false;
    }
}

void RestaurantManager::RewardPopupCloseBox() {
    SetShown(rewardLoadingBox, false);
    SetShown(Rewardbox, false);
    if (Admob* pacing = Admob::instance) {
        pacing->adIsLoadingRewardbox = false;
        pacing->rewardbox = RewardboxInterval;
    }
}

void RestaurantManager::ShowLoadingPopup() {
    SetShown(loadingnumber, true);
}

void RestaurantManager::ShowLoadingPopupReward() {
    SetShown(Loadingbeforreward, true);
}

void RestaurantManager::ResetTimer() {
    if (Admob* pacing = Admob::instance) {
        pacing->timer = InterstitialInterval;
    }
}

void RestaurantManager::charbuttion() {
    SetShown(canvaschar, true);
    SetShown(cnavasmain, false);
    if (Admob* pacing = Admob::instance) {
        pacing->adIsLoading = true;
        pacing->adIsLoadingReward = true;
    }
}

void RestaurantManager::backtomain() {
    SetShown(canvaschar, false);
    SetShown(cnavasmain, true);
    if (Admob* pacing = Admob::instance) {
        pacing->adIsLoading = false;
        pacing->adIsLoadingReward = false;
    }
}

void RestaurantManager::Coins100() {
    StartRoutine(CoinAnim());
    AdjustMoney(100);
    SaveRecord();
}

void RestaurantManager::Coins100Inbetween() {
    AdjustMoney(100);
    SaveRecord();
}

// ---- The frame tick -------------------------------------------------------------------------

void RestaurantManager::TickAdvertPacing() {
    Admob* pacing = Admob::instance;
    if (pacing == nullptr) {
        return;
    }
    const float frameTime = engine::Time::DeltaTime();

    // Interstitial
    if (!pacing->adIsLoading) {
        pacing->timer -= frameTime;
    }
    if (pacing->timer <= InterstitialWarning && !pacing->adIsLoading) {
        ShowLoadingPopup();
    }
    if (pacing->timer <= 0.0f) {
        pacing->adIsLoading = true;
        SetShown(loadingnumber, false);
        HomeScreen* mediation = HomeScreen::Instance;
        const bool asked = mediation != nullptr && mediation->ShowInterstitial();
        ResetTimer();
        // Nothing on its way to the screen would ever end in a hidden event, the only thing
        // that releases the countdown: count the next 60 s at once.
        if (!asked) {
            pacing->adIsLoading = false;
        }
    }

    // Reward offer
    if (!pacing->adIsLoadingReward) {
        pacing->Rewardtimer -= frameTime;
    }
    if (pacing->Rewardtimer <= OfferWarning && !pacing->adIsLoadingReward) {
        ShowLoadingPopupReward();
    }
    // Every frame until a close or a grant moves the countdown up again.
    if (pacing->Rewardtimer <= 0.0f) {
        SetShown(Rewardbox, false);
        SetShown(Loadingbeforreward, false);
        SetShown(loadingPopupreward, true);
        pacing->adIsLoadingReward = true;
    }

    // Reward box
    if (!pacing->adIsLoadingRewardbox) {
        pacing->rewardbox -= frameTime;
    }
    if (pacing->rewardbox <= 0.0f && !pacing->adIsLoadingRewardbox) {
        pacing->adIsLoadingRewardbox = true;
        SetShown(Rewardbox, true);
        rewardboxClose = StartRoutine(RewardboxClose());
    }
}

// The button exists only with --debug; otherwise it reads up and logs nothing.
void RestaurantManager::TickDebugMoney() {
    if (engine::Input::GetButtonDown("DebugMoney")) {
        AdjustMoney(10000);
        SaveRecord();
    }
}

void RestaurantManager::ReleaseOrphanedRewardbox() {
    Admob* pacing = Admob::instance;
    if (pacing == nullptr || !pacing->adIsLoadingRewardbox) {
        return;
    }
    for (const RestaurantManager* manager : engine::FindObjectsOfType<RestaurantManager>(true)) {
        if (manager->RewardboxOut()) {
            return;
        }
    }
    pacing->adIsLoadingRewardbox = false;
    pacing->rewardbox = RewardboxInterval;
}

// ---- Routines -------------------------------------------------------------------------------

// Not cancelled by an early close or a grant: it sets the countdown to 260 s once more.
engine::Routine RestaurantManager::RewardboxClose() {
    co_await engine::WaitForSeconds(RewardboxShown);
    SetShown(Rewardbox, false);
    if (Admob* pacing = Admob::instance) {
        pacing->rewardbox = RewardboxInterval;
        pacing->adIsLoadingRewardbox = false;
    }
}

// Each flight closes a share of the remaining way that grows with the time flown, so the coin
// eases in and may stop just short of the money panel.
engine::Routine RestaurantManager::CoinAnim() {
    for (int flight = 0; flight < CoinFlights; ++flight) {
        SetShown(coinObject, true);
        float elapsed = 0.0f;
        engine::Log::Info("INside1");
        while (elapsed < lerpDuration) {
            engine::Log::Info("INside2");
            engine::SceneObject* coin = coinObject.Get();
            const engine::SceneObject* target = endtPos.Get();
            if (coin != nullptr && target != nullptr) {
                const float fraction = std::clamp(elapsed / lerpDuration, 0.0f, 1.0f);
                const engine::Vector3 current = PlaceOf(*coin);
                MoveTo(*coin, current + (PlaceOf(*target) - current) * fraction);
            }
            elapsed += engine::Time::DeltaTime();
            engine::Log::Info("INside3");
            co_await engine::NextFrame();
        }
        engine::SceneObject* coin = coinObject.Get();
        const engine::SceneObject* start = startPos.Get();
        if (coin != nullptr && start != nullptr) {
            MoveTo(*coin, PlaceOf(*start));
        }
        engine::Log::Info("for");
        SetShown(coinObject, false);
    }
}

}  // namespace game
