// How the bot spends on upgrades, like a sensible player: new stations first, as each opens
// more income than any upgrade; the first hires as soon as a staff desk sells them, unless
// little is left to buy; between
// new stations, an upgrade that is cheap beside what the purchases left still cost, as long
// as the balance still covers what the purchase for sale needs, so it never holds up the next
// purchase; and anything once the balance covers every purchase left. Staff count for more
// than the player's own upgrades: once hired, they work every station at once.
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "engine/core/SceneObject.h"
#include "game/autoplay/BotFinger.h"
#include "game/core/RestaurantManager.h"
#include "game/core/Upgrade.h"
#include "game/ui/UpgradeHandler.h"

namespace game {

class UpgradePlan {
public:
    // Employees hired this far are bought whenever affordable, before the next purchase,
    // while a hire costs at most HireShare of the purchases left: near the end the last
    // stations come first, as a hire no longer pays back.
    static constexpr int32_t FirstHires = 2;
    static constexpr float HireShare = 0.25f;
    // Staff upgrades are ranked at this share of their price against the player's.
    static constexpr float StaffPriceWeight = 0.5f;
    // An upgrade pays back before the end when it costs at most this share of the purchases
    // left: early stations earn more than any upgrade, late ones cost more than most.
    static constexpr float PaybackShare = 0.1f;

    // What the purchase for sale still needs; 0 once every purchase is made.
    static int64_t Reserve(const RestaurantManager& manager);
    // The purchase for sale opens a station not bought before (not a level of one).
    static bool NewStationForSale(const RestaurantManager& manager);
    // What the purchases left still cost: the rest of the one for sale, and the later ones at
    // the manager's growth of the price per purchase.
    static int64_t CostOfPurchasesLeft(const RestaurantManager& manager);
    // The upgrade to buy now of those `sold`; empty when none is worth it.
    static std::optional<Upgrade> Next(const RestaurantManager& manager,
                                       const std::vector<Upgrade>& sold);
    // Of every panel the player can reach now: the upgrade panel while its button or the panel
    // shows, and each bought staff desk's panel.
    static std::optional<Upgrade> Next(const RestaurantManager& manager);

    // The next hire is one of the first hires, and still pays back.
    static bool IsFirstHire(const RestaurantManager& manager);
    // A first hire is for sale at a reachable panel: the bot saves for it rather than pay
    // into the next purchase.
    static bool SavingForHires(const RestaurantManager& manager);

    // The rows under `panel`, hidden ones included, and the upgrades they sell.
    static std::vector<UpgradeHandler*> RowsOf(const engine::SceneObject& panel);
    static std::vector<Upgrade> SoldBy(const engine::SceneObject& panel);
    // The row under `panel` selling `upgrade`; nullptr when none does.
    static UpgradeHandler* RowFor(const engine::SceneObject& panel, Upgrade upgrade);

    static bool IsStaffUpgrade(Upgrade upgrade);

private:
    // What the panels the player can reach now sell, a panel at a time.
    static std::vector<Upgrade> Reachable();
};

// Taps one panel's buy buttons, one row a tap, while the plan's next upgrade is sold there.
class PanelShopper {
public:
    void Reset() { tapped.reset(); }
    // Taps the row of the next upgrade on `panel`; false once there is nothing more to buy
    // there: nothing worth it, the next one sold elsewhere, or the last tap bought nothing.
    bool TapNext(const RestaurantManager& manager, BotFinger& finger,
                 const engine::SceneObject& panel);

private:
    std::optional<Upgrade> tapped;  // the row tapped last
    int32_t tappedLevel = 0;        // and its level then
};

}  // namespace game
