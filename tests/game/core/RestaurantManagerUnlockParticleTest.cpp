// The restaurant manager's purchase burst: each purchase moves it to the bought station and
// plays it; replayed purchases and a scene without one show nothing.
#include <gtest/gtest.h>

#include "engine/content/ComponentRegistry.h"
#include "engine/content/Fields.h"
#include "engine/render/ParticleBurst.h"
#include "game/core/RestaurantManager.h"
#include "game/core/SaveSystem.h"
#include "game/stations/Unlockable.h"
#include "tests/support/EngineFixture.h"

using namespace game;

namespace {

// Unlock does nothing here, so a burst that plays was started by the manager and not by the
// station.
class BurstTestStation : public Unlockable {
public:
    // Kept apart from the station's position, so that a burst sent to the buying point would fail
    // the position checks.
    BurstTestStation() { buyingPoint = engine::Vector3(0.0f, 0.0f, -2.0f); }
    void Unlock(bool /*animate*/) override {}
};
STACKSERVE_REGISTER_COMPONENT(BurstTestStation);

class RestaurantManagerUnlockParticleTest : public testing_support::EngineFixture {
protected:
    void LoadRestaurant(const std::string& burstField) {
        UseContent({"Loading", "Restaurant01"});
        WriteContent("scenes/Loading.json", R"({"objects": []})");
        // The burstField text is pasted right after the unlockables array, so it must be empty or
        // begin with a comma. The burst starts at z = 9, away from both stations, which makes a
        // move visible.
        WriteContent("scenes/Restaurant01.json", R"({"objects": [
            {"name": "Manager", "components": [{"type": "RestaurantManager",
                "unlockableBuyer": "Buyer", "unlockables": ["S0", "S1"])" +
                                                     burstField + R"(}]},
            {"name": "Buyer"},
            {"name": "Burst", "position": [0, 0, 9], "components": [
                {"type": "ParticleBurst", "emitOffset": [0, 1, 0]}]},
            {"name": "S0", "position": [4, 0, 2], "components": [{"type": "BurstTestStation"}]},
            {"name": "S1", "position": [-3, 0, 5], "components": [{"type": "BurstTestStation"}]}
        ]})");
        ASSERT_TRUE(runtime->LoadSceneNow(1));
        StepFrames(1);
    }
    // The Burst object is in the scene even when the manager is not given it, so a test can also
    // check that it stayed idle.
    engine::ParticleBurst& Burst() {
        return *runtime->ActiveScene().FindByPath("Burst")->GetComponent<engine::ParticleBurst>();
    }
};

TEST_F(RestaurantManagerUnlockParticleTest, EachPurchasePlaysTheBurstFromTheBoughtStation) {
    LoadRestaurant(R"(, "unlockParticle": "Burst")");
    EXPECT_FALSE(Burst().IsPlaying());

    RestaurantManager::Instance()->BuyUnlockable();
    EXPECT_EQ(Burst().GetTransform().Position(), engine::Vector3(4.0f, 0.0f, 2.0f))
        << "the station's own position, not its buying point";
    ASSERT_TRUE(Burst().IsPlaying());
    // Station position (4, 0, 2) plus emitOffset (0, 1, 0). It is read before a frame is stepped,
    // while the piece is still where it was emitted.
    EXPECT_EQ(Burst().Pieces()[0].position, engine::Vector3(4.0f, 1.0f, 2.0f));

    StepFrames(10);
    RestaurantManager::Instance()->BuyUnlockable();
    EXPECT_EQ(Burst().GetTransform().Position(), engine::Vector3(-3.0f, 0.0f, 5.0f));
    EXPECT_EQ(Burst().Pieces()[0].position, engine::Vector3(-3.0f, 1.0f, 5.0f))
        << "played again from the next station";
}

TEST_F(RestaurantManagerUnlockParticleTest, ReplayedPurchasesDoNotPlayTheBurst) {
    RestaurantData record("Restaurant01", 1000);
    record.UnlockCount = 1;
    SaveSystem::SaveData(record, "Restaurant01");
    LoadRestaurant(R"(, "unlockParticle": "Burst")");
    EXPECT_FALSE(Burst().IsPlaying());
    // Still at the place given in the scene, so replaying a purchase does not even move the burst.
    EXPECT_EQ(Burst().GetTransform().Position(), engine::Vector3(0.0f, 0.0f, 9.0f));
}

TEST_F(RestaurantManagerUnlockParticleTest, PurchasesGoOnWithoutABurst) {
    LoadRestaurant("");
    RestaurantManager::Instance()->BuyUnlockable();
    // The field is optional: without it the purchase still counts.
    EXPECT_EQ(RestaurantManager::Instance()->unlockCount(), 1);
    EXPECT_FALSE(Burst().IsPlaying());
}

TEST_F(RestaurantManagerUnlockParticleTest, AnUnlockParticleWithoutABurstIsAContentError) {
    // This list replaces the fixture's usual one, so Restaurant01 is scene 0 here.
    UseContent({"Restaurant01"});
    WriteContent("scenes/Restaurant01.json", R"({"objects": [
        {"name": "Manager", "components": [{"type": "RestaurantManager",
            "unlockParticle": "Plain"}]},
        {"name": "Plain"}]})");
    // The object "Plain" exists but carries no ParticleBurst, so the reference cannot be resolved
    // and the scene does not load.
    EXPECT_FALSE(runtime->LoadSceneNow(0));
    // Exactly one error also shows that the manager's other fields may be left out. The assert
    // guards the [0] below.
    ASSERT_EQ(content->LastErrors().size(), 1u);
    EXPECT_NE(content->LastErrors()[0].find("RestaurantManager.unlockParticle"), std::string::npos)
        << content->LastErrors()[0];
}

}  // namespace
