/*
 * Draws one upgrade row from the RestaurantManager and turns its button press into a purchase.
 * UpdateHandler is the one place that writes the indicators, the price and the button; showing the
 * row, the manager's OnUpgrade event and a refused press all lead there. The row keeps no level,
 * price or balance of its own, so each redraw reads them afresh. A press that buys does not redraw
 * by itself: it leaves that to the subscription made in Start.
 */
#include "game/ui/UpgradeHandler.h"

#include <string>

#include "engine/content/ComponentRegistry.h"
#include "engine/content/Validation.h"
#include "game/core/RestaurantData.h"
#include "game/core/RestaurantManager.h"

namespace game {

STACKSERVE_REGISTER_COMPONENT(UpgradeHandler);

void UpgradeHandler::DeclareFields(engine::FieldVisitor& fields) {
    Behaviour::DeclareFields(fields);
    fields.Field("upgradeType", upgradeType, UpgradeNames());
    fields.Field("upgradeButton", upgradeButton);
    fields.Field("priceLabel", priceLabel);
    fields.Field("indicators", indicators);
    fields.Field("activeColor", activeColor);
}

void UpgradeHandler::Validate(engine::ValidationContext& context) const {
    Behaviour::Validate(context);
    // A reference that already has an error under its name is not reported a second time as unset.
    if (!upgradeButton && !context.HasError("upgradeButton")) {
        context.Error("upgradeButton", "not set: name the object with the row's buy UiButton");
    }
    if (!priceLabel && !context.HasError("priceLabel")) {
        context.Error("priceLabel", "not set: name the object with the row's price UiText");
    }
    // UpdateHandler colours indicators by comparing their index with the level, so a list of
    // another length could not show every level exactly once.
    if (indicators.size() != static_cast<size_t>(MaxUpgradeLevel)) {
        context.Error("indicators", "list one UiImage per level, " +
                                        std::to_string(MaxUpgradeLevel) + " in all; got " +
                                        std::to_string(indicators.size()));
    }
}

void UpgradeHandler::OnEnable() {
    UpdateHandler();
}

void UpgradeHandler::Start() {
    if (engine::UiButton* button = upgradeButton.Get()) {
        button->SetOnClick([this] { PressUpgradeButton(); });
    }
    // The manager must exist by the time Start runs, because the subscription is not tried again
    // later.
    if (RestaurantManager* manager = RestaurantManager::Instance()) {
        manager->OnUpgrade.Subscribe(*this, [this] { UpdateHandler(); });
    }
}

void UpgradeHandler::UpdateHandler() {
    RestaurantManager* manager = RestaurantManager::Instance();
    const int32_t level = manager ? manager->GetUpgradeLevel(upgradeType) : 0;
    for (size_t index = 0; index < indicators.size(); ++index) {
        if (engine::UiImage* indicator = indicators[index].Get()) {
            // Indexes count from 0, so level 2 colours indicators 0 and 1 and greys the rest;
            // level 0, also used when there is no manager, greys them all.
            indicator->SetColor(static_cast<int32_t>(index) < level ? activeColor : InactiveColor);
        }
    }
    engine::UiText* label = priceLabel.Get();
    engine::UiButton* button = upgradeButton.Get();
    if (level >= MaxUpgradeLevel) {
        if (label != nullptr) {
            label->SetText("MAX");
        }
        if (button != nullptr) {
            button->SetInteractable(false);
        }
        // Leaves before a price is asked for, as the top level has no next one to sell.
        return;
    }
    const int32_t price = manager ? manager->GetUpgradePrice(upgradeType) : 0;
    if (label != nullptr) {
        label->SetText(RestaurantManager::GetFormattedMoney(price));
    }
    if (button != nullptr) {
        // Without a restaurant there is nothing to buy from.
        button->SetInteractable(manager != nullptr && manager->GetMoney() >= price);
    }
}

void UpgradeHandler::PressUpgradeButton() {
    RestaurantManager* manager = RestaurantManager::Instance();
    // The balance may have fallen since the row was drawn (the pay point keeps taking money
    // while the panel is open): a stale button must not buy into money that is gone.
    const bool buyable = manager != nullptr &&
                         manager->GetUpgradeLevel(upgradeType) < MaxUpgradeLevel &&
                         manager->GetMoney() >= manager->GetUpgradePrice(upgradeType);
    // A refused press redraws the row, so the button and price catch up with the balance that
    // refused it.
    if (!buyable) {
        UpdateHandler();
        return;
    }
    manager->PurchaseUpgrade(upgradeType);
}

}  // namespace game
