/*
 * Takes the player's money in small steps while they stand on the pay point and buys the
 * unlockable once its price is covered. Initialize sets what is for sale, OnPlayerEnter starts the
 * Pay routine, and each pass of that routine moves one StepAmount from the balance into paidAmount
 * through UpdatePayment. Progress stays in paidAmount when the player walks off, so the next visit
 * goes on from there. Alongside runs a tutorial count, kept in the settings, that decides whether
 * the arrow and the camera tour still appear.
 */
#include "game/stations/UnlockableBuyer.h"

#include <algorithm>
#include <cmath>

#include "engine/content/ComponentRegistry.h"
#include "engine/content/Fields.h"
#include "engine/content/Validation.h"
#include "engine/core/Log.h"
#include "engine/core/Math.h"
#include "engine/platform/SettingsStore.h"
#include "engine/tween/Tween.h"
#include "game/core/AudioManager.h"
#include "game/core/PoolManager.h"
#include "game/core/RestaurantManager.h"
#include "game/player/CameraSwitcher.h"
#include "game/stations/Unlockable.h"

namespace game {

STACKSERVE_REGISTER_COMPONENT(UnlockableBuyer);

namespace {
constexpr float CoinRise = 2.0f;  // world units above the player where a coin sets off
constexpr float CoinJumpPower = 3.0f;
constexpr float CoinSeconds = 0.5f;
constexpr float TourDelay = 1.0f;  // seconds after a purchase
}  // namespace

void UnlockableBuyer::DeclareFields(engine::FieldVisitor& fields) {
    Interactable::DeclareFields(fields);
    fields.Field("payingInterval", payingInterval);
    fields.Field("payingTime", payingTime);
    fields.Field("progressFill", progressFill);
    fields.Field("priceLabel", priceLabel);
    fields.Field("arrow", arrow);
}

void UnlockableBuyer::Validate(engine::ValidationContext& context) const {
    Interactable::Validate(context);
    if (!(payingInterval > 0.0f)) {
        context.Error("payingInterval", "must be above 0 seconds, or a payment never waits");
    }
    if (!(payingTime > 0.0f)) {
        context.Error("payingTime", "must be above 0 seconds: it divides the price into steps");
    }
}

void UnlockableBuyer::Start() {
    // A hand-edited or stale setting still leaves a count the tutorial can use.
    Counts =
        std::clamp(engine::SettingsStore::Shared().GetInt(TutorialKey, 0), 0, TutorialSteps + 1);
    // The count may reach one more than TutorialSteps, which marks the tutorial as finished: the
    // arrow stays hidden and neither entering nor buying advances it further.
    if (engine::SceneObject* shown = arrow.Get()) {
        shown->SetActive(Counts <= TutorialSteps);
    }
}

void UnlockableBuyer::Initialize(Unlockable* forSale, int32_t price, int32_t paid) {
    unlockable = forSale;
    unlockPrice = price;
    paidAmount = paid;
    // A payment of 0 charges nothing; it brings the bar, the label and the manager's record in
    // line with the new item.
    UpdatePayment(0);
}

// Spreads the price evenly over payingTime. A price of 300 with an interval of 0.1 seconds and a
// time of 2 seconds gives steps of 15; a balance of 4 cuts the step to 4, and 6 left to pay cuts
// it to 6. A price of 5 would give 0.25, which is raised to 1 so that the payment still moves on.
int32_t UnlockableBuyer::StepAmount(float payingInterval, float payingTime, int32_t unlockPrice,
                                    int64_t money, int32_t remaining) {
    float step = payingInterval * static_cast<float>(unlockPrice) / payingTime;
    const float balance = static_cast<float>(money);
    if (balance < step) {
        step = balance;
    }
    int32_t amount = 1;
    // A step that is not finite, as a payingTime of 0 can produce, falls back to 1. The cap below
    // keeps the conversion to a 32-bit integer within range.
    if (std::isfinite(step) && step >= 1.0f) {
        amount = static_cast<int32_t>(
            std::min<float>(engine::RoundHalfToEvenF(step), static_cast<float>(INT32_MAX / 2)));
        amount = std::max(amount, 1);
    }
    // The last step pays what is left, never past the price.
    return std::clamp(amount, 1, std::max(remaining, 1));
}

int64_t UnlockableBuyer::playerMoney() const {
    const RestaurantManager* manager = RestaurantManager::Instance();
    return manager != nullptr ? manager->GetMoney() : 0;
}

void UnlockableBuyer::UpdatePayment(int32_t amount) {
    paidAmount += amount;
    RestaurantManager* manager = RestaurantManager::Instance();
    if (manager != nullptr) {
        // The manager is given the running total, not the step just paid.
        manager->PaidAmount(paidAmount);
    }
    if (engine::UiImage* fill = progressFill.Get()) {
        // A price of 0 shows a full bar instead of dividing by zero.
        fill->SetFillAmount(unlockPrice > 0
                                ? static_cast<float>(paidAmount) / static_cast<float>(unlockPrice)
                                : 1.0f);
    }
    // The amount left is floored at 0, since a stored payment can exceed a price that was lowered
    // later.
    if (engine::UiText* label = priceLabel.Get()) {
        label->SetText(RestaurantManager::GetFormattedMoney(
            std::max<int64_t>(int64_t{unlockPrice} - paidAmount, 0)));
    }
}

void UnlockableBuyer::OnPlayerEnter() {
    // ArrowAnim stays set until EndTutorialStep, so walking off and back before buying does not
    // count a second step.
    if (Counts <= TutorialSteps && !ArrowAnim) {
        if (engine::SceneObject* shown = arrow.Get()) {
            shown->SetActive(false);
        }
        ArrowAnim = true;
        Counts += 1;
        engine::SettingsStore::Shared().SetInt(TutorialKey, Counts);
    }
    // A payment still running (the player left and came back within a step or during the
    // pause after a purchase) sees the player again and goes on: a second one would pay twice
    // as fast.
    if (!payment.IsRunning()) {
        payment = StartRoutine(Pay());
    }
}

engine::Routine UnlockableBuyer::Pay() {
    // Checked again after each wait, so a player who walks off stops paying before the next step
    // is taken.
    while (player() != nullptr && unlockable) {
        RestaurantManager* manager = RestaurantManager::Instance();
        if (manager == nullptr) {
            engine::Log::Error("UnlockableBuyer on " + Owner().Path() +
                               ": no restaurant manager in the scene, so nothing can be bought.");
            co_return;
        }
        // A stored amount already at the price (prices lowered since it was paid) buys at
        // once, without charging again.
        if (paidAmount < unlockPrice) {
            const int64_t money = playerMoney();
            // Running out of money ends the routine; the player has to enter again to resume, even
            // if money arrives while they stand here.
            if (money <= 0) {
                co_return;
            }
            const int32_t step = StepAmount(payingInterval, payingTime, unlockPrice, money,
                                            unlockPrice - paidAmount);
            UpdatePayment(step);
            // The balance drops by exactly what paidAmount has just gained, so the two must use
            // the same step.
            manager->AdjustMoney(-step);
            PlayMoneyAnimation();
        }
        // Tested apart from the payment above, so the step that completes the price also buys in
        // the same pass.
        if (paidAmount >= unlockPrice) {
            // The loop goes on after a purchase and reads the item, price and paid amount afresh,
            // so a player who stays put starts paying for whatever Initialize has set by then.
            manager->BuyUnlockable();
            co_await engine::WaitForSeconds(TourDelay);
            EndTutorialStep();
        }
        co_await engine::WaitForSeconds(payingInterval);
    }
}

void UnlockableBuyer::EndTutorialStep() {
    // Entering has already raised the count, so the purchase after the last counted entry brings
    // neither a tour nor the arrow.
    if (Counts <= TutorialSteps) {
        if (CameraSwitcher* switcher = CameraSwitcher::instance()) {
            switcher->Switch = true;
        }
        OnCameraTour.Invoke();
        if (ArrowAnim) {
            if (engine::SceneObject* shown = arrow.Get()) {
                shown->SetActive(true);
            }
            // Clearing the flag lets the next entry count as a new step.
            ArrowAnim = false;
        }
    }
}

void UnlockableBuyer::PlayMoneyAnimation() {
    PoolManager* pool = PoolManager::Instance();
    const PlayerController* payer = player();
    engine::SceneObject* coin = pool != nullptr ? pool->SpawnObject(CoinKey) : nullptr;
    if (coin != nullptr && payer != nullptr) {
        coin->GetTransform().SetPosition(payer->GetTransform().Position() +
                                         engine::Vector3(0.0f, CoinRise, 0.0f));
        // The coin may be gone by the time its flight ends, so the callback looks up both the coin
        // and the pool at that moment.
        const engine::ObjectRef flying(coin);
        // Killed or finished, the coin goes back so the pool never loses it.
        const auto giveBack = [flying]() {
            engine::SceneObject* object = flying.Get();
            PoolManager* owner = PoolManager::Instance();
            if (object != nullptr && owner != nullptr) {
                owner->ReturnObject(*object);
            }
        };
        engine::Tweens::Jump(*coin, GetTransform().Position(), CoinJumpPower, 1, CoinSeconds)
            .OnComplete(giveBack)
            .OnKill(giveBack);
    } else if (coin != nullptr) {
        // With no player to fly from, the spawned coin goes back at once.
        pool->ReturnObject(*coin);
    }
    // The sound does not depend on the coin: it plays for each step even when the pool has none to
    // give.
    if (AudioManager* audio = AudioManager::Instance()) {
        audio->PlaySFX(AudioID::Money, false);
    }
}

}  // namespace game
