/*
 * Lays items out in a centred grid of rows and layers and hands them from the top to a player
 * standing on the pile. Awake fixes the centring offset that AddObject relies on, and Start may
 * replace the layer height. Update runs a timer that calls the virtual Drop, so a derived pile can
 * change what a hand-out does while keeping the pace. The same update moves the tutorial arrow on
 * to the counter stack.
 */
#include "game/carrying/ObjectPile.h"

#include <algorithm>
#include <cmath>

#include "engine/content/ComponentRegistry.h"
#include "engine/content/Fields.h"
#include "engine/content/Validation.h"
#include "engine/core/Time.h"
#include "engine/platform/SettingsStore.h"
#include "engine/tween/Tween.h"
#include "game/carrying/ObjectStack.h"
#include "game/carrying/WobblingStack.h"
#include "game/core/AudioManager.h"
#include "game/core/RestaurantManager.h"

namespace game {

STACKSERVE_REGISTER_COMPONENT(ObjectPile);

namespace {

// The tutorial runs until the first item is put on a counter stack.
bool TutorialRunning() {
    // A key never stored reads as 0, so a fresh save counts as running.
    return engine::SettingsStore::Shared().GetInt(ObjectStack::TutorialKey, 0) == 0;
}

}  // namespace

void ObjectPile::DeclareFields(engine::FieldVisitor& fields) {
    Interactable::DeclareFields(fields);
    fields.Field("stackType", stackType, StackTypeNames());
    fields.Field("length", length);
    fields.Field("width", width);
    fields.Field("spacing", spacing);
    fields.Field("dropInterval", dropInterval);
    fields.Field("arrowinde", arrowinde);
}

void ObjectPile::Validate(engine::ValidationContext& context) const {
    Interactable::Validate(context);
    if (length < 1) {
        context.Error("length", "a row holds 1 item or more, got " + std::to_string(length));
    }
    if (width < 1) {
        context.Error("width", "a layer holds 1 row or more, got " + std::to_string(width));
    }
    // Written as a negation so that NaN, which fails the comparison, is rejected too.
    if (!(dropInterval >= 0.0f) || !std::isfinite(dropInterval)) {
        context.Error("dropInterval", "the time between two hand-outs is 0 seconds or more, got " +
                                          std::to_string(dropInterval));
    }
}

void ObjectPile::Awake() {
    // Half the span between the first and last item: 3 items at spacing 0.5 give 0.5, so AddObject
    // places them at -0.5, 0 and 0.5.
    pileCenter = engine::Vector3(spacing.x * static_cast<float>(length - 1) * 0.5f, 0.0f,
                                 spacing.z * static_cast<float>(width - 1) * 0.5f);
    // Without a tutorial the pile forgets its arrow, which keeps the look the scene gave it.
    if (!arrowinde || !TutorialRunning()) {
        arrowinde = nullptr;
    } else {
        arrowinde->SetActive(true);
    }
}

void ObjectPile::Start() {
    if (RestaurantManager* manager = RestaurantManager::Instance()) {
        // Only the height between layers changes, so the centre worked out in Awake stays valid.
        spacing.y = manager->GetStackOffset(stackType);
    }
}

engine::Vector3 ObjectPile::PeakPoint() const {
    return GetTransform().Position() +
           engine::Vector3(0.0f, spacing.y * static_cast<float>(Count()), 0.0f);
}

void ObjectPile::AddObject(engine::SceneObject& obj) {
    objects.emplace_back(obj);
    // Content keeps these at 1 or more; a pile built in code gets one column rather than a
    // division by zero.
    const int rowLength = std::max(length, 1);
    const int rows = std::max(width, 1);
    // With length 3 and width 2, index 7 lands in column 1 (7 % 3), layer 1 (7 / 6) and row 0 (7 /
    // 3 = 2, then 2 % 2).
    const int index = Count() - 1;
    const engine::Vector3 offset(
        spacing.x * static_cast<float>(index % rowLength) - pileCenter.x,
        spacing.y * static_cast<float>(index / (rowLength * rows)),
        spacing.z * static_cast<float>((index / rowLength) % rows) - pileCenter.z);
    obj.GetTransform().SetPosition(GetTransform().Position() + offset);
}

engine::SceneObject* ObjectPile::TakeTop() {
    // Entries whose object is gone are discarded on the way down, so the caller gets a live
    // object, or nullptr when none remains.
    while (!objects.empty()) {
        engine::SceneObject* top = objects.back().Get();
        objects.pop_back();
        if (top != nullptr) {
            return top;
        }
    }
    return nullptr;
}

void ObjectPile::RemoveAndStackObject(WobblingStack& stack) {
    if (engine::SceneObject* item = TakeTop()) {
        engine::Tweens::Kill(*item);  // it may still be flying onto the pile
        stack.AddToStack(*item, stackType);
    }
}

void ObjectPile::Drop() {
    PlayerController* carrier = player();
    WobblingStack* stack = carrier ? carrier->Stack() : nullptr;
    if (stack == nullptr || objects.empty()) {
        return;
    }
    // A carrier holds one kind at a time: a stack of type None takes this pile's kind, a different
    // kind is refused, and so is a stack already at Capacity.
    const game::StackType carried = stack->GetStackType();
    if ((carried != game::StackType::None && carried != stackType) ||
        stack->Height() >= carrier->Capacity) {
        return;
    }
    const int before = Count();
    RemoveAndStackObject(*stack);
    if (Count() == before) {
        return;
    }
    AudioManager* audio = AudioManager::Instance();
    if (audio == nullptr) {
        return;
    }
    // Other kinds move without a sound.
    if (stackType == game::StackType::Food || stackType == game::StackType::Package) {
        audio->PlaySFX(AudioID::Pop, false);
    } else if (stackType == game::StackType::Trash) {
        audio->PlaySFX(AudioID::Trash, false);
    }
}

void ObjectPile::Update() {
    Interactable::Update();
    // The timer pauses here without being cleared, so time already gathered counts toward the next
    // hand-out.
    if (player() == nullptr || objects.empty()) {
        return;
    }
    // The timer starts again from 0, so a long frame hands out one item, not several.
    dropTimer += engine::Time::DeltaTime();
    if (dropTimer >= dropInterval) {
        dropTimer = 0.0f;
        Drop();
    }
    // Standing on a pile with items is enough to move the arrow on, even if Drop refused the
    // hand-out.
    if (TutorialRunning()) {
        if (engine::SceneObject* arrow = arrowinde.Get()) {
            arrow->SetActive(false);
        }
        // The tutorial moves on to the counter stack, when one has started in this scene.
        if (ObjectStack* counter = ObjectStack::instance()) {
            if (engine::SceneObject* next = counter->arrowind.Get()) {
                next->SetActive(true);
            }
        }
    }
}

}  // namespace game
