// What delivering to the packing table and to the drive-thru share: walk into one stack's zone
// with what the player carries and stand there until the carried stack is empty, or the
// stack is full and nothing has moved for a moment.
#pragma once

#include "engine/core/Object.h"
#include "game/autoplay/Chore.h"
#include "game/carrying/ObjectStack.h"

namespace game {

class DeliverToStackChore : public Chore {
public:
    void Begin(const ChoreContext& context) override;
    bool Goal(const ChoreContext& context, engine::Vector3& goal) const override;
    bool IsThere(const ChoreContext& context) const override;
    ChoreState Work(ChoreContext& context) override;

    // Landed items of `kind` the player carries: 0 while carrying another kind.
    static int Carried(const PlayerController& player, StackType kind);
    // Free places of `stack` when it is there and shown; 0 otherwise.
    static int RoomOn(const ObjectStack* stack);

protected:
    // The stack to walk to now; nullptr when there is none.
    virtual ObjectStack* Target(const RestaurantManager& manager) const = 0;

private:
    engine::Ref<ObjectStack> target;
    double settledSince = -1.0;  // game seconds since nothing more moved; -1 while moving
    int lastHeight = -1;
};

}  // namespace game
