// The restaurant at work: the counter with its queue and order bubble, customers eating at the
// tables with trash and tips left, and the pay point part-paid under the player. The autoplay
// bot plays each from a new restaurant, as a player would, until the moment shows; then it
// lets go and a close-up frames the subject.
#include <string>
#include <vector>

#include "engine/core/Runtime.h"
#include "engine/core/SceneObject.h"
#include "game/carrying/MoneyPile.h"
#include "game/carrying/ObjectPile.h"
#include "game/core/RestaurantManager.h"
#include "game/people/CustomerController.h"
#include "game/people/OrderInfo.h"
#include "game/stations/CounterTable.h"
#include "game/stations/Seating.h"
#include "game/stations/UnlockableBuyer.h"
#include "tools/screenshots/ShotSession.h"
#include "tools/screenshots/Shots.h"

using namespace engine;

namespace screenshots {

namespace {

// Game seconds the bot may play before a moment counts as never coming.
constexpr double PlayLimit = 400.0;
// Close-up distances (world units along the game camera's view; in play it is about 28).
constexpr float CounterDistance = 17.0f;
constexpr float TablesDistance = 18.0f;
constexpr float PayPointDistance = 12.0f;
// Customers in line for the counter shot, the head one ordering, and how many of them the
// framing centres on with the counter (the line runs on out of the picture).
constexpr int QueueShown = 6;
constexpr int QueueFramed = 3;
// The pay point is shot between these shares of its price paid.
constexpr float PaidShareLow = 0.4f;
constexpr float PaidShareHigh = 0.6f;
// Purchases made before the one shot being paid for, so the restaurant around it is furnished.
constexpr int32_t PayPointPurchases = 6;
// A seated customer is at the table it sits at within this (world units).
constexpr float SeatReach = 1.5f;

bool Shown(const Component* component) {
    return component != nullptr && component->Owner().ActiveInHierarchy();
}

// Plays until `moment`; false, saying what never showed, when PlayLimit passes first.
template <class Moment>
bool PlayUntil(ShotSession& session, Moment moment, const std::string& file,
               const std::string& what) {
    session.StartBot();
    if (!session.StepUntil(moment, PlayLimit)) {
        Complain(file + ": " + what + " within " + std::to_string(static_cast<int>(PlayLimit)) +
                 " game seconds of autoplay; not written");
        return false;
    }
    session.StopBot();
    return true;
}

Vector3 Middle(const std::vector<Vector3>& points) {
    Vector3 sum(0.0f);
    for (const Vector3& point : points) {
        sum += point;
    }
    return points.empty() ? sum : sum / static_cast<float>(points.size());
}

// The counter with several customers in line and the order bubble over the head one's head.
bool ShootCounter(const std::string& out) {
    ShotSession session("counter", 3);
    if (!session.Start()) {
        return false;
    }
    const Ref<game::CounterTable> counter = FindObjectOfType<game::CounterTable>(true);
    auto ordering = [&]() -> bool {
        if (!Shown(counter.Get()) || counter->QueueLength() < QueueShown) {
            return false;
        }
        // The player serving, and the front of the line standing at its places.
        if (counter->workingSpot.Get() == nullptr || !counter->workingSpot->HasWorker()) {
            return false;
        }
        for (int index = 0; index < QueueShown; ++index) {
            const game::CustomerController* customer = counter->QueuedCustomer(index);
            if (customer == nullptr || !customer->HasArrived()) {
                return false;
            }
        }
        const game::CustomerController* head = counter->QueuedCustomer(0);
        if (head->OrderCount() <= 0) {
            return false;
        }
        for (const game::OrderInfo* bubble : FindObjectsOfType<game::OrderInfo>()) {
            if (bubble->IsShown() && bubble->Displayer() == &head->Owner()) {
                return true;
            }
        }
        return false;
    };
    if (!PlayUntil(session, ordering, "counter.png",
                   "the player never served a line of " + std::to_string(QueueShown) +
                       " with the order bubble up")) {
        return false;
    }
    std::vector<Vector3> subject{counter->GetTransform().Position(),
                                 counter->workingSpot->GetTransform().Position()};
    for (int index = 0; index < QueueFramed; ++index) {
        subject.push_back(counter->QueuedCustomer(index)->GetTransform().Position());
    }
    session.FrameCloseUp(Middle(subject), CounterDistance);
    return session.Shoot(out + "/counter.png");
}

// Customers eating at one table while another still has the last guests' trash and tips.
bool ShootTables(const std::string& out) {
    ShotSession session("tables", 3);
    if (!session.Start()) {
        return false;
    }
    std::vector<Ref<game::Seating>> tables;
    for (game::Seating* table : FindObjectsOfType<game::Seating>(true)) {
        tables.emplace_back(table);
    }
    auto seatedAt = [](const game::Seating& table) {
        int seated = 0;
        for (const game::CustomerController* customer :
             FindObjectsOfType<game::CustomerController>()) {
            const float apart = Vec3::Distance(customer->GetTransform().Position(),
                                               table.GetTransform().Position());
            seated += customer->ReadyToEat() && apart < SeatReach ? 1 : 0;
        }
        return seated;
    };
    auto moment = [&]() -> bool {
        bool eating = false;
        bool leftBehind = false;
        for (const Ref<game::Seating>& ref : tables) {
            const game::Seating* table = ref.Get();
            if (!Shown(table)) {
                continue;
            }
            const int trash = table->trashPile.Get() ? table->trashPile->Count() : 0;
            const int tips = table->tipMoneyPile.Get() ? table->tipMoneyPile->Count() : 0;
            if (!eating && table->FoodCount() > 0 &&
                table->CustomerCount() == static_cast<int>(table->seats.size()) &&
                seatedAt(*table) == table->CustomerCount()) {
                eating = true;
            } else if (!leftBehind && trash > 0 && tips > 0) {
                leftBehind = true;
            }
        }
        return eating && leftBehind;
    };
    if (!PlayUntil(session, moment, "tables.png",
                   "no table ate while another held trash and tips")) {
        return false;
    }
    // Every table bought, so the dining room reads as a room.
    std::vector<Vector3> dining;
    for (const Ref<game::Seating>& table : tables) {
        if (Shown(table.Get())) {
            dining.push_back(table->GetTransform().Position());
        }
    }
    session.FrameCloseUp(Middle(dining), TablesDistance);
    return session.Shoot(out + "/tables.png");
}

// The pay point about half paid, the player on it and the remaining price counting down.
bool ShootPayPoint(const std::string& out) {
    ShotSession session("paypoint", 3);
    if (!session.Start()) {
        return false;
    }
    const Ref<game::UnlockableBuyer> buyer = FindObjectOfType<game::UnlockableBuyer>(true);
    auto halfPaid = [&]() -> bool {
        const game::RestaurantManager* manager = game::RestaurantManager::Instance();
        if (manager == nullptr || manager->unlockCount() < PayPointPurchases ||
            !Shown(buyer.Get()) || buyer->player() == nullptr || buyer->UnlockPrice() <= 0) {
            return false;
        }
        const float share =
            static_cast<float>(buyer->PaidAmount()) / static_cast<float>(buyer->UnlockPrice());
        return share >= PaidShareLow && share <= PaidShareHigh;
    };
    if (!PlayUntil(session, halfPaid, "paypoint.png",
                   "the player never stood on a half-paid pay point")) {
        return false;
    }
    session.FrameCloseUp(buyer->GetTransform().Position(), PayPointDistance);
    return session.Shoot(out + "/paypoint.png");
}

}  // namespace

bool ShootService(const std::string& out) {
    // Every shot is tried, so one missing picture does not hold back the others.
    const bool counter = ShootCounter(out);
    const bool tables = ShootTables(out);
    const bool payPoint = ShootPayPoint(out);
    return counter && tables && payPoint;
}

}  // namespace screenshots
