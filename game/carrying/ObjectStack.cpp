#include "game/carrying/ObjectStack.h"

#include <cmath>

#include "engine/content/ComponentRegistry.h"
#include "engine/content/Fields.h"
#include "engine/content/Validation.h"
#include "engine/core/Time.h"
#include "engine/platform/SettingsStore.h"
#include "engine/tween/Tween.h"
#include "game/carrying/WobblingStack.h"
#include "game/core/AudioManager.h"
#include "game/core/RestaurantManager.h"

namespace game {

STACKSERVE_REGISTER_COMPONENT(ObjectStack);

engine::Ref<ObjectStack> ObjectStack::current;

namespace {
constexpr float JumpPower = 5.0f;
constexpr float JumpSeconds = 0.3f;
}  // namespace

void ObjectStack::DeclareFields(engine::FieldVisitor& fields) {
    Interactable::DeclareFields(fields);
    fields.Field("stackType", stackType, StackTypeNames());
    fields.Field("stackInterval", stackInterval);
    fields.Field("arrowind", arrowind);
    // A stack bought before its station (the counter) needs its limit from content.
    fields.Field("MaxStack", MaxStack);
}

void ObjectStack::Validate(engine::ValidationContext& context) const {
    Interactable::Validate(context);
    if (!(stackInterval >= 0.0f) || !std::isfinite(stackInterval)) {
        context.Error("stackInterval", "the time between two takes is 0 seconds or more, got " +
                                           std::to_string(stackInterval));
    }
}

void ObjectStack::Start() {
    current = this;
    RestaurantManager* manager = RestaurantManager::Instance();
    stackOffset = manager ? manager->GetStackOffset(stackType) : 0.0f;
}

void ObjectStack::Update() {
    Interactable::Update();
    // The timer starts again from 0 whether or not the player is there: one item per
    // interval at most, whatever the frame time.
    stackTimer += engine::Time::DeltaTime();
    if (stackTimer < stackInterval) {
        return;
    }
    stackTimer = 0.0f;
    PlayerController* carrier = player();
    WobblingStack* stack = carrier ? carrier->Stack() : nullptr;
    if (stack == nullptr || stack->GetStackType() != stackType || stack->Count() == 0 ||
        Count() >= MaxStack) {
        return;
    }
    if (engine::SceneObject* item = stack->RemoveFromStack()) {
        AddToStack(*item);
        if (AudioManager* audio = AudioManager::Instance()) {
            audio->PlaySFX(AudioID::Pop, false);
        }
    }
}

void ObjectStack::AddToStack(engine::SceneObject& obj) {
    if (engine::SceneObject* arrow = arrowind.Get()) {
        arrow->SetActive(false);
    }
    engine::SettingsStore& settings = engine::SettingsStore::Shared();
    if (settings.GetInt(TutorialKey, 0) != 1) {
        settings.SetInt(TutorialKey, 1);  // each change is a file write: only the first
    }
    objects.emplace_back(obj);
    const engine::Vector3 level =
        GetTransform().Position() +
        engine::Vec3::Up * (stackOffset * static_cast<float>(Count() - 1));
    engine::Tweens::Kill(obj);  // whatever moved it before, it goes to this column now
    engine::Tweens::Jump(obj, level, JumpPower, 1, JumpSeconds);
}

engine::SceneObject* ObjectStack::RemoveFromStack() {
    while (!objects.empty()) {
        engine::SceneObject* top = objects.back().Get();
        objects.pop_back();
        if (top != nullptr) {
            engine::Tweens::Kill(*top);  // stops mid-air; the caller moves it on
            return top;
        }
    }
    return nullptr;
}

}  // namespace game
