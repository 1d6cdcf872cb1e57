// A button that calls one of the restaurant manager's advert operations: the watch and close
// buttons of the reward pop-ups, the character screen's open and back buttons. Sits on the
// object of the UiButton it listens to; the manager is the one running when it is pressed.
#pragma once

#include <string_view>
#include <vector>

#include "engine/content/Fields.h"
#include "engine/core/Behaviour.h"

namespace game {

class ManagerButton : public engine::Behaviour {
public:
    // The operations a click can call, by the manager's own names.
    enum class Operation {
        None,
        Showreward,
        RewardPopupClose,
        ShowrewardBox,
        RewardPopupCloseBox,
        charbuttion,
        backtomain,
        ShowrewardInbetween,
    };
    static const std::vector<std::string_view>& OperationNames();

    // Designer fields
    Operation operation = Operation::None;  // what a click calls; None is a content error

    // Hooks
    void DeclareFields(engine::FieldVisitor& fields) override;
    void Validate(engine::ValidationContext& context) const override;
    void Awake() override;

    void Press();  // what a click does
};

}  // namespace game
