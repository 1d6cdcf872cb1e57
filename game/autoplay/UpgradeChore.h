// Buys upgrades through the panel: taps the upgrade button, taps the row to buy while one is
// worth it, then closes the panel. An upgrade is worth it when the balance pays for it and
// still covers every purchase left in the restaurant, so upgrades never delay finishing it.
#pragma once

#include <optional>

#include "game/autoplay/Chore.h"
#include "game/core/Upgrade.h"

namespace game {

class UpgradeChore final : public Chore {
public:
    // Tap paths of the shipped panel.
    static constexpr const char* OpenPath = "Canvas/UpgradeButton";
    static constexpr const char* PanelPath = "Canvas/UpgradePanel";
    static constexpr const char* ClosePath = "Canvas/UpgradePanel/Window/CloseButton";

    std::string_view Name() const override { return "buy upgrades"; }
    float Worth(const ChoreContext& context) const override;
    void Begin(const ChoreContext& context) override;
    bool Goal(const ChoreContext&, engine::Vector3&) const override { return false; }
    bool IsThere(const ChoreContext&) const override { return true; }
    ChoreState Work(ChoreContext& context) override;

    // The upgrade to buy next, of those the panel sells: the cheapest worth it, the player's
    // capacity before speed before profit when prices tie; empty when none is worth it.
    static std::optional<Upgrade> NextUpgrade(const RestaurantManager& manager);
    // What the purchases left still cost: the rest of the one for sale, and the later ones at
    // the manager's growth of the price per purchase.
    static int64_t CostOfPurchasesLeft(const RestaurantManager& manager);

private:
    enum class Step { Open, Buy, Close, Closed };
    Step step = Step::Open;
    int waitFrames = 0;  // frames to let a tap take effect before the next
    // The row tapped last and its level then: a tap that bought nothing ends the buying.
    std::optional<Upgrade> tapped;
    int32_t tappedLevel = 0;
};

}  // namespace game
