#include "tools/screenshots/FinishedRestaurant.h"

#include <cstdint>

#include "engine/core/Runtime.h"
#include "engine/core/SceneObject.h"
#include "game/core/RestaurantManager.h"
#include "game/player/PlayerController.h"

using namespace engine;

namespace screenshots {

namespace {

constexpr const char* PayPointPath = "CounterArea/PayPoint";
constexpr const char* StaffZonePath = "CounterArea/StaffDesk/PanelZone";
constexpr const char* StaffPanelPath = "Canvas/StaffPanel";
// Game seconds one purchase may take on the pay point (a full payment takes about 3).
constexpr double PurchaseLimit = 10.0;
constexpr int32_t HiringMoney = 5000;  // more than the five levels' prices together

}  // namespace

bool FinishRestaurant(ShotSession& session, const std::string& file) {
    game::RestaurantManager* manager = game::RestaurantManager::Instance();
    game::PlayerController* player = game::PlayerController::instance();
    SceneObject* payPoint = session.Runtime().ActiveScene().FindByPath(PayPointPath);
    SceneObject* staffZone = session.Runtime().ActiveScene().FindByPath(StaffZonePath);
    if (manager == nullptr || player == nullptr || payPoint == nullptr || staffZone == nullptr) {
        Complain(file + ": the restaurant lacks its manager, player, pay point or " +
                 std::string(StaffZonePath) + "; not written");
        return false;
    }
    player->flag = true;  // placed by the shot, not walked
    const auto listed = static_cast<int32_t>(manager->unlockables.size());
    for (int32_t purchase = manager->unlockCount(); purchase < listed; ++purchase) {
        manager->AdjustMoney(manager->UnlockPrice());
        auto bought = [&] { return manager->unlockCount() > purchase; };
        auto standOnPayPoint = [&] {
            player->GetTransform().SetPosition(payPoint->GetTransform().Position());
            return bought();
        };
        if (!session.StepUntil(standOnPayPoint, PurchaseLimit)) {
            Complain(file + ": purchase " + std::to_string(purchase + 1) + " of " +
                     std::to_string(listed) + " was not bought on the pay point; not written");
            return false;
        }
        // Off the pay point and back, so its next payment starts afresh.
        player->GetTransform().SetPosition(PlayerWaits);
        session.Step(2);
    }
    if (!manager->Data().IsUnlocked) {
        Complain(file + ": every purchase bought, yet the restaurant is not finished");
        return false;
    }

    // Hiring as a player does: stand at the desk, tap the panel's Hire button, close it. The
    // rows judge what the balance affords as the panel opens, so the money comes first.
    manager->AdjustMoney(HiringMoney);
    player->GetTransform().SetPosition(staffZone->GetTransform().Position());
    session.Step(3);
    SceneObject* panel = session.Runtime().ActiveScene().FindByPath(StaffPanelPath);
    if (panel == nullptr || !panel->ActiveInHierarchy()) {
        Complain(file + ": the staff panel did not open at the staff desk; not written");
        return false;
    }
    bool ok = true;
    for (int hire = 0; hire < Hired; ++hire) {
        ok = session.Tap(std::string(StaffPanelPath) + "/Window/EmployeeAmount/BuyButton") && ok;
    }
    ok = session.Tap(std::string(StaffPanelPath) + "/Window/CloseButton") && ok;
    if (!ok || manager->GetUpgradeLevel(game::Upgrade::EmployeeAmount) != Hired) {
        Complain(file + ": the staff panel's Hire button did not hire; not written");
        return false;
    }
    player->GetTransform().SetPosition(PlayerWaits);
    return true;
}

}  // namespace screenshots
