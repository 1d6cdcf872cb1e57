/*
 * Decides which upgrade the bot should buy now and taps the matching row. Balance, prices and
 * levels are read from the manager on each call, so a decision reflects the purchase just made. A
 * choice drops the upgrades that are maxed, not sold or not affordable and takes the lowest
 * weighted price of the rest, with first hires ahead. The shopper remembers the row it tapped and
 * its level, which is how it notices a tap that bought nothing.
 */
#include "game/autoplay/UpgradePlan.h"

#include <algorithm>
#include <cmath>

#include "game/autoplay/BotFinger.h"
#include "game/autoplay/StaffChore.h"
#include "game/autoplay/UpgradeChore.h"
#include "game/stations/Unlockable.h"

namespace game {

namespace {

// Preference when ranks tie: hiring first, then carrying more, which saves the most walks.
constexpr Upgrade Preference[] = {Upgrade::EmployeeAmount,   Upgrade::PlayerCapacity,
                                  Upgrade::EmployeeCapacity, Upgrade::PlayerSpeed,
                                  Upgrade::EmployeeSpeed,    Upgrade::Profit};

}  // namespace

bool UpgradePlan::IsStaffUpgrade(Upgrade upgrade) {
    return upgrade == Upgrade::EmployeeAmount || upgrade == Upgrade::EmployeeCapacity ||
           upgrade == Upgrade::EmployeeSpeed;
}

int64_t UpgradePlan::Reserve(const RestaurantManager& manager) {
    // With the last purchase made there is nothing to hold money back for.
    if (manager.unlockCount() >= static_cast<int32_t>(manager.unlockables.size())) {
        return 0;
    }
    // From the manager, not the pay point: the pay point may not be placed yet.
    return std::max<int64_t>(manager.UnlockPrice() - manager.PaidAmount(), 0);
}

bool UpgradePlan::NewStationForSale(const RestaurantManager& manager) {
    const int32_t made = manager.unlockCount();
    // A negative count would wrap to a huge index in the cast below.
    if (made < 0 || made >= static_cast<int32_t>(manager.unlockables.size())) {
        return false;
    }
    const Unlockable* next = manager.unlockables[static_cast<size_t>(made)].Get();
    return next != nullptr && next->UnlockLevel() == 0;
}

int64_t UpgradePlan::CostOfPurchasesLeft(const RestaurantManager& manager) {
    const int32_t made = manager.unlockCount();
    const auto count = static_cast<int32_t>(manager.unlockables.size());
    int64_t cost = Reserve(manager);
    // Growth starts from the full price, not from what is still owed, and stays unrounded between
    // steps while each added cost is rounded up. With price 100, 40 paid, growth 1.25 and three
    // purchases left: 60 + 125 + 157 (from 156.25) = 342.
    double price = manager.UnlockPrice();
    for (int32_t later = made + 1; later < count; ++later) {
        price *= manager.unlockGrowthFactor;
        cost += static_cast<int64_t>(std::ceil(price));
    }
    return cost;
}

std::optional<Upgrade> UpgradePlan::Next(const RestaurantManager& manager,
                                         const std::vector<Upgrade>& sold) {
    const int64_t money = manager.GetMoney();
    const int64_t reserve = Reserve(manager);
    const int64_t left = CostOfPurchasesLeft(manager);
    const bool newStation = NewStationForSale(manager);
    const bool hired = manager.GetUpgradeLevel(Upgrade::EmployeeAmount) > 0;
    std::optional<Upgrade> best;
    bool bestFirstHire = false;
    float bestRank = 0.0f;
    for (Upgrade upgrade : Preference) {
        const int32_t level = manager.GetUpgradeLevel(upgrade);
        if (level >= MaxUpgradeLevel ||
            std::find(sold.begin(), sold.end(), upgrade) == sold.end()) {
            continue;
        }
        if ((upgrade == Upgrade::EmployeeSpeed || upgrade == Upgrade::EmployeeCapacity) && !hired) {
            continue;  // no one to make faster or stronger yet
        }
        const int32_t price = manager.GetUpgradePrice(upgrade);
        const bool firstHire = upgrade == Upgrade::EmployeeAmount && IsFirstHire(manager);
        // With 1000 left to pay and 200 still owed on the purchase for sale, an upgrade at 80
        // passes the share test (at most 100) and needs a balance of 280.
        const bool paysBack = !newStation && price <= PaybackShare * static_cast<float>(left) &&
                              money - price >= reserve;
        // A first hire may eat into the reserve. Anything else that fails the payback test needs
        // its price plus the purchases left, 1080 in the same example.
        const bool affordable = firstHire ? money >= price : paysBack || money - price >= left;
        if (!affordable) {
            continue;
        }
        // A staff upgrade at 100 ranks as 50 and so beats a player upgrade at 60.
        const float rank =
            static_cast<float>(price) * (IsStaffUpgrade(upgrade) ? StaffPriceWeight : 1.0f);
        // Strictly better only, so the preference order settles ties.
        if (!best || (firstHire && !bestFirstHire) ||
            (firstHire == bestFirstHire && rank < bestRank)) {
            best = upgrade;
            bestFirstHire = firstHire;
            bestRank = rank;
        }
    }
    return best;
}

bool UpgradePlan::IsFirstHire(const RestaurantManager& manager) {
    const int32_t price = manager.GetUpgradePrice(Upgrade::EmployeeAmount);
    // With 1000 left, a hire at 250 still counts and one at 251 does not.
    return manager.GetUpgradeLevel(Upgrade::EmployeeAmount) < FirstHires &&
           price <= HireShare * static_cast<float>(CostOfPurchasesLeft(manager));
}

bool UpgradePlan::SavingForHires(const RestaurantManager& manager) {
    if (!IsFirstHire(manager)) {
        return false;
    }
    const std::vector<Upgrade> sold = Reachable();
    return std::find(sold.begin(), sold.end(), Upgrade::EmployeeAmount) != sold.end();
}

std::vector<Upgrade> UpgradePlan::Reachable() {
    // An upgrade listed twice does no harm, since the list is only searched.
    std::vector<Upgrade> sold;
    if (const engine::SceneObject* panel = UpgradeChore::Panel();
        panel != nullptr && (BotFinger::IsShown(UpgradeChore::OpenPath) ||
                             BotFinger::IsShown(UpgradeChore::PanelPath))) {
        sold = SoldBy(*panel);
    }
    if (const Activator* desk = StaffChore::FindDesk(); desk != nullptr) {
        for (Upgrade upgrade : SoldBy(*desk->linkedObject.Get())) {
            sold.push_back(upgrade);
        }
    }
    return sold;
}

std::optional<Upgrade> UpgradePlan::Next(const RestaurantManager& manager) {
    return Next(manager, Reachable());
}

std::vector<UpgradeHandler*> UpgradePlan::RowsOf(const engine::SceneObject& panel) {
    return panel.GetComponentsInChildren<UpgradeHandler>(true);
}

std::vector<Upgrade> UpgradePlan::SoldBy(const engine::SceneObject& panel) {
    std::vector<Upgrade> sold;
    for (const UpgradeHandler* row : RowsOf(panel)) {
        sold.push_back(row->upgradeType);
    }
    return sold;
}

UpgradeHandler* UpgradePlan::RowFor(const engine::SceneObject& panel, Upgrade upgrade) {
    for (UpgradeHandler* row : RowsOf(panel)) {
        if (row->upgradeType == upgrade) {
            return row;
        }
    }
    return nullptr;
}

bool PanelShopper::TapNext(const RestaurantManager& manager, BotFinger& finger,
                           const engine::SceneObject& panel) {
    // Asks across the reachable panels, not this one alone, so a better buy elsewhere ends the
    // shopping here.
    const std::optional<Upgrade> next = UpgradePlan::Next(manager);
    // The same upgrade at an unchanged level means the last tap had no effect, and stopping avoids
    // tapping that row forever. After a purchase the level differs, so the row can be tapped
    // again.
    if (!next || (next == tapped && manager.GetUpgradeLevel(*next) == tappedLevel)) {
        return false;
    }
    const UpgradeHandler* row = UpgradePlan::RowFor(panel, *next);
    if (row == nullptr || row->upgradeButton.Get() == nullptr) {
        return false;  // sold on another panel
    }
    // Recorded before the tap, so a tap that fails also counts as tried.
    tapped = next;
    tappedLevel = manager.GetUpgradeLevel(*next);
    return finger.Tap(row->upgradeButton->Owner().Path());
}

}  // namespace game
