/*
 * Turns a click into one call on the restaurant manager, chosen by the operation set in the
 * content. Awake subscribes Press to the UiButton on the same object, and Press fetches the
 * manager at that moment, so the button may exist before any manager does. An operation left at
 * None is reported by Validate and does nothing when pressed.
 */
#include "game/ui/ManagerButton.h"

#include <string>

#include "engine/content/ComponentRegistry.h"
#include "engine/content/Validation.h"
#include "engine/core/Log.h"
#include "engine/ui/UiButton.h"
#include "game/core/RestaurantManager.h"

namespace game {

STACKSERVE_REGISTER_COMPONENT(ManagerButton);

const std::vector<std::string_view>& ManagerButton::OperationNames() {
    // The names follow the order of the Operation enumerators, with None at index 0; Validate's
    // list of choices depends on that first place.
    static const std::vector<std::string_view> names = {
        "None",        "Showreward", "RewardPopupClose",   "ShowrewardBox", "RewardPopupCloseBox",
        "charbuttion", "backtomain", "ShowrewardInbetween"};
    return names;
}

void ManagerButton::DeclareFields(engine::FieldVisitor& fields) {
    Behaviour::DeclareFields(fields);
    fields.Field("operation", operation, OperationNames());
}

void ManagerButton::Validate(engine::ValidationContext& context) const {
    Behaviour::Validate(context);
    // When the field already has an error, such as a name that was not accepted, a second message
    // about the same field is held back.
    if (operation == Operation::None && !context.HasError("operation")) {
        std::string choices;
        // Starts at 1 to leave out None, which is no valid choice. The comma goes before each name
        // but the first: "Showreward, RewardPopupClose, ...".
        for (size_t index = 1; index < OperationNames().size(); ++index) {
            choices += (index > 1 ? ", " : "") + std::string(OperationNames()[index]);
        }
        context.Error("operation",
                      "not set: name the manager operation a click calls (" + choices + ")");
    }
}

void ManagerButton::Awake() {
    if (engine::UiButton* button = Owner().GetComponent<engine::UiButton>()) {
        button->OnClick.Subscribe(*this, [this] { Press(); });
    } else {
        engine::Log::Warning("ManagerButton on " + Owner().Name() +
                             " has no UiButton beside it; it will never be pressed.");
    }
}

void ManagerButton::Press() {
    RestaurantManager* manager = RestaurantManager::Instance();
    if (manager == nullptr) {
        engine::Log::Warning("ManagerButton on " + Owner().Name() +
                             ": there is no restaurant manager running; the press does nothing.");
        return;
    }
    switch (operation) {
        case Operation::Showreward:
            manager->Showreward();
            break;
        case Operation::RewardPopupClose:
            manager->RewardPopupClose();
            break;
        case Operation::ShowrewardBox:
            manager->ShowrewardBox();
            break;
        case Operation::RewardPopupCloseBox:
            manager->RewardPopupCloseBox();
            break;
        case Operation::charbuttion:
            manager->charbuttion();
            break;
        case Operation::backtomain:
            manager->backtomain();
            break;
        case Operation::ShowrewardInbetween:
            manager->ShowrewardInbetween();
            break;
        case Operation::None:
            break;
    }
}

}  // namespace game
