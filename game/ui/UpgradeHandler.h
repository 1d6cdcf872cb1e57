// One row of the upgrade panel: a buy button, a price label ("MAX" at the top level) and one
// indicator per level, coloured for the levels bought. The row is refreshed when it is shown
// and after every upgrade purchase, not on every change of the balance, so its press checks
// the level and the balance once more before buying.
#pragma once

#include <vector>

#include "engine/content/Fields.h"
#include "engine/core/Behaviour.h"
#include "engine/ui/UiButton.h"
#include "engine/ui/UiImage.h"
#include "engine/ui/UiText.h"
#include "game/core/Upgrade.h"

namespace game {

class UpgradeHandler : public engine::Behaviour {
public:
    // Colour of the indicators of levels not bought yet.
    static constexpr engine::Color InactiveColor{0.5f, 0.5f, 0.5f, 1.0f};

    // Designer fields
    Upgrade upgradeType = Upgrade::EmployeeSpeed;          // which upgrade this row sells
    engine::Ref<engine::UiButton> upgradeButton;           // the buy button
    engine::Ref<engine::UiText> priceLabel;                // the price, or "MAX"
    std::vector<engine::Ref<engine::UiImage>> indicators;  // one per level, lowest first
    engine::Color activeColor{1.0f, 0.5f, 0.25f, 1.0f};    // indicators of levels bought

    // Shows the level, the price and whether the balance covers it.
    void UpdateHandler();

    // Hooks
    void DeclareFields(engine::FieldVisitor& fields) override;
    void Validate(engine::ValidationContext& context) const override;
    void OnEnable() override;
    void Start() override;

private:
    // The buy button's press: buys only if the row still may, else only refreshes it.
    void PressUpgradeButton();
};

}  // namespace game
