// The finished restaurant's staff at work, close up: employees carrying swaying stacks (food to
// the counter, trash to the bin), the drive-thru window serving a lane of cars, and the packing
// table packing food into boxes. Each from a fresh restaurant brought to full strength as a
// player would (FinishedRestaurant), then left running on its own until the moment shows.
#include <string>
#include <vector>

#include "engine/core/Runtime.h"
#include "engine/core/SceneObject.h"
#include "engine/nav/NavAgent.h"
#include "game/carrying/ObjectPile.h"
#include "game/carrying/ObjectStack.h"
#include "game/carrying/WobblingStack.h"
#include "game/people/CarController.h"
#include "game/people/EmployeeController.h"
#include "game/people/OrderInfo.h"
#include "game/stations/DriveThruCounter.h"
#include "game/stations/PackingTable.h"
#include "tools/screenshots/FinishedRestaurant.h"
#include "tools/screenshots/ShotSession.h"
#include "tools/screenshots/Shots.h"

using namespace engine;

namespace screenshots {

namespace {

// Game seconds the finished restaurant may run before a moment counts as never coming.
constexpr double RunLimit = 300.0;
// Close-up distances (world units along the game camera's view; in play it is about 28).
constexpr float EmployeesDistance = 13.0f;
constexpr float DriveThruDistance = 18.0f;
constexpr float PackingDistance = 9.0f;
// The drive-thru is seen from the south, down its lane: from the game's angle the building's
// east wall stands between the camera and the lane (degrees clockwise from north).
constexpr float DriveThruYaw = 0.0f;

// A carrier counts as under way with this many items, walking at least this fast (world units
// per second), so its stack sways, and having got nearer its goal within this (game seconds).
constexpr int CarriedShown = 2;
constexpr float WalkingSpeed = 0.5f;
constexpr double FreshProgress = 1.0;
// The food carrier and the trash carrier are at most this far apart (world units).
constexpr float CarriersApart = 3.0f;

// Cars standing in the lane for the drive-thru shot, the head one at the window, and packages
// waiting on the window's stack.
constexpr int CarsShown = 4;
constexpr int WindowPackages = 2;
// The close-up centres on the window's stack and this many cars from the head of the lane.
constexpr int CarsCentred = 2;

// Stacks fill by items jumping onto them: a moment of full stacks is held this long (game
// seconds), so what they count has landed when the shot is taken.
constexpr double LandedSeconds = 0.6;
// Items on the packing table's food stack and packages on its pile for the packing shot.
constexpr int TableFood = 2;
constexpr int PilePackages = 3;

bool Shown(const Component* component) {
    return component != nullptr && component->Owner().ActiveInHierarchy();
}

Vector3 Middle(const std::vector<Vector3>& points) {
    Vector3 sum(0.0f);
    for (const Vector3& point : points) {
        sum += point;
    }
    return points.empty() ? sum : sum / static_cast<float>(points.size());
}

// `moment`, once it has held for LandedSeconds without a break.
template <class Moment>
auto HeldLanded(Moment moment) {
    return [moment, frames = 0]() mutable {
        frames = moment() ? frames + 1 : 0;
        return frames >= static_cast<int>(LandedSeconds / ShotSession::FrameSeconds);
    };
}

// A fresh restaurant brought to full strength, left running until `moment`; false, saying
// what never showed, when it does not get there or RunLimit passes first.
template <class Moment>
bool RunUntil(ShotSession& session, Moment moment, const std::string& file,
              const std::string& what) {
    if (!session.Start() || !FinishRestaurant(session, file)) {
        return false;
    }
    if (!session.StepUntil(moment, RunLimit)) {
        Complain(file + ": " + what + " within " + std::to_string(static_cast<int>(RunLimit)) +
                 " game seconds of the finished restaurant at work; not written");
        return false;
    }
    return true;
}

// An employee carrying at least CarriedShown items of `kind`, walking and getting somewhere.
bool CarriesUnderWay(const game::EmployeeController& employee, game::StackType kind) {
    const game::WobblingStack* stack = employee.stack.Get();
    const NavAgent* agent = employee.Owner().GetComponent<NavAgent>();
    return employee.CurrentActivity() == kind && stack != nullptr &&
           stack->Count() >= CarriedShown && stack->GetStackType() == kind && agent != nullptr &&
           Vec3::SqrMagnitude(agent->Velocity()) >= WalkingSpeed * WalkingSpeed &&
           employee.SecondsWithoutProgress() < FreshProgress;
}

// One employee carrying food and another carrying trash, passing near each other.
bool ShootEmployees(const std::string& out) {
    ShotSession session("employees", 3);
    std::vector<Vector3> subject;
    auto carrying = [&]() -> bool {
        const std::vector<game::EmployeeController*> employees =
            FindObjectsOfType<game::EmployeeController>();
        for (const game::EmployeeController* food : employees) {
            if (!CarriesUnderWay(*food, game::StackType::Food)) {
                continue;
            }
            for (const game::EmployeeController* trash : employees) {
                const Vector3 foodAt = food->GetTransform().Position();
                const Vector3 trashAt = trash->GetTransform().Position();
                if (CarriesUnderWay(*trash, game::StackType::Trash) &&
                    Vec3::Distance(foodAt, trashAt) <= CarriersApart) {
                    subject = {foodAt, trashAt};
                    return true;
                }
            }
        }
        return false;
    };
    if (!RunUntil(session, carrying, "employees.png",
                  "no employee carrying food passed one carrying trash")) {
        return false;
    }
    session.FrameCloseUp(Middle(subject), EmployeesDistance);
    return session.Shoot(out + "/employees.png");
}

// The drive-thru window with a lane of cars standing, the package bubble over the one at the
// window and packages on the window's stack.
bool ShootDriveThru(const std::string& out) {
    ShotSession session("drivethru", 3);
    Ref<game::DriveThruCounter> window;
    auto serving = [&]() -> bool {
        if (window.Get() == nullptr) {
            window = FindObjectOfType<game::DriveThruCounter>(true);
        }
        const game::DriveThruCounter* drive = window.Get();
        if (!Shown(drive) || drive->QueueLength() < CarsShown ||
            drive->packageStack.Get() == nullptr || drive->packageStack->Count() < WindowPackages) {
            return false;
        }
        for (int index = 0; index < CarsShown; ++index) {
            const game::CarController* car = drive->QueuedCar(index);
            if (car == nullptr || car->IsDriving() || car->IsLeaving() ||
                car->QueueNumber() != index || car->CurrentWaypointIndex() != index) {
                return false;
            }
        }
        const game::CarController* head = drive->QueuedCar(0);
        if (!head->HasOrder() || head->OrderCount() <= 0) {
            return false;
        }
        for (const game::OrderInfo* bubble : FindObjectsOfType<game::OrderInfo>()) {
            if (bubble->IsShown() && bubble->Displayer() == &head->Owner()) {
                return true;
            }
        }
        return false;
    };
    if (!RunUntil(session, HeldLanded(serving), "drivethru.png",
                  "the drive-thru never had " + std::to_string(CarsShown) +
                      " cars standing in its lane, the bubble up and a package to hand over")) {
        return false;
    }
    // The rest of the lane trails off toward the camera.
    std::vector<Vector3> subject{window->packageStack->GetTransform().Position()};
    for (int index = 0; index < CarsCentred; ++index) {
        subject.push_back(window->QueuedCar(index)->GetTransform().Position());
    }
    session.FrameCloseUp(Middle(subject), DriveThruDistance, DriveThruYaw);
    return session.Shoot(out + "/drivethru.png");
}

// The packing table at work: food on its stack, the open box on the table, packages on its pile.
bool ShootPacking(const std::string& out) {
    ShotSession session("packing", 3);
    Ref<game::PackingTable> table;
    auto packing = [&]() -> bool {
        if (table.Get() == nullptr) {
            table = FindObjectOfType<game::PackingTable>(true);
        }
        const game::PackingTable* packer = table.Get();
        return Shown(packer) && packer->UnlockLevel() >= 2 && packer->worker.Get() != nullptr &&
               packer->worker->ActiveInHierarchy() && packer->packageBox.Get() != nullptr &&
               packer->packageBox->ActiveInHierarchy() && packer->foodStack.Get() != nullptr &&
               packer->foodStack->Count() >= TableFood && packer->packagePile.Get() != nullptr &&
               packer->packagePile->Count() >= PilePackages;
    };
    if (!RunUntil(session, HeldLanded(packing), "packing.png",
                  "the packing table's worker never had food to pack with the box out and " +
                      std::to_string(PilePackages) + " packages on the pile")) {
        return false;
    }
    session.FrameCloseUp(
        Middle({table->GetTransform().Position(), table->packagePile->GetTransform().Position()}),
        PackingDistance);
    return session.Shoot(out + "/packing.png");
}

}  // namespace

bool ShootAtWork(const std::string& out) {
    // Every shot is tried, so one missing picture does not hold back the others.
    const bool employees = ShootEmployees(out);
    const bool driveThru = ShootDriveThru(out);
    const bool packing = ShootPacking(out);
    return employees && driveThru && packing;
}

}  // namespace screenshots
