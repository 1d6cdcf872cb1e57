// The restaurant map: a panel with one button per restaurant, in restaurant order. A restaurant
// is open once the one before it is finished (the first always is) and the build lists its
// scene; a locked button shows the lock picture and takes no presses. Pressing an open button
// hides the map and travels there through the restaurant manager (the running one: only hides).
#pragma once

#include <string>
#include <vector>

#include "engine/content/Fields.h"
#include "engine/core/Behaviour.h"
#include "engine/ui/UiButton.h"
#include "engine/ui/UiImage.h"

namespace game {

class Map : public engine::Behaviour {
public:
    // Record names put a 0 before the number ("Restaurant0" + 1 is "Restaurant01"), so only
    // restaurants 1 to 9 have names saved files can be found by.
    static constexpr int MaxRestaurants = 9;

    // Designer fields
    // One per restaurant: the button at position p (from 0) opens restaurant p + 1. Each has a
    // UiImage beside it, the picture that the lock replaces.
    std::vector<engine::Ref<engine::UiButton>> mapButtons;
    engine::UiSprite lockedSprite = engine::UiSprite::Lock;

    // The scene name and record name of restaurant `number` (its build index), [1, 9].
    static std::string RestaurantName(int number);
    // Whether restaurant `number` may be entered: the first always, another once the previous
    // one's record says it is finished. Reads that record from storage on every call.
    static bool IsUnlocked(int number);
    // Whether the running build has restaurant `number`'s scene at its build index.
    static bool IsInBuild(int number);

    // Hooks
    void DeclareFields(engine::FieldVisitor& fields) override;
    void Validate(engine::ValidationContext& context) const override;
    void Awake() override;
    void OnEnable() override;
    void Start() override;

private:
    // Each button's own picture, remembered on creation before any lock replaced it.
    std::vector<engine::UiSprite> mapButtonSprites;

    void Refresh();
    void PressButton(int position);
};

}  // namespace game
