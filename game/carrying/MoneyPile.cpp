#include "game/carrying/MoneyPile.h"

#include <limits>
#include <string>

#include "engine/content/ComponentRegistry.h"
#include "engine/content/Fields.h"
#include "engine/content/Validation.h"
#include "engine/core/Log.h"
#include "engine/tween/Tween.h"
#include "game/core/AudioManager.h"
#include "game/core/PoolManager.h"
#include "game/core/RestaurantManager.h"

namespace game {

STACKSERVE_REGISTER_COMPONENT(MoneyPile);

namespace {
// From this many shown notes on, a step takes collectMultiplier notes.
constexpr int LargePile = 9;
constexpr float SmallPileStepSeconds = 0.03f;
// The show notes' arc to the player.
constexpr float FlightRise = 2.0f;
constexpr float FlightPower = 3.0f;
constexpr float FlightSeconds = 0.5f;
}  // namespace

void MoneyPile::DeclareFields(engine::FieldVisitor& fields) {
    ObjectPile::DeclareFields(fields);
    fields.Field("maxPile", maxPile);
    fields.Field("collectMultiplier", collectMultiplier);
}

void MoneyPile::Validate(engine::ValidationContext& context) const {
    ObjectPile::Validate(context);
    if (maxPile < 0) {
        context.Error("maxPile", "a pile shows 0 notes or more, got " + std::to_string(maxPile));
    }
    if (collectMultiplier < 1) {
        context.Error("collectMultiplier", "a collection step takes 1 note or more, got " +
                                               std::to_string(collectMultiplier));
    }
    // The manager files piles by kind for the employees: a money pile of a kind would send
    // them to carry notes around.
    if (stackType != StackType::None) {
        context.Error("stackType",
                      "a money pile holds notes, not carried items: leave "
                      "\"stackType\" out (None)");
    }
}

int32_t MoneyPile::collectRate() const {
    return Count() < LargePile ? 1 : collectMultiplier;
}

// ---- Paying -------------------------------------------------------------------------------

void MoneyPile::AddMoney() {
    engine::SceneObject* note = Count() < maxPile ? SpawnNote() : nullptr;
    if (note != nullptr) {
        AddObject(*note);
    } else {
        AddHidden();  // a full pile, or no note to show: the money is kept all the same
    }
    if (!IsCollectingMoney() && player() != nullptr) {
        StartRoutine(CollectMoney());
    }
}

void MoneyPile::AddHidden() {
    if (hiddenMoney == std::numeric_limits<int32_t>::max()) {
        CreditHidden();  // rather than overflow the count
    }
    if (hiddenMoney < std::numeric_limits<int32_t>::max()) {
        hiddenMoney += 1;
    }
}

engine::SceneObject* MoneyPile::SpawnNote() {
    PoolManager* pools = PoolManager::Instance();
    if (pools == nullptr) {
        return nullptr;
    }
    return pools->SpawnObject(NoteKey);
}

void MoneyPile::ReturnNote(engine::SceneObject& note) {
    if (PoolManager* pools = PoolManager::Instance()) {
        pools->ReturnObject(note);
    } else {
        note.SetActive(false);
    }
}

// ---- Collecting ---------------------------------------------------------------------------

void MoneyPile::OnPlayerEnter() {
    StartRoutine(CollectMoney());
}

void MoneyPile::CreditHidden() {
    if (hiddenMoney == 0) {
        return;
    }
    RestaurantManager* manager = RestaurantManager::Instance();
    if (manager == nullptr) {
        return;
    }
    manager->AdjustMoney(hiddenMoney);
    hiddenMoney = 0;
}

engine::Routine MoneyPile::CollectMoney() {
    RestaurantManager* manager = RestaurantManager::Instance();
    if (manager == nullptr) {
        if (!warnedNoManager) {
            warnedNoManager = true;
            engine::Log::Warning("MoneyPile on '" + Owner().Path() +
                                 "': there is no RestaurantManager to credit the notes to; "
                                 "they stay on the pile. Add one to the scene.");
        }
        co_return;
    }
    ++runningCollections;
    CreditHidden();
    while (player() != nullptr && Count() > 0) {
        for (int32_t taken = 0; taken < collectRate(); ++taken) {
            engine::SceneObject* note = TakeTop();
            if (note == nullptr) {
                break;
            }
            ReturnNote(*note);
            manager->AdjustMoney(1);
        }
        if (collectRate() > 1) {
            co_await engine::NextFrame();
        } else {
            co_await engine::WaitForSeconds(SmallPileStepSeconds);
        }
        // The manager may have gone with its scene while this waited.
        manager = RestaurantManager::Instance();
        if (manager == nullptr) {
            break;
        }
    }
    --runningCollections;
    // Payments made while the pile was full went to the hidden count during the collection:
    // credit them now, or they would wait for the next visit (or be lost with the scene).
    CreditHidden();
}

void MoneyPile::OnDisable() {
    ObjectPile::OnDisable();
    runningCollections = 0;  // deactivation ends the routines
}

void MoneyPile::Drop() {
    PlayerController* carrier = player();
    if (!IsCollectingMoney() || carrier == nullptr) {
        return;
    }
    PoolManager* pools = PoolManager::Instance();
    if (pools != nullptr) {
        if (engine::SceneObject* note = pools->SpawnObject(NoteKey)) {
            engine::SceneObject* top = objects.empty() ? nullptr : objects.back().Get();
            note->GetTransform().SetPosition(top ? top->GetTransform().Position() : PeakPoint());
            const engine::Vector3 target =
                carrier->GetTransform().Position() + engine::Vec3::Up * FlightRise;
            engine::Tweens::Jump(*note, target, FlightPower, 1, FlightSeconds)
                .OnComplete([flying = engine::ObjectRef(note)] {
                    if (engine::SceneObject* landed = flying.Get()) {
                        ReturnNote(*landed);
                    }
                });
        }
    }
    if (AudioManager* audio = AudioManager::Instance()) {
        audio->PlaySFX(AudioID::Money, false);
    }
}

}  // namespace game
