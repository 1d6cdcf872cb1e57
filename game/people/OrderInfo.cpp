/*
 * Shows an amount or a no-seat text in a bubble that follows a character. Awake binds the
 * UiWorldAnchor to a helper scene object, and following means copying the character's position
 * onto that helper, at once in ShowInfo and again in each LateUpdate. ShowInfo and HideInfo switch
 * the owner object and the followed character together. The helper is made on first use and
 * destroyed with this component.
 */
#include "game/people/OrderInfo.h"

#include <string>

#include "engine/content/ComponentRegistry.h"
#include "engine/content/Validation.h"
#include "engine/core/Runtime.h"
#include "engine/ui/UiWorldAnchor.h"

namespace game {

STACKSERVE_REGISTER_COMPONENT(OrderInfo);

void OrderInfo::DeclareFields(engine::FieldVisitor& fields) {
    Behaviour::DeclareFields(fields);
    fields.Field("iconImage", iconImage);
    fields.Field("amountText", amountText);
    fields.Field("displayOffset", displayOffset);
}

void OrderInfo::Validate(engine::ValidationContext& context) const {
    Behaviour::Validate(context);
    context.Require("amountText", amountText.Get() != nullptr,
                    "name the UiText that shows how many items are wanted");
    if (Owner().GetComponent<engine::UiWorldAnchor>() == nullptr) {
        context.Error("displayOffset",
                      "an order bubble follows its character through a UiWorldAnchor on its "
                      "own object: add one");
    }
}

void OrderInfo::Awake() {
    if (auto* anchor = Owner().GetComponent<engine::UiWorldAnchor>()) {
        anchor->SetTarget(Tracker());
        anchor->SetWorldOffset(displayOffset);
    }
}

void OrderInfo::Start() {
    HideInfo();
}

void OrderInfo::OnDestroy() {
    // Read through the reference rather than Tracker(), which would create a new helper during
    // teardown when none exists.
    if (engine::SceneObject* point = tracker.Get()) {
        engine::Destroy(*point);
    }
}

engine::SceneObject* OrderInfo::Tracker() {
    if (engine::SceneObject* point = tracker.Get()) {
        return point;
    }
    engine::SceneObject& point = engine::SceneObject::Create(Owner().Name() + "Point");
    tracker = &point;
    return &point;
}

void OrderInfo::ShowInfo(engine::SceneObject& who, int32_t amount) {
    Owner().SetActive(true);
    displayer = &who;
    if (engine::SceneObject* icon = iconImage.Get()) {
        // An amount of 3 shows the icon beside "3"; 0 or -1 switches the icon off and the label to
        // the no-seat text.
        icon->SetActive(amount > 0);
    }
    if (engine::UiText* label = amountText.Get()) {
        label->SetText(amount <= 0 ? std::string(NoSeatText) : std::to_string(amount));
    }
    if (auto* anchor = Owner().GetComponent<engine::UiWorldAnchor>()) {
        anchor->SetWorldOffset(displayOffset);
    }
    // Placed now rather than left to LateUpdate, so the helper does not keep the previous
    // character's position until then.
    PlaceTracker();
}

void OrderInfo::HideInfo() {
    Owner().SetActive(false);
    displayer.Reset();
}

void OrderInfo::LateUpdate() {
    PlaceTracker();
}

void OrderInfo::PlaceTracker() {
    engine::SceneObject* who = displayer.Get();
    engine::SceneObject* point = Tracker();
    if (who == nullptr || point == nullptr) {
        return;
    }
    point->GetTransform().SetPosition(who->GetTransform().Position());
}

}  // namespace game
