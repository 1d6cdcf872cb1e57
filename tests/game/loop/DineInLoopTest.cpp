// The dine-in loop end to end, played by a scripted player through the joystick only: buy the
// counter, the burger machine and a table at the pay point, fetch burgers, stock the counter,
// serve at the working spot, wait for the guest to eat and leave, bin its trash and collect
// what it paid and tipped. Each step checks the state it should leave, so a broken link fails
// at the step that broke.
#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "engine/audio/AudioSystem.h"
#include "engine/content/ContentLibrary.h"
#include "engine/core/Runtime.h"
#include "engine/core/Transform.h"
#include "engine/input/Input.h"
#include "engine/nav/Navigation.h"
#include "game/autoplay/PathSteering.h"
#include "game/carrying/MoneyPile.h"
#include "game/carrying/ObjectPile.h"
#include "game/carrying/ObjectStack.h"
#include "game/carrying/WobblingStack.h"
#include "game/core/PoolManager.h"
#include "game/core/RestaurantManager.h"
#include "game/core/SaveSystem.h"
#include "game/people/CustomerController.h"
#include "game/player/PlayerController.h"
#include "game/stations/CounterTable.h"
#include "game/stations/Seating.h"
#include "game/zones/Interactable.h"
#include "tests/support/EngineFixture.h"

namespace {

using engine::Vector3;

constexpr int64_t StartingMoney = 300;
constexpr int64_t PurchasesPrice = 75 + 80 + 90;  // counter, machine, table
constexpr int TrashInPool = 10;

// The shipped station templates in a small restaurant of their own. The counter stands at the
// origin, its customers queue toward -z from a spawn point behind it; the player works on the
// +z side: the machine to the left, the one-seat table (every eaten item tips) and the bin to
// the right. The pay point starts anywhere: the manager moves it to the station for sale.
const char* const SceneText = R"({"objects": [
    {"name": "Manager", "components": [{"type": "RestaurantManager",
        "startingMoney": 300, "unlockableBuyer": "PayPoint",
        "unlockables": ["Counter", "BurgerMachine", "Table"],
        "foodOrderInfo": "Canvas/FoodOrderInfo"}]},
    {"name": "Pool", "components": [{"type": "PoolManager", "pools": [
        {"itemTemplate": "Food", "size": 20}, {"itemTemplate": "Money", "size": 100},
        {"itemTemplate": "Trash", "size": 10}]}]},
    {"name": "Floor", "position": [0, 0, -4], "components": [
        {"type": "BoxCollider", "size": [30, 0.2, 34], "center": [0, -0.1, 0]},
        {"type": "NavWalkable", "size": [30, 0.2, 34], "center": [0, -0.1, 0]}]},
    {"template": "Player", "name": "Player", "position": [2, 0, 7]},
    {"template": "Counter", "name": "Counter", "position": [0, 0, 0]},
    {"template": "BurgerMachine", "name": "BurgerMachine", "position": [-4, 0, 6],
     "rotation": [0, 180, 0]},
    {"template": "Table", "name": "Table", "position": [5, 0, 4],
     "overrides": {".": {"Seating": {"seats": ["Table/ChairLeft"], "baseTipChance": 1}}}},
    {"template": "TrashBin", "name": "TrashBin", "position": [9, 0, 4]},
    {"template": "PayPoint", "name": "PayPoint", "position": [0, 0.01, 10]},
    {"name": "Canvas", "components": [{"type": "Canvas"}], "children": [
        {"name": "FoodOrderInfo", "components": [
            {"type": "UiRect", "size": [190, 110, 0]}, {"type": "UiWorldAnchor"},
            {"type": "OrderInfo", "iconImage": "Canvas/FoodOrderInfo/Icon",
             "amountText": "Canvas/FoodOrderInfo/Amount"}],
         "children": [
            {"name": "Icon", "components": [{"type": "UiRect"}, {"type": "UiImage"}]},
            {"name": "Amount", "components": [{"type": "UiRect"}, {"type": "UiText"}]}]}]}
]})";

