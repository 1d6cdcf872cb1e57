// The manager's upgrades: prices per level, what a purchase pays, raises, hires and saves,
// and the values it refuses.
#include <gtest/gtest.h>

#include "engine/audio/AudioSystem.h"
#include "engine/content/ComponentRegistry.h"
#include "engine/core/Log.h"
#include "game/core/RestaurantManager.h"
#include "game/core/SaveSystem.h"
#include "game/player/PlayerController.h"
#include "tests/support/EngineFixture.h"

using namespace game;

namespace {

// Runs the restaurant manager in a small scene written as JSON, buys upgrades through it and
// checks what each call leaves behind. A test loads the scene, calls PurchaseUpgrade or sets the
// manager's data directly, then reads money, levels, listener raises, played sounds and the save
// record. Two small components act as probes: one marks hired employees, the other counts upgrade
// events. The save record under "Restaurant01" outlives a scene load, so tests load the scene
// again to see what was kept, and a prepared record must be saved before loading.
class HiredMarker : public engine::Behaviour {};
STACKSERVE_REGISTER_COMPONENT(HiredMarker);

// Counts OnUpgrade raises from its start, as the rows and the player listen.
class UpgradeListener : public engine::Behaviour {
public:
    int raises = 0;
    void Start() override {
        RestaurantManager::Instance()->OnUpgrade.Subscribe(*this, [this] { ++raises; });
    }
};
STACKSERVE_REGISTER_COMPONENT(UpgradeListener);

// Written out by hand: an upgrade missing here gets no price check.
constexpr Upgrade AllUpgrades[] = {Upgrade::EmployeeSpeed,  Upgrade::EmployeeCapacity,
                                   Upgrade::EmployeeAmount, Upgrade::PlayerSpeed,
                                   Upgrade::PlayerCapacity, Upgrade::Profit};

class UpgradeTest : public testing_support::EngineFixture {
protected:
    void SetUp() override {
        EngineFixture::SetUp();
        engine::AudioSystem::UseBackend(engine::AudioBackendKind::Silent);
        // The order sets the build indexes: Loading is 0 and Restaurant01 is 1, the index
        // LoadRestaurant opens.
        UseContent({"Loading", "Restaurant01"});
        WriteContent("scenes/Loading.json", R"({"objects": []})");
        // The marker is the template's only component, so counting HiredMarker objects counts the
        // employees hired.
        WriteContent("templates/Employee.json", R"({"components": [{"type": "HiredMarker"}]})");
        WriteContent("scenes/Restaurant01.json", R"({"objects": [
            {"name": "Audio", "components": [{"type": "AudioManager", "BGMPlayer": "Audio/Music",
                "SFXPlayer": "Audio/Effects", "SFXList": [{"id": "Kaching", "clip": "Kaching"}]}],
             "children": [{"name": "Music", "components": [{"type": "AudioSource"}]},
                          {"name": "Effects", "components": [{"type": "AudioSource"}]}]},
            {"name": "Manager", "components": [{"type": "RestaurantManager",
                "employeePoint": "EmployeePoint", "employeeTemplate": "Employee"}]},
            {"name": "EmployeePoint", "position": [4, 0, 2]},
            {"name": "Listener", "components": [{"type": "UpgradeListener"}]},
            {"name": "Player", "components": [{"type": "PlayerController"}]}
        ]})");
    }
    // Also serves as the next visit when called a second time in a test. It must return void,
    // because ASSERT_TRUE leaves the function with a plain return.
    void LoadRestaurant() {
        ASSERT_TRUE(runtime->LoadSceneNow(1));
        StepFrames(1);
    }
    // Looked up on every call, so that after a reload the tests talk to the new scene's manager.
    RestaurantManager& Manager() { return *RestaurantManager::Instance(); }
    // The count lives in the scene's listener, so loading the restaurant again starts it from
    // zero.
    int Raises() {
        return runtime->ActiveScene()
            .FindByPath("Listener")
            ->GetComponent<UpgradeListener>()
            ->raises;
    }
    int KachingPlays() {
        int plays = 0;
        for (const engine::AudioEvent& event :
             runtime->GetService<engine::AudioSystem>().Events()) {
            plays += event.kind == engine::AudioEventKind::Played && event.clip == "Kaching";
        }
        return plays;
    }
    void SaveRecord(const RestaurantData& record) { SaveSystem::SaveData(record, "Restaurant01"); }
};

