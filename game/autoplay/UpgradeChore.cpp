/*
 * Spends money on upgrades by tapping through the upgrade panel, but only what is left after
 * setting aside the full cost of the restaurant's remaining purchases. Worth and the buying step
 * both ask NextUpgrade, so the choice is made afresh from the current balance and levels before
 * each tap. Begin must run before Work, which then moves through opening, buying, closing and a
 * last check, one step per acting call.
 */
#include "game/autoplay/UpgradeChore.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "engine/core/Log.h"
#include "engine/core/Runtime.h"
#include "engine/core/SceneObject.h"
#include "game/ui/UpgradeHandler.h"

namespace game {

namespace {

// Above paying for purchases: only money they do not need is spent, and it takes no walk.
constexpr float UpgradeWorth = 120.0f;
// A tap's click runs at once; a frame between taps lets the panel show or hide.
constexpr int FramesBetweenTaps = 1;

// Preference when prices tie: carrying more saves the most walks.
constexpr Upgrade Preference[] = {Upgrade::PlayerCapacity,   Upgrade::PlayerSpeed,
                                  Upgrade::Profit,           Upgrade::EmployeeAmount,
                                  Upgrade::EmployeeCapacity, Upgrade::EmployeeSpeed};

// Searches hidden rows too, since the question also comes up while the panel is closed. The path
// test leaves out rows that belong to other panels.
bool IsSold(Upgrade upgrade) {
    for (const UpgradeHandler* row : engine::FindObjectsOfType<UpgradeHandler>(true)) {
        if (row->upgradeType == upgrade &&
            row->Owner().Path().starts_with(UpgradeChore::PanelPath)) {
            return true;
        }
    }
    return false;
}

// The row's object must carry the upgrade's name exactly, and UpgradeNames must follow the enum's
// order.
std::string BuyPath(Upgrade upgrade) {
    return std::string(UpgradeChore::PanelPath) + "/Window/" +
           std::string(UpgradeNames()[static_cast<size_t>(upgrade)]) + "/BuyButton";
}

}  // namespace

// Growth compounds on the unrounded price and only the amounts added are rounded up. With price 5,
// 2 paid, growth 1.5 and three purchases left: 3 + 8 (7.5) + 12 (11.25) = 23.
int64_t UpgradeChore::CostOfPurchasesLeft(const RestaurantManager& manager) {
    const int32_t made = manager.unlockCount();
    const auto count = static_cast<int32_t>(manager.unlockables.size());
    if (made >= count) {
        return 0;
    }
    // The one for sale from the manager, not the pay point: it may not be placed yet.
    int64_t cost = std::max<int64_t>(manager.UnlockPrice() - manager.PaidAmount(), 0);
    double price = manager.UnlockPrice();
    for (int32_t later = made + 1; later < count; ++later) {
        price *= manager.unlockGrowthFactor;
        cost += static_cast<int64_t>(std::ceil(price));
    }
    return cost;
}

std::optional<Upgrade> UpgradeChore::NextUpgrade(const RestaurantManager& manager) {
    const int64_t spare = manager.GetMoney() - CostOfPurchasesLeft(manager);
    std::optional<Upgrade> best;
    int32_t bestPrice = 0;
    for (Upgrade upgrade : Preference) {
        if (manager.GetUpgradeLevel(upgrade) >= MaxUpgradeLevel) {
            continue;
        }
        const int32_t price = manager.GetUpgradePrice(upgrade);
        // A negative spare rules out any upgrade with a price of zero or more. An equal price does
        // not replace the best, so ties go to the earlier entry in Preference. IsSold comes last
        // because it searches the scene.
        if (price > spare || (best && price >= bestPrice) || !IsSold(upgrade)) {
            continue;
        }
        best = upgrade;
        bestPrice = price;
    }
    return best;
}

float UpgradeChore::Worth(const ChoreContext& context) const {
    if (!BotFinger::IsShown(OpenPath) && !BotFinger::IsShown(PanelPath)) {
        return 0.0f;
    }
    return NextUpgrade(context.manager) ? UpgradeWorth : 0.0f;
}

void UpgradeChore::Begin(const ChoreContext&) {
    step = Step::Open;
    waitFrames = 0;
    // Forgetting the last tap lets a new run retry an upgrade that failed before; tappedLevel
    // needs no reset, as it counts only when tapped matches.
    tapped.reset();
}

ChoreState UpgradeChore::Work(ChoreContext& context) {
    if (waitFrames > 0) {
        --waitFrames;
        return ChoreState::Working;
    }
    waitFrames = FramesBetweenTaps;
    switch (step) {
        case Step::Open:
            step = Step::Buy;
            if (!BotFinger::IsShown(PanelPath) && !context.finger.Tap(OpenPath)) {
                return ChoreState::Done;
            }
            return ChoreState::Working;
        case Step::Buy:
            // The same upgrade at the same level means the last tap bought nothing, so the panel
            // is closed instead of tapping forever. After a tap at level 2, level 3 allows another
            // tap and level 2 does not.
            if (const std::optional<Upgrade> next = NextUpgrade(context.manager);
                next &&
                !(next == tapped && context.manager.GetUpgradeLevel(*next) == tappedLevel)) {
                tapped = next;
                tappedLevel = context.manager.GetUpgradeLevel(*next);
                if (context.finger.Tap(BuyPath(*next))) {
                    return ChoreState::Working;  // then the next, while one is worth it
                }
            }
            step = Step::Close;
            return ChoreState::Working;
        case Step::Close:
            step = Step::Closed;
            if (BotFinger::IsShown(PanelPath)) {
                context.finger.Tap(ClosePath);
            }
            return ChoreState::Working;
        case Step::Closed:
            if (BotFinger::IsShown(PanelPath)) {
                engine::Log::Warning("Autoplay: the upgrade panel did not close on its button.");
            }
            return ChoreState::Done;
    }
    return ChoreState::Done;
}

}  // namespace game
