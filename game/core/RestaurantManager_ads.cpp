// The restaurant manager's advert pacing: the three countdowns, their pop-ups, the rewards.
#include "game/core/RestaurantManager.h"

namespace game {

void RestaurantManager::Showreward() {}
void RestaurantManager::ShowrewardInbetween() {}
void RestaurantManager::ShowrewardBox() {}
void RestaurantManager::RewardPopupClose() {}
void RestaurantManager::RewardPopupCloseBox() {}
void RestaurantManager::ShowLoadingPopupReward() {}
void RestaurantManager::ResetTimer() {}
void RestaurantManager::charbuttion() {}
void RestaurantManager::backtomain() {}
void RestaurantManager::Coins100() {}
void RestaurantManager::Coins100Inbetween() {}

}  // namespace game
