// The order bubble over the character at the head of a queue: the icon of what it wants and
// how many it still wants, or "NO SEAT!" once its order is complete. A scene has two, the
// manager's food and package bubbles; showing one for another character moves it there.
#pragma once

#include <cstdint>
#include <string>

#include "engine/content/Fields.h"
#include "engine/core/Behaviour.h"
#include "engine/core/Math.h"
#include "engine/core/SceneObject.h"
#include "engine/ui/UiText.h"

namespace game {

class OrderInfo : public engine::Behaviour {
public:
    // Text shown once nothing more is wanted.
    static constexpr const char* NoSeatText = "NO SEAT!";

    // Designer fields
    engine::ObjectRef iconImage;                      // shown while an amount is pending
    engine::Ref<engine::UiText> amountText;           // the amount or the no-seat message
    engine::Vector3 displayOffset{0.0f, 2.5f, 0.0f};  // world units above the character

    // Follows `displayer` from now on and shows `amount` (items still wanted; 0 or less shows
    // the no-seat message without the icon).
    void ShowInfo(engine::SceneObject& displayer, int32_t amount);
    void HideInfo();

    // The character followed; nullptr while hidden or once it is gone.
    engine::SceneObject* Displayer() const { return displayer.Get(); }
    bool IsShown() const { return Owner().ActiveInHierarchy(); }

    void DeclareFields(engine::FieldVisitor& fields) override;
    void Validate(engine::ValidationContext& context) const override;
    void Awake() override;
    void Start() override;
    // After every frame tick, so the bubble sits over where the character is this frame.
    void LateUpdate() override;
    void OnDestroy() override;

private:
    // The world point the bubble's anchor projects. It stays put once the character is gone,
    // so a bubble left over a destroyed character stays where it was last placed.
    engine::SceneObject* Tracker();
    void PlaceTracker();

    engine::ObjectRef displayer;
    engine::ObjectRef tracker;
};

}  // namespace game
