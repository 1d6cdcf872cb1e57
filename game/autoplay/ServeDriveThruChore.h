// Serves at the drive-thru window: stands on its working spot while the car at the window
// wants packages and the window's package stack holds some. From level 2 a hired figure
// serves and the spot is put away, so the chore is not needed. Once there it also waits for
// the next car driving up to the window.
#pragma once

#include "engine/core/Object.h"
#include "game/autoplay/RestaurantObjects.h"
#include "game/autoplay/WorkingSpotChore.h"
#include "game/stations/DriveThruCounter.h"

namespace game {

class ServeDriveThruChore final : public WorkingSpotChore {
public:
    std::string_view Name() const override { return "serve the drive-thru"; }
    // A little above serving at the counter, as a car pays more per package than a customer
    // per item; less while the player carries packages the window has room for, so they go
    // onto its stack first.
    float Worth(const ChoreContext& context) const override;
    void Begin(const ChoreContext& context) override;

    // The window works only while the player stands on its spot (level 1), is shown, has a
    // car at the window with an order still open, and packages on its stack.
    static bool CanServe(const DriveThruCounter& window);

protected:
    const WorkingSpot* Spot() const override;
    bool StillServes() const override;

private:
    // The first window that can serve now; nullptr when none can.
    DriveThruCounter* ServableWindow(const RestaurantManager& manager) const;

    RestaurantObjects<DriveThruCounter> windows;
    engine::Ref<DriveThruCounter> target;
};

}  // namespace game