TEST_F(UpgradeTest, PricesRiseFrom250To1250InStepsOf50ForEveryUpgrade) {
    LoadRestaurant();
    // Level 1: 375 stays 375, and 7.5 fifties round to the even 8. Level 2: 562.5 rounds to
    // the even 562 first, 11.24 fifties to 11.
    const int32_t expected[] = {250, 400, 550, 850, 1250};
    for (Upgrade upgrade : AllUpgrades) {
        // Stops below the top level, from which nothing more can be bought; expected needs one
        // entry for each level visited.
        for (int32_t level = 0; level < MaxUpgradeLevel; ++level) {
            // Setting all six fields spares a mapping from upgrade to field, and writing them
            // directly costs no money.
            Manager().Data().EmployeeSpeed = Manager().Data().EmployeeCapacity =
                Manager().Data().EmployeeAmount = Manager().Data().PlayerSpeed =
                    Manager().Data().PlayerCapacity = Manager().Data().Profit = level;
            EXPECT_EQ(Manager().GetUpgradeLevel(upgrade), level);
            EXPECT_EQ(Manager().GetUpgradePrice(upgrade), expected[level])
                << UpgradeNames()[static_cast<size_t>(upgrade)] << " at level " << level;
        }
    }
}

TEST_F(UpgradeTest, DesignerPricesThatWouldPayOutOrOverflowAreBounded) {
    LoadRestaurant();
    struct Case {
        int32_t base;
        float growth;
        int32_t price;
    };
    // At level 1 the growth factor applies once. -250 x 1.5 and 250 x -1.5 are negative and end at
    // 0, as does NaN. 2,000,000,000 x 1.5 exceeds int32_t, so the price stops at 2,147,483,600,
    // the largest multiple of 50 that fits.
    const Case cases[] = {{-250, 1.5f, 0},
                          {250, -1.5f, 0},  // level 1 below
                          {2'000'000'000, 1.5f, 2'147'483'600},
                          {250, std::numeric_limits<float>::quiet_NaN(), 0}};
    Manager().Data().Profit = 1;
    for (const Case& c : cases) {
        Manager().baseUpgradePrice = c.base;
        Manager().upgradeGrowthFactor = c.growth;
        EXPECT_EQ(Manager().GetUpgradePrice(Upgrade::Profit), c.price)
            << c.base << " x " << c.growth;
    }
}

