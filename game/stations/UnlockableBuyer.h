// The restaurant's one pay point. The manager puts it at the buying point of the purchase for
// sale with its price and what was already paid; while the player stands on it, it takes the
// balance in small steps (a coin flies in for each), fills its ring and counts the remaining
// price down, and asks the manager to buy the purchase once it is paid. A tutorial arrow
// points at it during the first purchases.
#pragma once

#include <cstdint>

#include "engine/core/Event.h"
#include "engine/core/Object.h"
#include "engine/core/Routine.h"
#include "engine/core/SceneObject.h"
#include "engine/ui/UiImage.h"
#include "engine/ui/UiText.h"
#include "game/core/PoolUser.h"
#include "game/zones/Interactable.h"

namespace game {

class Unlockable;

class UnlockableBuyer : public Interactable, public PoolUser {
public:
    // Stored setting: tutorial steps begun so far [0, 7].
    static constexpr const char* TutorialKey = "Count";
    static constexpr const char* CoinKey = "Money";  // pool key of the flying coins
    // Purchases after which a camera tour plays and the arrow comes back.
    static constexpr int32_t TutorialSteps = 6;

    // Designer fields
    float payingInterval = 0.03f;               // seconds between two payment steps [> 0]
    float payingTime = 3.0f;                    // seconds a full payment should take [> 0]
    engine::Ref<engine::UiImage> progressFill;  // fills [0, 1] with the paid share
    engine::Ref<engine::UiText> priceLabel;     // the remaining price
    engine::ObjectRef arrow;                    // the tutorial arrow over the pay point

    // Tutorial state
    int32_t Counts = 0;      // tutorial steps begun [0, 7], from the stored setting
    bool ArrowAnim = false;  // the arrow is hidden by an entry that has not yet bought

    // Raised one second after each of the first purchases, when the camera switcher (if the
    // scene has one) is also asked for its tour. Nobody listening is fine.
    engine::Event<> OnCameraTour;

    // Puts `unlockable` on sale for `unlockPrice` with `paidAmount` already paid, and shows it.
    // nullptr takes nothing until the next purchase is set.
    void Initialize(Unlockable* unlockable, int32_t unlockPrice, int32_t paidAmount);

    // One payment step for a price: `payingInterval` x price / `payingTime`, no more than the
    // balance, rounded half to even, at least 1, and no more than what is still to pay.
    static int32_t StepAmount(float payingInterval, float payingTime, int32_t unlockPrice,
                              int64_t money, int32_t remaining);

    Unlockable* ForSale() const { return unlockable.Get(); }
    int32_t UnlockPrice() const { return unlockPrice; }
    int32_t PaidAmount() const { return paidAmount; }

    void OnPlayerEnter() override;
    void PoolKeys(std::vector<std::string>& keys) const override { keys.emplace_back(CoinKey); }
    void DeclareFields(engine::FieldVisitor& fields) override;
    void Validate(engine::ValidationContext& context) const override;
    void Start() override;

private:
    engine::Routine Pay();
    void UpdatePayment(int32_t amount);
    void PlayMoneyAnimation();
    // After a purchase: the tour, and the arrow back while the tutorial runs.
    void EndTutorialStep();
    int64_t playerMoney() const;

    engine::RoutineHandle payment;  // the running payment, if any
    engine::Ref<Unlockable> unlockable;
    int32_t unlockPrice = 0;
    int32_t paidAmount = 0;
};

}  // namespace game
