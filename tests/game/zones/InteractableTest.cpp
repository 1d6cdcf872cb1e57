// Trigger zones: only the player counts, the leave hook still sees the player, a contact that
// ends without a leave report (either side hidden, disabled or gone) still ends, and the
// activator shows its object only meanwhile.
#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "engine/content/ComponentRegistry.h"
#include "engine/physics/Collider.h"
#include "game/zones/Activator.h"
#include "game/zones/Interactable.h"
#include "tests/game/zones/ZoneFixture.h"

using namespace game;
using engine::SceneObject;
using engine::Vector3;

namespace {

// Records each hook with whether the player was set when it ran.
class ZoneProbe : public Interactable {
public:
    struct Call {
        bool enter;
        bool playerSet;
        // The defaulted comparison lets a test check a whole sequence of hooks with one EXPECT_EQ
        // on the vectors.
        friend bool operator==(const Call&, const Call&) = default;
    };
    std::vector<Call> calls;
    // The player is read inside the hook, because its value at that moment is what matters: by the
    // time a test looks, a finished contact has already cleared it.
    void OnPlayerEnter() override { calls.push_back({true, player() != nullptr}); }
    void OnPlayerExit() override { calls.push_back({false, player() != nullptr}); }
};
// Registration lets the scene's JSON name "ZoneProbe" as a component type.
STACKSERVE_REGISTER_COMPONENT(ZoneProbe);

constexpr ZoneProbe::Call Entered{true, true};
// The leave hook runs while the player is still set, so a zone can use it for its last step.
constexpr ZoneProbe::Call Left{false, true};

class InteractableTest : public testing_support::ZoneFixture {
protected:
    void SetUp() override {
        EngineFixture::SetUp();
        // The probe and the activator share one zone, so the recorded calls and the visibility of
        // Hint describe the same contact. Stranger carries the player's tag but no
        // PlayerController.
        LoadZones(R"(
            {"name": "Zone", "position": [0, 0, 0], "components": [
                {"type": "BoxCollider", "size": [2, 2, 2], "center": [0, 1, 0], "isTrigger": true},
                {"type": "ZoneProbe"}, {"type": "Activator", "linkedObject": "Hint"}]},
            {"name": "Hint", "active": false},
            {"name": "Customer", "position": [20, 0, 0], "components": [{"type": "CharacterMover"}]},
            {"name": "Stranger", "tag": "Player", "position": [-20, 0, 0],
             "components": [{"type": "CharacterMover"}]})");
        probe = &Get<ZoneProbe>("Zone");
    }
    ZoneProbe* probe = nullptr;
};

TEST_F(InteractableTest, OnlyThePlayerCountsAndLeavingStillSeesIt) {
    SceneObject& customer = Object("Customer");
    customer.GetTransform().SetPosition(Vector3(0.0f));
    StepFrames(1);
    customer.GetTransform().SetPosition(Vector3(20, 0, 0));
    StepFrames(1);
    EXPECT_TRUE(probe->calls.empty()) << "a customer is not the player";

    PlacePlayer(Vector3(0.5f, 0, 0));
    EXPECT_EQ(probe->player(), player);
    EXPECT_TRUE(Object("Hint").ActiveSelf());
    PlacePlayer(Vector3(-0.5f, 0, 0));  // moving inside is no new entry
    PlacePlayer(Away);
    // The box reaches from -1 to 1 on x, so the move from 0.5 to -0.5 stays inside and adds no
    // call.
    EXPECT_EQ(probe->calls, (std::vector<ZoneProbe::Call>{Entered, Left}));
    EXPECT_EQ(probe->player(), nullptr);
    EXPECT_FALSE(Object("Hint").ActiveSelf());

    // Tagged "Player" without a player controller: no entry, but its leaving still reports.
    SceneObject& stranger = Object("Stranger");
    probe->calls.clear();
    stranger.GetTransform().SetPosition(Vector3(0.0f));
    StepFrames(1);
    EXPECT_TRUE(probe->calls.empty());
    EXPECT_EQ(probe->player(), nullptr);
    stranger.GetTransform().SetPosition(Vector3(-20, 0, 0));
    StepFrames(1);
    // The leave hook runs with no player set, so an override cannot count on having one.
    EXPECT_EQ(probe->calls, (std::vector<ZoneProbe::Call>{{false, false}}));
}

TEST_F(InteractableTest, AContactEndedWithoutALeaveReportStillLeavesOnce) {
    struct Case {
        const char* how;
        std::function<void(bool)> set;  // false takes the side away, true brings it back
    };
    SceneObject& zone = Object("Zone");
    engine::Collider& trigger = *zone.GetComponent<engine::Collider>();
    engine::Collider& body = *player->Owner().GetComponent<engine::Collider>();
    const Case cases[] = {
        {"zone hidden", [&](bool on) { zone.SetActive(on); }},
        {"zone's trigger disabled", [&](bool on) { trigger.SetEnabled(on); }},
        {"player hidden", [&](bool on) { player->Owner().SetActive(on); }},
        {"player's collider disabled", [&](bool on) { body.SetEnabled(on); }},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.how);
        // This also drops the leave recorded when the previous case moved the player away.
        probe->calls.clear();
        PlacePlayer(Vector3(0.0f));
        test.set(false);
        StepFrames(2);
        // One leave is recorded, with the player still set, although neither side moved out of the
        // zone.
        EXPECT_EQ(probe->calls, (std::vector<ZoneProbe::Call>{Entered, Left}));
        EXPECT_EQ(probe->player(), nullptr);
        EXPECT_FALSE(Object("Hint").ActiveSelf());

        test.set(true);
        StepFrames(2);
        // The three calls are the entry, the leave and a second entry.
        EXPECT_EQ(probe->calls.size(), 3u) << "still inside: it comes in again";
        EXPECT_EQ(probe->player(), player);
        PlacePlayer(Away);
    }

    PlacePlayer(Vector3(0.0f));
    // Clearing after the entry leaves only what the destruction causes.
    probe->calls.clear();
    // This has to come last, since the cases above use the player and its collider.
    engine::Destroy(player->Owner());
    StepFrames(2);
    // Unlike a hidden player, a destroyed one is no longer set when the leave hook runs.
    EXPECT_EQ(probe->calls, (std::vector<ZoneProbe::Call>{{false, false}})) << "player destroyed";
    EXPECT_FALSE(Object("Hint").ActiveSelf());
}

}  // namespace
