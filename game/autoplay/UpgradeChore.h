// Buys the player's upgrades through the panel: taps the upgrade button, taps the row to buy
// while the spending plan's next upgrade is sold there, then closes the panel.
#pragma once

#include "engine/core/SceneObject.h"
#include "game/autoplay/Chore.h"
#include "game/autoplay/UpgradePlan.h"

namespace game {

class UpgradeChore final : public Chore {
public:
    // Tap paths of the shipped panel.
    static constexpr const char* OpenPath = "Canvas/UpgradeButton";
    static constexpr const char* PanelPath = "Canvas/UpgradePanel";
    static constexpr const char* ClosePath = "Canvas/UpgradePanel/Window/CloseButton";

    std::string_view Name() const override { return "buy upgrades"; }
    // Worth it while the plan's next upgrade is one of the panel's rows.
    float Worth(const ChoreContext& context) const override;
    void Begin(const ChoreContext& context) override;
    bool Goal(const ChoreContext&, engine::Vector3&) const override { return false; }
    bool IsThere(const ChoreContext&) const override { return true; }
    ChoreState Work(ChoreContext& context) override;

    // The panel in the running scene, shown or not; nullptr when it has none.
    static engine::SceneObject* Panel();

private:
    enum class Step { Open, Buy, Close, Closed };
    Step step = Step::Open;
    int waitFrames = 0;  // frames to let a tap take effect before the next
    PanelShopper shopper;
};

}  // namespace game
