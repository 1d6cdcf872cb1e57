#include "game/autoplay/RunTally.h"

namespace game {

void RunTally::Observe(double gameSeconds) {
    RestaurantManager* manager = RestaurantManager::Instance();
    if (manager == nullptr) {
        return;
    }
    const RestaurantData& data = manager->Data();
    if (watched.Get() != manager) {
        // A restaurant entered: its saved balance and purchases are where this run starts.
        const bool first = watched.Get() == nullptr && purchaseTimes.empty() && moneyEarned == 0;
        watched = manager;
        lastMoney = data.Money;
        lastPurchases = data.UnlockCount;
        if (data.IsUnlocked && first && !finishedAt) {
            finishedAt = 0.0;
        }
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