class DineInLoopTest : public testing_support::EngineFixture {
protected:
    static constexpr float ArriveRadius = 0.1f;  // world units
    static constexpr float JoystickYaw = 45.0f;  // the player turns the stick by the camera's yaw

    void SetUp() override {
        EngineFixture::SetUp();
        engine::AudioSystem::UseBackend(engine::AudioBackendKind::Silent);
        const std::filesystem::path shippedDir(STACKSERVE_CONTENT_DIR);
        for (const char* folder : {"templates", "models", "animations"}) {
            std::filesystem::copy(shippedDir / folder,
                                  std::filesystem::path(contentDir.Path()) / folder,
                                  std::filesystem::copy_options::recursive);
        }
        // The shipped layers and tags, with this scene alone in the build.
        WriteContent("build.json", R"({"scenes": ["Restaurant01"],
            "layers": ["Default", "Entrance", "Player", "Character", "Ground", "UI"],
            "tags": ["Player", "Customer", "Employee", "Car", "MainCamera"]})");
        WriteContent("scenes/Restaurant01.json", SceneText);
        content = std::make_unique<engine::ContentLibrary>(contentDir.Path());
        ASSERT_TRUE(content->LoadBuildList());
        runtime->SetSceneSource(content.get());
        ASSERT_TRUE(runtime->LoadSceneNow(0));
        StepFrames(1);
        player = game::PlayerController::instance();
        manager = game::RestaurantManager::Instance();
        ASSERT_NE(player, nullptr);
        ASSERT_NE(manager, nullptr);
    }
    void TearDown() override {
        engine::Input::ClearScriptedAxes();
        EngineFixture::TearDown();
    }

    template <class T>
    T& Get(const std::string& path) {
        T* found = Object(path).GetComponent<T>();
        EXPECT_NE(found, nullptr) << path;
        return *found;
    }
    Vector3 PlayerAt() { return player->GetTransform().Position(); }
    game::WobblingStack& Tray() { return *player->Stack(); }
    game::CounterTable& Counter() { return Get<game::CounterTable>("Counter"); }
    game::Seating& Table() { return Get<game::Seating>("Table"); }
    // Within a step of `offset` from the object at `path`, on the ground plane.
    bool Near(const std::string& path, Vector3 offset) {
        Vector3 apart = Object(path).GetTransform().Position() + offset - PlayerAt();
        apart.y = 0.0f;
        return glm::length(apart) < 0.3f;
    }
    bool Inside(const std::string& zonePath) {
        return Get<game::Interactable>(zonePath).player() != nullptr;
    }

    // Walks the player by joystick along the navigation path to `offset` from the object at
    // `path` (read every frame: the pay point moves), then stands there, until `done` holds:
    // the stick is let go in that frame. False when it never did within `limit` frames.
    template <class Condition>
    bool WalkTo(const std::string& path, Vector3 offset, Condition done, int limit = 3600) {
        game::PathSteering steering;
        for (int frame = 0; frame < limit; ++frame) {
            if (done()) {
                engine::Input::ClearScriptedAxes();
                return true;
            }
            const Vector3 at = PlayerAt();
            Vector3 goal = Object(path).GetTransform().Position() + offset;
            goal.y = at.y;
            if (frame % 30 == 0) {
                std::vector<Vector3> corners;
                if (!runtime->GetService<engine::Navigation>().FindPath(at, goal, corners)) {
                    corners = {at, goal};
                }
                steering.SetPath(std::move(corners));
            }
            Vector3 walk = steering.Steer(at, ArriveRadius);
            if (steering.Arrived(at, ArriveRadius)) {
                // The mesh may end short of the goal, beside a counter: step on toward it.
                walk = goal - at;
                walk.y = 0.0f;
                if (glm::length(walk) <= ArriveRadius) {
                    walk = Vector3(0.0f);
                }
            }
            engine::Input::SetScriptedAxes(game::JoystickForWalk(walk, JoystickYaw));
            StepFrames(1);
        }
        engine::Input::ClearScriptedAxes();
        return done();
    }

    game::PlayerController* player = nullptr;
    game::RestaurantManager* manager = nullptr;
};

