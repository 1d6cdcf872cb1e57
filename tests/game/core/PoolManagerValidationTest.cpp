// The item pool's content rules, checked when its scene or template loads.
#include <gtest/gtest.h>

#include "tests/support/EngineFixture.h"

namespace {

// Writes small scenes with good and bad pool lists and checks whether they load and which errors
// are reported. Nothing is spawned and no frame is stepped, since these rules are applied during
// loading. The whole error list is compared each time, so an extra or missing message fails as
// well as a wrong one.
class PoolManagerValidationTest : public testing_support::EngineFixture {};

TEST_F(PoolManagerValidationTest, PoolsWithoutTemplateRepeatedOrNegativeAreContentErrors) {
    struct Case {
        const char* pools;
        const char* expected;  // the one error, after "<file>: Pool: PoolManager."
    };
    // One rule is broken per case, and the indexes count from 0: in the third list the repeated
    // Food is pools[2] and points back to pools[0]. The Money entry there gives no size and draws
    // no error, so a size may be left out.
    const Case cases[] = {
        {R"([{"itemTemplate": "Food", "size": -1}])",
         "pools[0].size: a pool makes 0 copies or more, got -1"},
        {R"([{"itemTemplate": "Food", "size": 2}, {"size": 3}])",
         "pools[1].itemTemplate: every pool needs an item template: name one of "
         "content/templates (the name is the pool's key)"},
        {R"([{"itemTemplate": "Food", "size": 2}, {"itemTemplate": "Money"},
             {"itemTemplate": "Food", "size": 1}])",
         "pools[2].itemTemplate: the pool 'Food' is already listed at pools[0]; list each "
         "item template once"},
        {R"([{"itemTemplate": "Fodo", "size": 2}])",
         "pools[0].itemTemplate: no usable template named 'Fodo'"},
    };
    for (const Case& c : cases) {
        // Content is set up anew for each case, so a list is judged by itself.
        UseContent({"Pools"});
        WriteContent("templates/Food.json", R"({})");
        WriteContent("templates/Money.json", R"({})");
        WriteContent("scenes/Pools.json", std::string(R"({"objects": [{"name": "Pool",
            "components": [{"type": "PoolManager", "pools": )") +
                                              c.pools + "}]}]}");
        EXPECT_FALSE(runtime->LoadSceneNow(0)) << c.pools;
        // A single expected entry also proves that errors from the previous case are gone.
        EXPECT_EQ(content->LastErrors(),
                  std::vector<std::string>{contentDir.Path() +
                                           "/scenes/Pools.json: Pool: PoolManager." + c.expected})
            << c.pools;
    }
}

// Zero is the lowest size accepted, the neighbour of the -1 refused above. Such a pool starts
// empty but its key exists.
TEST_F(PoolManagerValidationTest, EmptyPoolsAreAllowed) {
    UseContent({"Pools"});
    WriteContent("templates/Food.json", R"({})");
    WriteContent("scenes/Pools.json", R"({"objects": [{"name": "Pool", "components": [
        {"type": "PoolManager", "pools": [{"itemTemplate": "Food", "size": 0}]}]}]})");
    EXPECT_TRUE(runtime->LoadSceneNow(0));
}

TEST_F(PoolManagerValidationTest, KeyThatNoPoolHasIsReportedOnceWithItsFirstUser) {
    UseContent({"Pools"});
    WriteContent("templates/Food.json", R"({})");
    // Both fryers made from this template ask for Donut, a key that the scene's pool list does not
    // have.
    WriteContent("templates/Fryer.json", R"({"components": [
        {"type": "FoodMachine", "foodPile": "Pile", "foodKey": "Donut"}],
        "children": [{"name": "Pile", "components": [
            {"type": "BoxCollider", "isTrigger": true},
             {"type": "ObjectPile", "stackType": "Food"}]}]})");
    // Four objects here draw on pools. Burgers sets no foodKey and causes no error, the two fryers
    // share one missing key, and the till needs Money although no key is written in its component.
    WriteContent("scenes/Pools.json", R"({"objects": [
        {"name": "Pool", "components": [
            {"type": "PoolManager", "pools": [{"itemTemplate": "Food", "size": 4}]}]},
        {"name": "Burgers", "components": [{"type": "FoodMachine", "foodPile": "Burgers/Pile"}],
         "children": [{"name": "Pile", "components": [
             {"type": "BoxCollider", "isTrigger": true},
             {"type": "ObjectPile", "stackType": "Food"}]}]},
        {"template": "Fryer", "name": "Fryer1"},
        {"template": "Fryer", "name": "Fryer2"},
        {"name": "Till", "components": [
            {"type": "BoxCollider", "isTrigger": true}, {"type": "MoneyPile"}]}]})");
    // The template alone names no pool manager and loads; the scene's manager lacks two keys.
    EXPECT_FALSE(runtime->LoadSceneNow(0));
    const std::string prefix = contentDir.Path() + "/scenes/Pools.json: Pool: PoolManager.pools: ";
    // Three users lack a pool but only two errors come out: Donut is reported for Fryer1 and not
    // again for Fryer2. The order follows the users in the scene, so the fryer's key comes before
    // the till's.
    EXPECT_EQ(content->LastErrors(),
              (std::vector<std::string>{
                  prefix + "no pool 'Donut', but the FoodMachine on 'Fryer1' takes copies from "
                           "it: add {\"itemTemplate\": \"Donut\", \"size\": N} to the pools",
                  prefix + "no pool 'Money', but the MoneyPile on 'Till' takes copies from it: "
                           "add {\"itemTemplate\": \"Money\", \"size\": N} to the pools"}));
}

TEST_F(PoolManagerValidationTest, SceneWithoutPoolManagerIsNotJudgedByKeys) {
    UseContent({"Pools"});
    // The same till caused an error in the test above. Without a manager in the scene there is no
    // list to compare its key with, so it loads.
    WriteContent("scenes/Pools.json", R"({"objects": [
        {"name": "Till", "components": [
            {"type": "BoxCollider", "isTrigger": true}, {"type": "MoneyPile"}]}]})");
    // Prints the collected errors if the load fails, since a plain false would not tell which rule
    // was hit.
    EXPECT_TRUE(runtime->LoadSceneNow(0)) << testing::PrintToString(content->LastErrors());
}

}  // namespace
