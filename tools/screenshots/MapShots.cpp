// The restaurant map over a finished first restaurant: its own button and the second one's
// open, the third locked. The build lists only the first restaurant so far, so the shot's build
// list names the next two as well; they are only shown, never entered.
#include <algorithm>
#include <string>

#include "engine/core/Runtime.h"
#include "game/core/RestaurantData.h"
#include "game/core/RestaurantManager.h"
#include "game/core/SaveSystem.h"
#include "game/ui/Map.h"
#include "tools/screenshots/ShotSession.h"
#include "tools/screenshots/Shots.h"

using namespace engine;

namespace screenshots {

namespace {

// Restaurants the map shows.
constexpr int MapRestaurants = 3;

// The shipped build list with the map's later restaurants named after it.
class BuildWithLaterRestaurants final : public SceneSource {
public:
    SceneSource* shipped = nullptr;

    int SceneCount() const override { return std::max(shipped->SceneCount(), MapRestaurants + 1); }
    std::string SceneName(int buildIndex) const override {
        if (buildIndex < shipped->SceneCount()) {
            return shipped->SceneName(buildIndex);
        }
        return buildIndex <= MapRestaurants ? game::Map::RestaurantName(buildIndex) : "";
    }
    bool BuildScene(int buildIndex, Scene& scene) override {
        return buildIndex < shipped->SceneCount() && shipped->BuildScene(buildIndex, scene);
    }
};

}  // namespace

bool ShootMap(const std::string& out) {
    BuildWithLaterRestaurants build;
    ShotSession session("map", 3);
    if (!session.Start()) {
        return false;
    }
    // Restaurant01 finished: every purchase made, saved as a player's would be.
    const game::RestaurantManager* manager = game::RestaurantManager::Instance();
    game::RestaurantData finished("Restaurant01", manager ? manager->GetMoney() : 0);
    finished.UnlockCount = manager ? static_cast<int32_t>(manager->unlockables.size()) : 0;
    finished.IsUnlocked = true;
    if (!game::SaveSystem::SaveData(finished, "Restaurant01") ||
        !session.Runtime().LoadSceneNow(session.Runtime().ActiveScene().BuildIndex())) {
        Complain("map.png: cannot save and reopen a finished Restaurant01; not written");
        return false;
    }
    build.shipped = session.Runtime().GetSceneSource();
    session.Runtime().SetSceneSource(&build);
    session.Step(30);
    bool ok = session.Tap("Canvas/MapButton");
    session.Step(10);
    ok = session.Shoot(out + "/map.png") && ok;
    session.Runtime().SetSceneSource(build.shipped);
    return ok;
}

}  // namespace screenshots