TEST_F(DineInLoopTest, ScriptedPlayerBuysServesClearsAndCollectsAFullMeal) {
    game::PoolManager& pool = *game::PoolManager::Instance();
    ASSERT_EQ(manager->GetMoney(), StartingMoney);

    // Buy: standing on the pay point pays for one station after another; it moves on to the
    // next station's buying point after each purchase, and is hidden once all are bought.
    ASSERT_TRUE(WalkTo("PayPoint", {}, [&] { return manager->unlockCount() == 3; }))
        << "purchases made: " << manager->unlockCount();
    EXPECT_EQ(manager->GetMoney(), StartingMoney - PurchasesPrice);
    EXPECT_TRUE(Object("Counter").ActiveInHierarchy());
    EXPECT_TRUE(Object("BurgerMachine").ActiveInHierarchy());
    EXPECT_TRUE(Object("Table").ActiveInHierarchy());
    EXPECT_FALSE(Object("PayPoint").ActiveInHierarchy());
    std::optional<game::RestaurantData> saved =
        game::SaveSystem::LoadData<game::RestaurantData>("Restaurant01");
    ASSERT_TRUE(saved.has_value()) << "a purchase saves the record";
    EXPECT_EQ(saved->UnlockCount, 3);
    EXPECT_TRUE(saved->IsUnlocked) << "the last purchase finishes the restaurant";
    EXPECT_EQ(saved->Money, StartingMoney - PurchasesPrice);

    // Fetch: the machine's pile fills the tray up to the player's capacity.
    ASSERT_TRUE(
        WalkTo("BurgerMachine/Pile", {}, [&] { return Tray().Count() == player->Capacity; }))
        << "tray holds " << Tray().Height();
    EXPECT_EQ(player->Capacity, 5);
    EXPECT_EQ(Tray().GetStackType(), game::StackType::Food);

    // Stock: the counter's food stack takes the whole tray. Its middle is inside the counter,
    // so the player walks to the counter's front.
    game::ObjectStack& foodStack = Get<game::ObjectStack>("Counter/Stack");
    ASSERT_TRUE(WalkTo("Counter/Stack", Vector3(0, 0, 0.9f),
                       [&] { return Tray().Height() == 0 && foodStack.Count() == 5; }))
        << "tray " << Tray().Height() << ", counter " << foodStack.Count();

    // Serve: on the working spot the counter hands the head customer its order, one item per
    // serve tick, takes the payment into its money pile and sends it to the free table.
    game::MoneyPile& counterMoney = Get<game::MoneyPile>("Counter/MoneyPile");
    engine::Ref<game::CustomerController> guest;
    int ordered = 0;
    ASSERT_TRUE(WalkTo("Counter/WorkingSpot", {}, [&] {
        if (!guest && Counter().QueueLength() > 0 && Counter().QueuedCustomer(0)->HasOrder()) {
            guest = Counter().QueuedCustomer(0);
            ordered = guest->OrderCount();
        }
        return guest && Counter().QueuedCustomer(0) != guest.Get();
    })) << "the first customer was never sent to a seat";
    ASSERT_GE(ordered, 1);
    ASSERT_LE(ordered, 5);
    EXPECT_TRUE(Inside("Counter/WorkingSpot"));
    EXPECT_EQ(guest->OrderCount(), 0);
    EXPECT_EQ(guest->stack->Height(), ordered);
    EXPECT_EQ(foodStack.Count(), 5 - ordered);
    EXPECT_EQ(counterMoney.Count(), ordered * Counter().SellPrice());
    EXPECT_EQ(Counter().SellPrice(), 5);
    EXPECT_EQ(Table().CustomerCount(), 1);
    const int64_t beforeCollecting = manager->GetMoney();
    EXPECT_EQ(beforeCollecting, StartingMoney - PurchasesPrice) << "payments lie on the pile";

    // Step off the spot at once, so no one else is served, and wait out of the way: the guest
    // sits, puts its food on the table, eats it, leaves a tip and a trash bag per item, and
    // walks out.
    ASSERT_TRUE(WalkTo("Counter", Vector3(2, 0, 7), [&] { return guest->ReadyToEat(); }))
        << "the guest never sat down";
    EXPECT_EQ(Table().FoodCount(), ordered);
    EXPECT_EQ(guest->stack->Height(), 0);
    game::ObjectPile& trashPile = Get<game::ObjectPile>("Table/TrashPile");
    game::MoneyPile& tips = Get<game::MoneyPile>("Table/TipMoneyPile");
    ASSERT_TRUE(StepUntil([&] { return !guest; }, 60 * 60)) << "the guest never left";
    EXPECT_EQ(Table().FoodCount(), 0);
    EXPECT_EQ(Table().CustomerCount(), 0);
    EXPECT_EQ(trashPile.Count(), ordered);
    EXPECT_FALSE(Table().IsEmpty()) << "a table with trash takes no one";
    const int tipped = tips.Count();
    EXPECT_GE(tipped, 2 * ordered) << "every item tips 2 to 4";
    EXPECT_LE(tipped, 4 * ordered);

    // Clear: the trash pile loads the tray, the bin takes it all back to the pool.
    ASSERT_TRUE(
        WalkTo("Table/TrashPile", Vector3(0, 0, -1.0f), [&] { return Tray().Count() == ordered; }))
        << "tray holds " << Tray().Count() << " of " << ordered << " trash bags";
    EXPECT_EQ(Tray().GetStackType(), game::StackType::Trash);
    EXPECT_EQ(trashPile.Count(), 0);
    EXPECT_TRUE(Table().IsEmpty()) << "cleared, the table is free again";
    EXPECT_EQ(pool.QueuedCount("Trash"), static_cast<size_t>(TrashInPool - ordered));
    ASSERT_TRUE(WalkTo("TrashBin", Vector3(-0.8f, 0, 0), [&] { return Tray().Height() == 0; }))
        << "tray still holds " << Tray().Height();
    EXPECT_EQ(Tray().GetStackType(), game::StackType::None);
    ASSERT_TRUE(StepUntil([&] { return pool.QueuedCount("Trash") == TrashInPool; }, 60))
        << "the bin returned " << pool.QueuedCount("Trash") << " of " << TrashInPool;

    // Collect: the tips, then the counter's payment, coming at its pile from the side away
    // from the working spot.
    ASSERT_TRUE(WalkTo("Table/TipMoneyPile", {}, [&] { return tips.Count() == 0; }));
    EXPECT_EQ(manager->GetMoney(), beforeCollecting + tipped);
    ASSERT_TRUE(WalkTo("Counter/MoneyPile", Vector3(0, 0, 2.0f),
                       [&] { return Near("Counter/MoneyPile", Vector3(0, 0, 2.0f)); }));
    ASSERT_TRUE(WalkTo("Counter/MoneyPile", {}, [&] { return counterMoney.Count() == 0; }));
    EXPECT_EQ(manager->GetMoney(), beforeCollecting + tipped + ordered * Counter().SellPrice());

    // Nobody else was served: whoever came later still waits in line, empty-handed.
    EXPECT_EQ(Table().CustomerCount(), 0);
    for (int index = 0; index < Counter().QueueLength(); ++index) {
        game::CustomerController& waiting = *Counter().QueuedCustomer(index);
        EXPECT_EQ(waiting.stack->Height(), 0) << "customer " << index;
        EXPECT_FALSE(waiting.ReadyToEat()) << "customer " << index;
    }
}

}  // namespace
