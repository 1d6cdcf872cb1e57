#include "game/autoplay/PackChore.h"

#include "engine/core/SceneObject.h"
#include "game/carrying/ObjectPile.h"
#include "game/carrying/ObjectStack.h"
#include "game/people/CarController.h"

namespace game {

namespace {

// Between feeding the table (62) and fetching food (50) while packages are wanted: a car
// at the window waits on them. Otherwise below every other chore but loose change.
constexpr float WantedWorth = 55.0f;
constexpr float SpareWorth = 30.0f;
// Fewer packages than this on the window's stack run low: a car orders up to four.
constexpr int LowStock = 4;

}  // namespace

bool PackChore::CanPack(const PackingTable& table) {
    const WorkingSpot* spot = table.workingSpot.Get();
    const ObjectStack* food = table.foodStack.Get();
    const ObjectPile* pile = table.packagePile.Get();
    return table.Owner().ActiveInHierarchy() && table.UnlockLevel() >= 1 && spot != nullptr &&
           spot->Owner().ActiveInHierarchy() && food != nullptr && food->Count() > 0 &&
           pile != nullptr && pile->Count() < table.PackingCapacity();
}

PackingTable* PackChore::PackableTable(const RestaurantManager& manager) const {
    for (const engine::Ref<PackingTable>& table : tables.Of(manager)) {
        if (table.Get() != nullptr && CanPack(*table)) {
            return table.Get();
        }
    }
    return nullptr;
}

bool PackChore::PackagesWanted(const RestaurantManager& manager) const {
    for (const engine::Ref<DriveThruCounter>& window : windows.Of(manager)) {
        if (window.Get() == nullptr || !window->Owner().ActiveInHierarchy()) {
            continue;
        }
        const ObjectStack* stack = window->packageStack.Get();
        const CarController* head = window->QueuedCar(0);
        if ((head != nullptr && head->HasOrder()) ||
            (stack != nullptr && stack->Count() < LowStock)) {
            return true;
        }
    }
    return false;
}

float PackChore::Worth(const ChoreContext& context) const {
    if (PackableTable(context.manager) == nullptr) {
        return 0.0f;
    }
    return PackagesWanted(context.manager) ? WantedWorth : SpareWorth;
}

void PackChore::Begin(const ChoreContext& context) {
    target = PackableTable(context.manager);
}

const WorkingSpot* PackChore::Spot() const {
    return target.Get() != nullptr ? target->workingSpot.Get() : nullptr;
}

bool PackChore::StillServes() const {
    return target.Get() != nullptr && CanPack(*target);
}

}  // namespace game
