// Money piles: notes shown up to maxPile and the hidden rest, the collect rate, collection
// into the balance with the Money sound, payments during a collection, the app going to the
// background, and a scene without its pool or manager.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/audio/AudioSystem.h"
#include "engine/core/Log.h"
#include "game/carrying/MoneyPile.h"
#include "game/core/PoolManager.h"
#include "game/core/RestaurantData.h"
#include "game/core/RestaurantManager.h"
#include "game/core/SaveSystem.h"
#include "game/player/PlayerController.h"
#include "tests/support/EngineFixture.h"

using namespace game;
using engine::LogCapture;
using engine::LogLevel;
using engine::Vector3;

namespace {

constexpr const char* Manager =
    R"({"name": "Manager", "components": [{"type": "RestaurantManager", "startingMoney": 0}]})";
constexpr const char* Pool = R"({"name": "Pool", "components": [{"type": "PoolManager",
    "pools": [{"itemTemplate": "Money", "size": 140}]}]})";

class MoneyPileTest : public testing_support::EngineFixture {
protected:
    static constexpr Vector3 Away{40.0f, 0.0f, 40.0f};
    static constexpr float Frame = 1.0f / 128.0f;  // exact in binary: waits end on a known frame

    // A pile at the origin, the player away from it, and `extras` (the manager and the pool
    // unless a test leaves them out).
    void LoadPile(const std::vector<std::string>& extras = {Manager, Pool}) {
        engine::AudioSystem::UseBackend(engine::AudioBackendKind::Silent);
        UseContent({"Restaurant01"});
        WriteContent("templates/Money.json", R"({})");
        std::string objects = R"(
            {"name": "Audio", "components": [{"type": "AudioManager", "SFXPlayer": "Audio/Sfx",
                "SFXList": [{"id": "Money", "clip": "Money"}]}],
             "children": [{"name": "Sfx", "components": [{"type": "AudioSource"}]}]},
            {"name": "Player", "tag": "Player", "position": [40, 0, 40], "components": [
                {"type": "CharacterMover"}, {"type": "PlayerController", "stack": "Player/Stack"}],
             "children": [{"name": "Stack", "components": [{"type": "WobblingStack"}]}]},
            {"name": "Pile", "components": [
                {"type": "BoxCollider", "size": [1.5, 2, 1.5], "center": [0, 1, 0],
                 "isTrigger": true},
                {"type": "MoneyPile", "length": 3, "width": 4, "spacing": [0.34, 0.05, 0.2]}]})";
        for (const std::string& extra : extras) {
            objects += ",\n" + extra;
        }
        WriteContent("scenes/Restaurant01.json", R"({"objects": [)" + objects + "]}");
        ASSERT_TRUE(runtime->LoadSceneNow(0));
        player = PlayerController::instance();
        ASSERT_NE(player, nullptr);
        player->flag = true;  // the tests place the player
        pile = runtime->ActiveScene().FindByPath("Pile")->GetComponent<MoneyPile>();
        ASSERT_NE(pile, nullptr);
        StepFrames(1, Frame);
    }
    void Pay(int notes) {
        for (int paid = 0; paid < notes; ++paid) {
            pile->AddMoney();
        }
    }
    // Puts the player there; the next frame's trigger pass sees it.
    void PlacePlayer(Vector3 where, int frames = 1) {
        player->GetTransform().SetPosition(where);
        StepFrames(frames, Frame);
    }
    int64_t Money() const { return RestaurantManager::Instance()->GetMoney(); }
    int PlaysOf(const std::string& clip) {
        int plays = 0;
        for (const engine::AudioEvent& event :
             runtime->GetService<engine::AudioSystem>().Events()) {
            plays += event.kind == engine::AudioEventKind::Played && event.clip == clip;
        }
        return plays;
    }
    // Frames until the pile shows `notes` or fewer, up to `limit`.
    int FramesUntil(int notes, int limit = 2000) {
        int frames = 0;
        while (pile->Count() > notes && frames < limit) {
            StepFrames(1, Frame);
            ++frames;
        }
        return frames;
    }

    PlayerController* player = nullptr;
    MoneyPile* pile = nullptr;
};

