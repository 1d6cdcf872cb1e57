// The restaurant finished: every purchase of the list bought on the pay point, five employees (the
// most) hired at the staff desk's panel, then two and a half minutes of the restaurant running on
// its own (the counter's, packing table's and drive-thru's workers, the employees, customers and
// cars), framed from high up so the whole building and the drive-thru lane show.
#include <string>

#include "engine/core/Runtime.h"
#include "engine/core/SceneObject.h"
#include "engine/render/VirtualCamera.h"
#include "game/core/RestaurantManager.h"
#include "game/player/PlayerController.h"
#include "tools/screenshots/ShotSession.h"
#include "tools/screenshots/Shots.h"

using namespace engine;

namespace screenshots {

namespace {

constexpr const char* PayPointPath = "CounterArea/PayPoint";
constexpr const char* StaffZonePath = "CounterArea/StaffDesk/PanelZone";
constexpr const char* StaffPanelPath = "Canvas/StaffPanel";
// Game seconds one purchase may take on the pay point (a full payment takes about 3).
constexpr double PurchaseLimit = 10.0;
// Employees hired for the shot, and game seconds of the restaurant at work before it.
constexpr int Hired = 5;
constexpr int32_t HiringMoney = 5000;  // more than the five levels' prices together
constexpr double RunSeconds = 150.0;
// Where the player waits meanwhile, out of everyone's way.
const Vector3 PlayerWaits(-8.0f, 0.0f, -3.0f);
// The overview looks north and down on this point from this far (world units), so the
// building's width and the drive-thru window fill the portrait frame's width.
const Vector3 OverviewCentre(0.8f, 0.0f, -0.5f);
constexpr float OverviewDistance = 58.0f;
constexpr float OverviewPitch = 62.0f;  // degrees below the horizon
constexpr float OverviewYaw = 0.0f;     // degrees clockwise from north, seen from above

// Cuts to a camera of its own for the overview; the game camera's angle shows too little of
// the building's width in a portrait frame.
void CutToOverview(ShotSession& session) {
    SceneObject& overview = SceneObject::Create("OverviewCamera");
    Transform& transform = overview.GetTransform();
    transform.SetEulerAngles(Vector3(OverviewPitch, OverviewYaw, 0.0f));
    transform.SetPosition(OverviewCentre - transform.Forward() * OverviewDistance);
    overview.AddComponent<VirtualCamera>().blendSeconds = 0.0f;  // enabled last: the live view
    session.Step(1);
}

}  // namespace

bool ShootFinished(const std::string& out) {
    ShotSession session("finished", 3);
    if (!session.Start()) {
        return false;
    }
    game::RestaurantManager* manager = game::RestaurantManager::Instance();
    game::PlayerController* player = game::PlayerController::instance();
    SceneObject* payPoint = session.Runtime().ActiveScene().FindByPath(PayPointPath);
    SceneObject* staffZone = session.Runtime().ActiveScene().FindByPath(StaffZonePath);
    if (manager == nullptr || player == nullptr || payPoint == nullptr || staffZone == nullptr) {
        Complain("finished.png: Restaurant01 lacks its manager, player, pay point or " +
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
            Complain("finished.png: purchase " + std::to_string(purchase + 1) + " of " +
                     std::to_string(listed) + " was not bought on the pay point; not written");
            return false;
        }
        // Off the pay point and back, so its next payment starts afresh.
        player->GetTransform().SetPosition(PlayerWaits);
        session.Step(2);
    }
    if (!manager->Data().IsUnlocked) {
        Complain("finished.png: every purchase bought, yet the restaurant is not finished");
        return false;
    }

    // Hiring as a player does: stand at the desk, tap the panel's Hire button, close it. The
    // rows judge what the balance affords as the panel opens, so the money comes first.
    manager->AdjustMoney(HiringMoney);
    player->GetTransform().SetPosition(staffZone->GetTransform().Position());
    session.Step(3);
    SceneObject* panel = session.Runtime().ActiveScene().FindByPath(StaffPanelPath);
    if (panel == nullptr || !panel->ActiveInHierarchy()) {
        Complain("finished.png: the staff panel did not open at the staff desk; not written");
        return false;
    }
    bool ok = true;
    for (int hire = 0; hire < Hired; ++hire) {
        ok = session.Tap(std::string(StaffPanelPath) + "/Window/EmployeeAmount/BuyButton") && ok;
    }
    ok = session.Tap(std::string(StaffPanelPath) + "/Window/CloseButton") && ok;
    if (!ok || manager->GetUpgradeLevel(game::Upgrade::EmployeeAmount) != Hired) {
        Complain("finished.png: the staff panel's Hire button did not hire; not written");
        return false;
    }
    player->GetTransform().SetPosition(PlayerWaits);
    session.Step(static_cast<int>(RunSeconds / ShotSession::FrameSeconds));
    CutToOverview(session);
    return session.Shoot(out + "/finished.png");
}

}  // namespace screenshots
