#include "game/autoplay/RunTally.h"

namespace game {

void RunTally::Observe(double gameSeconds) {
    RestaurantManager* manager = RestaurantManager::Instance();
    if (manager == nullptr) {
        return;
    }
    const RestaurantData& data = manager->Data();
    if (watched.Get() != manager) {
        // A restaurant entered: its saved balance and purchases are where its tally starts, and
        // one finished already counts as finished on entry.
        finishedAt.reset();
        if (data.IsUnlocked) {
            finishedAt = enteredBefore ? gameSeconds : 0.0;
        }
        watched = manager;
        enteredBefore = true;
        lastMoney = data.Money;
        lastPurchases = data.UnlockCount;
        return;
    }
    if (data.Money > lastMoney) {
        moneyEarned += data.Money - lastMoney;
    }
    lastMoney = data.Money;
    for (; lastPurchases < data.UnlockCount; ++lastPurchases) {
        purchaseTimes.push_back(gameSeconds);
    }
    lastPurchases = data.UnlockCount;
    if (data.IsUnlocked && !finishedAt) {
        finishedAt = gameSeconds;
    }
}

}  // namespace game