TEST_F(MoneyPileTest, PaymentsBeyondMaxPileAreHiddenAndCreditedAtOnceWhenThePlayerSteps) {
    LoadPile();
    Pay(130);
    EXPECT_EQ(pile->Count(), 120);
    EXPECT_EQ(pile->HiddenMoney(), 10);
    EXPECT_EQ(Money(), 0) << "paying is not collecting";
    // The 121st note lies on the grid above the first (3 x 4 per layer, 0.05 a layer).
    const Vector3 origin = pile->GetTransform().Position();
    EXPECT_NEAR(pile->PeakPoint().y - origin.y, 120 * 0.05f, 1e-4f);

    PlacePlayer(origin);
    // The hidden 10 in one go, then the first step's 2 notes.
    EXPECT_EQ(Money(), 12);
    EXPECT_EQ(pile->HiddenMoney(), 0);
    EXPECT_EQ(pile->Count(), 118);
    EXPECT_TRUE(pile->IsCollectingMoney());

    FramesUntil(0);
    StepFrames(10, Frame);
    EXPECT_EQ(Money(), 130);
    EXPECT_FALSE(pile->IsCollectingMoney());
}

TEST_F(MoneyPileTest, ALargePileLosesTwoNotesAFrameThenOneEveryHundredthOfThreeSeconds) {
    LoadPile();
    Pay(20);
    PlacePlayer(Vector3(0.0f));
    EXPECT_EQ(pile->Count(), 18);
    EXPECT_EQ(FramesUntil(8), 5) << "2 a frame while 9 or more are shown";
    // One note per 0.03 s: 3.84 frames of 1/128 s, so every fourth frame.
    for (int notes = 7; notes >= 0; --notes) {
        EXPECT_EQ(FramesUntil(notes), 4) << notes << " left";
    }
    EXPECT_EQ(Money(), 20);
}

TEST_F(MoneyPileTest, LeavingStopsTheCollectionAndComingBackOrAPaymentWhileWaitingResumesIt) {
    LoadPile();
    Pay(30);
    PlacePlayer(Vector3(0.0f), 3);
    const int left = pile->Count();
    ASSERT_LT(left, 30);
    PlacePlayer(Away, 3);
    EXPECT_FALSE(pile->IsCollectingMoney());
    const int64_t collected = Money();
    StepFrames(30, Frame);
    EXPECT_EQ(pile->Count(), left - static_cast<int>(collected - (30 - left))) << "left in place";
    EXPECT_EQ(Money() + pile->Count(), 30);

    PlacePlayer(Vector3(0.0f));
    FramesUntil(0);
    StepFrames(5, Frame);
    EXPECT_EQ(Money(), 30);
    EXPECT_FALSE(pile->IsCollectingMoney()) << "an emptied pile ends its collection";

    Pay(1);  // the player still waits on the emptied pile
    EXPECT_TRUE(pile->IsCollectingMoney());
    EXPECT_EQ(Money(), 31) << "taken in the same call";
}

TEST_F(MoneyPileTest, MoneyPaidWhileAFullPileIsBeingCollectedIsCreditedWhenTheCollectionEnds) {
    struct Case {
        const char* ending;
        bool leaves;  // the player walks off before the pile is empty
    };
    for (const Case c : {Case{"pile empty", false}, Case{"player leaves", true}}) {
        SCOPED_TRACE(c.ending);
        LoadPile();
        pile->maxPile = 10;
        Pay(10);
        PlacePlayer(Vector3(0.0f));
        ASSERT_EQ(pile->Count(), 8);
        Pay(5);  // two fill the pile again, three go hidden while the collection runs
        ASSERT_EQ(pile->HiddenMoney(), 3);
        if (c.leaves) {
            PlacePlayer(Away, 6);  // the collection notices at its next step, 0.03 s on
        } else {
            FramesUntil(0);
            StepFrames(5, Frame);
        }
        EXPECT_FALSE(pile->IsCollectingMoney());
        EXPECT_EQ(pile->HiddenMoney(), 0);
        EXPECT_EQ(Money() + pile->Count(), 15) << "nothing vanishes";
    }
}

