// Packs at the packing table: stands on its working spot while it has food to pack and room
// on its package pile. From level 2 a hired figure packs and the spot is put away, so the
// chore is not needed.
#pragma once

#include "engine/core/Object.h"
#include "game/autoplay/RestaurantObjects.h"
#include "game/autoplay/WorkingSpotChore.h"
#include "game/stations/DriveThruCounter.h"
#include "game/stations/PackingTable.h"

namespace game {

class PackChore final : public WorkingSpotChore {
public:
    std::string_view Name() const override { return "pack at the packing table"; }
    // Well worth it while the drive-thru is short of packages (a car at its window, or fewer
    // on its stack than a car may order), little otherwise: packing ties the player down.
    float Worth(const ChoreContext& context) const override;
    void Begin(const ChoreContext& context) override;

    // The table packs only while the player stands on its spot (level 1), is shown, has food
    // on its stack and room on its package pile.
    static bool CanPack(const PackingTable& table);

protected:
    const WorkingSpot* Spot() const override;
    bool StillServes() const override;

private:
    // The first table that can pack now; nullptr when none can.
    PackingTable* PackableTable(const RestaurantManager& manager) const;
    // Packages the drive-thru is waiting for: a car orders, or its stack runs low.
    bool PackagesWanted(const RestaurantManager& manager) const;

    RestaurantObjects<PackingTable> tables;
    RestaurantObjects<DriveThruCounter> windows;
    engine::Ref<PackingTable> target;
};

}  // namespace game