TEST_F(UpgradeTest, PurchasePaysRaisesNotifiesAndSavesTheLevelForTheNextVisit) {
    LoadRestaurant();
    PlayerController* player = PlayerController::instance();
    ASSERT_EQ(player->Capacity, 5);

    Manager().PurchaseUpgrade(Upgrade::PlayerCapacity);
    // The first level costs 250, so the restaurant started with 1000.
    EXPECT_EQ(Manager().GetMoney(), 750);
    EXPECT_EQ(Manager().GetUpgradeLevel(Upgrade::PlayerCapacity), 1);
    EXPECT_EQ(Raises(), 1);
    EXPECT_EQ(KachingPlays(), 1);
    EXPECT_EQ(player->Capacity, 8) << "the player follows at once";

    // Two levels cost 250 and then 400, which takes 750 down to 100.
    Manager().PurchaseUpgrade(Upgrade::PlayerSpeed);
    Manager().PurchaseUpgrade(Upgrade::PlayerSpeed);
    EXPECT_EQ(Manager().GetMoney(), 100);
    EXPECT_FLOAT_EQ(player->MoveSpeed(), 3.4f);

    // Each purchase is a save point: the reloaded restaurant has what was bought.
    std::optional<RestaurantData> saved = SaveSystem::LoadData<RestaurantData>("Restaurant01");
    ASSERT_TRUE(saved);
    EXPECT_EQ(saved->Money, 100);
    EXPECT_EQ(saved->PlayerCapacity, 1);
    EXPECT_EQ(saved->PlayerSpeed, 2);
    LoadRestaurant();
    EXPECT_EQ(Manager().GetUpgradeLevel(Upgrade::PlayerCapacity), 1);
    EXPECT_EQ(Manager().GetUpgradeLevel(Upgrade::PlayerSpeed), 2);
    // 550 is the price at level 2, so it follows from the reloaded level.
    EXPECT_EQ(Manager().GetUpgradePrice(Upgrade::PlayerSpeed), 550);
    EXPECT_EQ(PlayerController::instance()->Capacity, 8);
    EXPECT_FLOAT_EQ(PlayerController::instance()->MoveSpeed(), 3.4f);
}

TEST_F(UpgradeTest, EmployeeAmountHiresOneAtOnceAndSavesTheCount) {
    LoadRestaurant();
    ASSERT_TRUE(engine::FindObjectsOfType<HiredMarker>(true).empty());
    Manager().PurchaseUpgrade(Upgrade::EmployeeAmount);
    // No frame is stepped after the purchase, so the employee must already exist when the call
    // returns.
    std::vector<HiredMarker*> hired = engine::FindObjectsOfType<HiredMarker>(true);
    ASSERT_EQ(hired.size(), 1u) << "hired inside the purchase, not at the next visit";
    EXPECT_LE(engine::Vec3::Distance(hired[0]->GetTransform().Position(), {4, 0, 2}), 3.0f);
    EXPECT_EQ(SaveSystem::LoadData<RestaurantData>("Restaurant01")->EmployeeAmount, 1);
    LoadRestaurant();
    // The saved count of 1 brings back exactly one employee.
    EXPECT_EQ(engine::FindObjectsOfType<HiredMarker>(true).size(), 1u);
}

TEST_F(UpgradeTest, TopLevelAndUnknownUpgradesAreRefusedWithAWarning) {
    // 5000 is more than any upgrade costs here, so lack of money cannot be the reason for a
    // refusal.
    RestaurantData record("Restaurant01", 5000);
    record.Profit = MaxUpgradeLevel;
    SaveRecord(record);
    LoadRestaurant();
    // UpgradeCount cast to Upgrade is the first value past the valid ones.
    for (Upgrade refused : {Upgrade::Profit, static_cast<Upgrade>(UpgradeCount)}) {
        // A new capture for each value, so the single line expected belongs to that purchase
        // alone.
        engine::LogCapture log;
        Manager().PurchaseUpgrade(refused);
        ASSERT_EQ(log.Lines().size(), 1u);
        EXPECT_EQ(log.Lines()[0].level, engine::LogLevel::Warning);
        EXPECT_NE(log.Lines()[0].text.find("nothing was bought"), std::string::npos)
            << log.Lines()[0].text;
    }
    EXPECT_EQ(Manager().GetMoney(), 5000);
    EXPECT_EQ(Manager().GetUpgradeLevel(Upgrade::Profit), MaxUpgradeLevel);
    EXPECT_EQ(Manager().GetUpgradeLevel(static_cast<Upgrade>(-1)), 0);
    EXPECT_EQ(Raises(), 0);
    EXPECT_EQ(KachingPlays(), 0);
    // Compares the whole record, so a change to any field it compares would show; a missing save
    // also fails.
    EXPECT_EQ(SaveSystem::LoadData<RestaurantData>("Restaurant01"), record) << "nothing saved";
}

}  // namespace