TEST_F(MoneyPileTest, CollectingFliesNotesToThePlayerWithTheMoneySoundAndReturnsEveryNote) {
    LoadPile();
    PoolManager& pools = *PoolManager::Instance();
    Pay(12);
    pile->Drop();
    EXPECT_EQ(PlaysOf("Money"), 0) << "no show without a collection";
    EXPECT_EQ(pools.QueuedCount("Money"), 128u);

    PlacePlayer(Vector3(0.0f), 4);
    EXPECT_GT(PlaysOf("Money"), 0);
    EXPECT_LT(pools.QueuedCount("Money"), 128u + 4u) << "show notes are in the air";
    FramesUntil(0);
    StepFrames(70, Frame);  // the last show notes land after 0.5 s
    EXPECT_EQ(Money(), 12) << "the show notes credit nothing";
    EXPECT_EQ(pools.QueuedCount("Money"), 140u);
}

// The Parts save the balance when the app is paused or resumed and keep a pile's notes and
// hidden money out of the record: they wait on the pile through the pause.
TEST_F(MoneyPileTest, PausingTheAppLeavesThePilesMoneyOnItAndOutOfTheSavedBalance) {
    LoadPile();
    pile->maxPile = 20;
    Pay(25);
    RestaurantManager::Instance()->AdjustMoney(100);
    runtime->SendApplicationPause(true);
    EXPECT_EQ(SaveSystem::LoadData<RestaurantData>("Restaurant01")->Money, 100);
    StepFrames(3, Frame);
    runtime->SendApplicationPause(false);
    EXPECT_EQ(pile->Count(), 20);
    EXPECT_EQ(pile->HiddenMoney(), 5);
    EXPECT_EQ(Money(), 100);

    PlacePlayer(Vector3(0.0f));
    FramesUntil(0);
    EXPECT_EQ(Money(), 125);
}

TEST_F(MoneyPileTest, WithoutAPoolPaymentsAreKeptHiddenAndWithoutAManagerNotesStayPut) {
    LoadPile({Manager});
    Pay(3);
    EXPECT_EQ(pile->Count(), 0);
    EXPECT_EQ(pile->HiddenMoney(), 3);
    PlacePlayer(Vector3(0.0f));
    EXPECT_EQ(Money(), 3);

    LoadPile({Pool});
    Pay(4);
    LogCapture log;
    PlacePlayer(Vector3(0.0f), 5);
    PlacePlayer(Away);
    PlacePlayer(Vector3(0.0f), 5);
    EXPECT_EQ(pile->Count(), 4);
    EXPECT_FALSE(pile->IsCollectingMoney());
    EXPECT_EQ(log.CountContaining(LogLevel::Warning, "there is no RestaurantManager"), 1);
}

TEST_F(MoneyPileTest, ImpossibleMoneyPileValuesAreContentErrors) {
    struct Case {
        std::string fields;
        std::string expected;  // the one error, after "<file>: Pile: MoneyPile."
    };
    const Case cases[] = {
        {R"("maxPile": -1)", "maxPile: a pile shows 0 notes or more, got -1"},
        {R"("collectMultiplier": 0)",
         "collectMultiplier: a collection step takes 1 note or more, got 0"},
        {R"("stackType": "Food")",
         "stackType: a money pile holds notes, not carried items: leave \"stackType\" out "
         "(None)"},
    };
    for (const Case& c : cases) {
        UseContent({"Piles"});
        WriteContent("scenes/Piles.json", R"({"objects": [{"name": "Pile", "components": [
            {"type": "BoxCollider", "size": [1, 1, 1], "isTrigger": true},
            {"type": "MoneyPile", )" + c.fields +
                                              "}]}]}");
        EXPECT_FALSE(runtime->LoadSceneNow(0)) << c.fields;
        EXPECT_EQ(content->LastErrors(),
                  std::vector<std::string>{contentDir.Path() +
                                           "/scenes/Piles.json: Pile: MoneyPile." + c.expected})
            << c.fields;
    }
}

}  // namespace
