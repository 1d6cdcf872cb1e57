// The item pool: queue order, growth when empty, names as keys, and copies returned twice.
#include <gtest/gtest.h>

#include "engine/core/Log.h"
#include "game/core/PoolManager.h"
#include "tests/support/EngineFixture.h"

using namespace game;
using engine::LogCapture;
using engine::LogLevel;

namespace {

// Builds a scene with a Food pool and a Money pool of chosen sizes, then spawns and returns
// copies. Identity of pointers shows which copy came out of the queue, QueuedCount shows how many
// wait, and the captured log shows which calls were refused or forced the pool to grow. An
// object's name is the key that leads it back to its pool.
class PoolManagerTest : public testing_support::EngineFixture {
protected:
    PoolManager& LoadPools(int foodSize, int moneySize) {
        UseContent({"Pools"});
        WriteContent("templates/Food.json", R"({"children": [{"name": "Bun"}]})");
        WriteContent("templates/Money.json", R"({})");
        WriteContent("scenes/Pools.json", R"({"objects": [{"name": "Pool", "components": [
            {"type": "PoolManager", "pools": [
                {"itemTemplate": "Food", "size": )" +
                                              std::to_string(foodSize) + R"(},
                {"itemTemplate": "Money", "size": )" +
                                              std::to_string(moneySize) + R"(}]}]}]})");
        // This has to be an EXPECT, because a fatal ASSERT cannot be used in a function that
        // returns a value.
        EXPECT_TRUE(runtime->LoadSceneNow(0));
        StepFrames(1);
        return *PoolManager::Instance();
    }
};

TEST_F(PoolManagerTest, CopiesAreMadeHiddenUnderThePoolAndReusedFirstInFirstOut) {
    PoolManager& pools = LoadPools(3, 1);
    engine::SceneObject& owner = pools.Owner();
    // Three Food copies and one Money copy. Only direct children count, so the Bun inside each
    // Food adds nothing.
    EXPECT_EQ(owner.ChildCount(), 4u);
    for (size_t index = 0; index < owner.ChildCount(); ++index) {
        EXPECT_FALSE(owner.GetChild(index).ActiveSelf());
    }
    const size_t live = runtime->LiveObjectCount();

    LogCapture log;
    engine::SceneObject* first = pools.SpawnObject("Food");
    engine::SceneObject* second = pools.SpawnObject("Food");
    ASSERT_NE(first, nullptr);
    EXPECT_TRUE(first->ActiveSelf());
    EXPECT_EQ(first->Name(), "Food");
    // The third copy has been waiting since the start. Returning the second and then the first
    // makes the queue third, second, first, which is the order the next spawns must follow.
    pools.ReturnObject(*second);
    pools.ReturnObject(*first);
    EXPECT_FALSE(first->ActiveSelf());
    EXPECT_NE(pools.SpawnObject("Food"), first) << "the third copy was queued longest ago";
    EXPECT_EQ(pools.SpawnObject("Food"), second);
    EXPECT_EQ(pools.SpawnObject("Food"), first);
    EXPECT_EQ(runtime->LiveObjectCount(), live) << "nothing new was made";
    EXPECT_TRUE(log.Lines().empty());
}

TEST_F(PoolManagerTest, EmptyPoolGrowsWithAWarningAndTakesTheNewCopyBack) {
    PoolManager& pools = LoadPools(0, 1);
    LogCapture log;
    engine::SceneObject* fresh = pools.SpawnObject("Food");
    engine::SceneObject* another = pools.SpawnObject("Food");
    ASSERT_NE(fresh, nullptr);
    EXPECT_NE(fresh, another);
    // Each spawn from the empty pool warns: growth adds the one copy that is handed out and leaves
    // no spare for the next call.
    EXPECT_EQ(log.Count(LogLevel::Warning,
                        "Instantiating Food because pool is empty! Consider increasing initial "
                        "pool size."),
              2);
    // The copy must carry the plain template name, since a return looks the pool up by name.
    EXPECT_EQ(fresh->Name(), "Food");
    EXPECT_EQ(fresh->Parent(), &pools.Owner());
    pools.ReturnObject(*fresh);
    EXPECT_EQ(pools.QueuedCount("Food"), 1u);
    EXPECT_EQ(pools.SpawnObject("Food"), fresh);
    // Still the two growth warnings: a spawn served from the queue logs nothing.
    EXPECT_EQ(log.Lines().size(), 2u);
}

TEST_F(PoolManagerTest, UnknownKeysAndRenamedObjectsAreRefusedWithWarnings) {
    PoolManager& pools = LoadPools(1, 1);
    LogCapture log;
    EXPECT_EQ(pools.SpawnObject("Package"), nullptr);
    EXPECT_EQ(log.Count(LogLevel::Warning, "Pool with name Package doesn't exist!"), 1);

    engine::SceneObject* note = pools.SpawnObject("Money");
    // Renaming breaks the link to the pool, because the name is all that a return has to go by.
    note->SetName("Money (1)");
    pools.ReturnObject(*note);
    EXPECT_EQ(log.Count(LogLevel::Warning, "No pool found for object: Money (1)"), 1);
    EXPECT_FALSE(note->ActiveSelf()) << "hidden, neither queued nor destroyed";
    // The pool's single copy went out and was not taken back, so the queue stays empty.
    EXPECT_EQ(pools.QueuedCount("Money"), 0u);
}

TEST_F(PoolManagerTest, ASecondReturnOfAQueuedCopyIsRefusedSoItIsNeverHandedOutTwice) {
    PoolManager& pools = LoadPools(0, 1);
    engine::SceneObject* note = pools.SpawnObject("Money");
    ASSERT_NE(note, nullptr);
    LogCapture log;
    // The first return is valid and empties nothing else; only the second one may produce the
    // warning.
    pools.ReturnObject(*note);
    pools.ReturnObject(*note);
    EXPECT_EQ(log.Count(LogLevel::Warning,
                        "PoolManager on 'Pool': 'Pool/Money' was returned while already waiting "
                        "in its pool; the second return is ignored. Return each spawned copy "
                        "once."),
              1);
    // A count of 2 would mean the same copy is queued twice and could go to two owners at once.
    EXPECT_EQ(pools.QueuedCount("Money"), 1u);
    EXPECT_FALSE(note->ActiveSelf());

    // Handed out again, it may come back once more; the two spawns are different copies.
    engine::SceneObject* first = pools.SpawnObject("Money");
    // The queue held one copy and the line before took it, so this spawn makes a new one. That
    // growth is the second line in the log.
    engine::SceneObject* second = pools.SpawnObject("Money");
    EXPECT_EQ(first, note);
    EXPECT_NE(second, note);
    pools.ReturnObject(*first);
    pools.ReturnObject(*second);
    EXPECT_EQ(pools.QueuedCount("Money"), 2u);
    EXPECT_EQ(log.Lines().size(), 2u) << "one refusal and the growth warning, nothing else";
}

}  // namespace
