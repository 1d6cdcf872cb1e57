// What serving at the counter and at the drive-thru window share: stand on a station's working
// spot while it has someone to serve and something to serve them, giving way to work worth
// more (money to collect, a purchase to pay), and end once nothing can be served.
#pragma once

#include "game/autoplay/Chore.h"
#include "game/zones/WorkingSpot.h"

namespace game {

class WorkingSpotChore : public Chore {
public:
    bool Goal(const ChoreContext& context, engine::Vector3& goal) const override;
    bool IsThere(const ChoreContext& context) const override;
    ChoreState Work(ChoreContext& context) override;
    bool YieldsToBetter() const override { return true; }

protected:
    // The working spot of the station chosen; nullptr when it is gone.
    virtual const WorkingSpot* Spot() const = 0;
    // The station chosen can still serve someone from its spot.
    virtual bool StillServes() const = 0;
};

}  // namespace game
