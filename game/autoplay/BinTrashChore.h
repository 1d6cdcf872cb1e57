// Takes the trash the player carries to the bin once no more can be fetched (the player is
// full or the piles are empty), and stands at the bin until all of it is thrown in.
#pragma once

#include "engine/core/Object.h"
#include "game/autoplay/Chore.h"
#include "game/carrying/TrashBin.h"

namespace game {

class BinTrashChore final : public Chore {
public:
    std::string_view Name() const override { return "take trash to the bin"; }
    // Above the food chores: carried trash keeps the player from carrying food.
    float Worth(const ChoreContext& context) const override;
    void Begin(const ChoreContext& context) override;
    bool Goal(const ChoreContext& context, engine::Vector3& goal) const override;
    bool IsThere(const ChoreContext& context) const override;
    ChoreState Work(ChoreContext& context) override;

private:
    engine::Ref<TrashBin> target;
};

}  // namespace game
