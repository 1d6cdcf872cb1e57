// Hires and upgrades staff at a staff desk: walks into the desk's zone, which shows its panel,
// taps the rows' buy buttons while the spending plan's next upgrade is sold there, closes the
// panel and walks on. The desk is found by what it sells, not by name: a shown zone whose
// panel holds rows of the employee upgrades. A panel found open (the player came by on the
// way elsewhere) is closed first, so it never stays over the joystick.
#pragma once

#include "engine/core/Object.h"
#include "engine/core/SceneObject.h"
#include "game/autoplay/Chore.h"
#include "game/autoplay/UpgradePlan.h"
#include "game/ui/PanelButton.h"
#include "game/zones/Activator.h"

namespace game {

class StaffChore final : public Chore {
public:
    std::string_view Name() const override { return "hire staff"; }
    // Most worth it while its panel is open; well worth it while the plan's next upgrade is
    // sold at the desk; nothing while the player stands in the zone with the panel closed
    // (it shows again only on coming back in).
    float Worth(const ChoreContext& context) const override;
    void Begin(const ChoreContext& context) override;
    bool Goal(const ChoreContext& context, engine::Vector3& goal) const override;
    bool IsThere(const ChoreContext& context) const override;
    ChoreState Work(ChoreContext& context) override;

    // The bought desk's zone: the first shown activator whose linked object holds a row of an
    // employee upgrade; nullptr when there is none.
    static Activator* FindDesk();
    // The button under `panel` that hides it; nullptr when it has none (leaving the zone
    // hides it then).
    static const PanelButton* CloseButton(const engine::SceneObject& panel);

private:
    enum class Step { Settle, Buy, Close, Closed };
    engine::Ref<Activator> desk;
    Step step = Step::Settle;
    int waitFrames = 0;  // frames to let a tap take effect before the next
    PanelShopper shopper;
    // Its close button did not close the panel: not tried again until the panel is hidden
    // (the player walked out). Cleared from the const look that sees it hidden.
    mutable bool closeFailed = false;
};

}  // namespace game
