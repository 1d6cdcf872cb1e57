// Headless autoplay of the shipped first restaurant: from a fresh save the bot buys what the
// balance allows, stocks the counter and spends spare money on upgrades through the panel, all
// by joystick and taps; it serves at the counter, giving way to money worth more, and collects
// the payments; it packs, serves the drive-thru and hires at the staff desk; a walk that cannot
// progress counts as stuck; a run repeats exactly.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <iostream>
#include <optional>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <utility>

#include "app/App.h"
#include "engine/content/ContentLibrary.h"
#include "engine/core/Log.h"
#include "engine/core/SceneObject.h"
#include "engine/input/Input.h"
#include "engine/platform/DataFolder.h"
#include "engine/ui/Ui.h"
#include "game/autoplay/AutoplayBot.h"
#include "game/autoplay/CollectMoneyChore.h"
#include "game/autoplay/RunTally.h"
#include "game/autoplay/ServeChore.h"
#include "game/carrying/ObjectStack.h"
#include "game/core/RestaurantData.h"
#include "game/core/RestaurantManager.h"
#include "game/core/SaveSystem.h"
#include "game/people/CarController.h"
#include "game/player/PlayerController.h"
#include "game/stations/CounterTable.h"
#include "game/stations/PackingTable.h"
#include "game/stations/Unlockable.h"
#include "tests/support/EngineFixture.h"

namespace {

class AutoplayTest : public testing_support::EngineFixture {
protected:
    void SetUp() override {
        EngineFixture::SetUp();
        engine::Ui::SetScreenSize(540, 960);
        ASSERT_NO_FATAL_FAILURE(LoadShippedScene("Restaurant01"));
        StepFrames(1);
        manager = game::RestaurantManager::Instance();
        ASSERT_NE(manager, nullptr);
    }
    // The app's order: the bot's finger before each frame, the tally after.
    void PlayFrame() {
        bot.Step();
        StepFrames(1);
        tally.Observe(engine::Time::Now());
    }
    void Play(double seconds) {
        for (int frame = 0; frame < static_cast<int>(seconds * 60.0); ++frame) {
            PlayFrame();
        }
    }
    engine::SceneObject* Find(const std::string& path) {
        return runtime->ActiveScene().FindByPath(path);
    }
    game::RestaurantManager* manager = nullptr;
    game::AutoplayBot bot;
    game::RunTally tally;
};

TEST_F(AutoplayTest, FromAFreshSaveItBuysWhatTheBalanceAllowsAndStocksTheCounter) {
    const engine::SceneObject* counterStack = Find("CounterArea/Counter/Stack");
    ASSERT_NE(counterStack, nullptr);
    const game::ObjectStack* counter = counterStack->GetComponent<game::ObjectStack>();
    ASSERT_NE(counter, nullptr);
    int mostOnTheCounter = 0;
    for (int frame = 0; frame < 120 * 60; ++frame) {
        PlayFrame();
        mostOnTheCounter = std::max(mostOnTheCounter, counter->Count());
    }
    const auto purchases = static_cast<size_t>(manager->unlockCount());
    EXPECT_GE(purchases, 3u);
    // Once the staff desk is bought (about a minute in) the bot saves for two hires instead.
    const game::Unlockable* desk = Find("CounterArea/StaffDesk")->GetComponent<game::Unlockable>();
    const bool savingForHires =
        desk->UnlockLevel() > 0 && manager->GetUpgradeLevel(game::Upgrade::EmployeeAmount) < 2;
    const bool balanceSpent = manager->Data().IsUnlocked ||
                              manager->GetMoney() < manager->UnlockPrice() || savingForHires;
    EXPECT_TRUE(balanceSpent) << "money " << manager->GetMoney() << " left unspent";
    EXPECT_EQ(tally.PurchaseTimes().size(), purchases);
    EXPECT_EQ(bot.Stuck(), 0);
    EXPECT_GT(mostOnTheCounter, 0) << "food was fetched and delivered";
    EXPECT_FALSE(Find("Canvas/UpgradePanel")->ActiveSelf()) << "a panel it opened is closed";
}

// The pay point pays only from an entry: money that comes in while the player stands on it
// (a reward, or a monkey that left it there broke) needs a step off and back on.
TEST_F(AutoplayTest, MoneyThatArrivesWhileThePlayerStandsOnThePayPointStillBuys) {
    manager->AdjustMoney(-manager->GetMoney());
    game::PlayerController* player = game::PlayerController::instance();
    player->GetTransform().SetPosition(Find("CounterArea/PayPoint")->GetTransform().Position());
    StepFrames(30);
    ASSERT_EQ(manager->unlockCount(), 0);
    manager->AdjustMoney(200);
    Play(15.0);
    EXPECT_GE(manager->unlockCount(), 1) << "money " << manager->GetMoney();
    EXPECT_EQ(bot.Stuck(), 0);
}

TEST_F(AutoplayTest, FromAFreshSaveItServesCustomersAndCollectsWhatTheyPay) {
    Play(90.0);
    EXPECT_GT(tally.Served(), 0);
    EXPECT_GT(tally.MoneyEarned(), 0) << "the counter's notes reached the balance";
    // Tables tip all the time, so some money is always lying about; most of it is collected.
    EXPECT_LT(tally.MoneyOnPiles(), tally.MoneyEarned());
    EXPECT_GT(tally.Customers(), 0);
    EXPECT_EQ(bot.Stuck(), 0);
}

TEST_F(AutoplayTest, AtTheCounterItGivesWayToMoneyWorthMoreWhileItCouldStillServe) {
    const game::CounterTable* counter =
        Find("CounterArea/Counter")->GetComponent<game::CounterTable>();
    ASSERT_NE(counter, nullptr);
    bool serving = false;
    // The starting balance first buys the stations up to the staff desk: about a minute of paying.
    for (int frame = 0; frame < 60 * 120 && !serving; ++frame) {
        PlayFrame();
        serving = bot.Activity() == "serve at the counter" && counter->workingSpot->HasWorker() &&
                  game::ServeChore::CanServe(*counter);
    }
    ASSERT_TRUE(serving) << "it never stood at the counter to serve";
    for (int note = 0; note < game::CollectMoneyChore::PlentyOfMoney; ++note) {
        counter->moneyPile->AddMoney();
    }
    bool couldServe = true;
    for (int frame = 0; frame < 60 && bot.Activity() == "serve at the counter"; ++frame) {
        couldServe = game::ServeChore::CanServe(*counter);
        PlayFrame();
    }
    EXPECT_EQ(bot.Activity(), "collect money");
    EXPECT_TRUE(couldServe) << "it left only once nothing could be served";
}

TEST_F(AutoplayTest, WithMoneyToSpareItBuysUpgradesThroughThePanelAndClosesIt) {
    for (int grant = 0; grant < 10; ++grant) {
        manager->AdjustMoney(100'000);
    }
    Play(30.0);  // the first purchases each end with a camera tour of a few seconds
    EXPECT_GE(manager->GetUpgradeLevel(game::Upgrade::PlayerCapacity), 1);
    EXPECT_GE(manager->GetUpgradeLevel(game::Upgrade::PlayerSpeed), 1);
    EXPECT_GE(manager->GetUpgradeLevel(game::Upgrade::Profit), 1);
    EXPECT_EQ(manager->GetUpgradeLevel(game::Upgrade::EmployeeAmount), 0) << "not on this panel";
    EXPECT_FALSE(Find("Canvas/UpgradePanel")->ActiveSelf());
    EXPECT_GE(manager->unlockCount(), 3) << "and it still pays for purchases";
}

TEST_F(AutoplayTest, FromAFreshSaveItAlsoPacksServesCarsAndHiresBeforeTheNextPurchase) {
    // The starting balance buys everything up to the staff desk in about a minute; the bot
    // then saves for two hires, and packs and serves the drive-thru itself at level 1. Twenty
    // game minutes take about a second and a half.
    std::set<std::pair<uint32_t, uint32_t>> carsServed;  // slot, generation
    int mostPackagesPacked = 0;
    size_t purchasesAtTheDesk = 0;
    std::optional<size_t> purchasesWhenHired;
    const game::Unlockable* desk = Find("CounterArea/StaffDesk")->GetComponent<game::Unlockable>();
    ASSERT_NE(desk, nullptr);
    const game::PackingTable* packing =
        Find("Kitchen/PackingTable")->GetComponent<game::PackingTable>();
    ASSERT_NE(packing, nullptr);
    for (int frame = 0; frame < 20 * 60 * 60; ++frame) {
        PlayFrame();
        for (const game::CarController* car :
             engine::FindObjectsOfType<game::CarController>(false)) {
            if (car->HasOrder() && car->OrderCount() == 0) {
                carsServed.insert({car->Id().slot, car->Id().generation});
            }
        }
        mostPackagesPacked = std::max(mostPackagesPacked, packing->packagePile->Count());
        if (desk->UnlockLevel() == 0) {
            purchasesAtTheDesk = tally.PurchaseTimes().size() + 1;
        }
        if (!purchasesWhenHired && manager->GetUpgradeLevel(game::Upgrade::EmployeeAmount) >= 2) {
            purchasesWhenHired = tally.PurchaseTimes().size();
        }
    }
    EXPECT_GE(carsServed.size(), 3u);
    EXPECT_GT(mostPackagesPacked, 0);
    ASSERT_TRUE(purchasesWhenHired) << "two employees hired at the staff desk";
    // It pays nothing in while saving, but a walk across the pay point pays a little, as a
    // player's does, and that may finish the purchase after the desk.
    EXPECT_LE(*purchasesWhenHired, purchasesAtTheDesk + 1) << "hired before buying on";
    EXPECT_GT(tally.PurchaseTimes().size(), purchasesAtTheDesk) << "and bought on after";
    EXPECT_FALSE(Find("Canvas/StaffPanel")->ActiveSelf()) << "the staff panel is closed";
    EXPECT_EQ(bot.Stuck(), 0);
    EXPECT_EQ(tally.StuckEmployees(), 0);
    EXPECT_EQ(tally.StuckCars(), 0);
}

TEST_F(AutoplayTest, AWalkThatMakesNoProgressForAMinuteCountsAsStuck) {
    game::PlayerController::instance()->flag = true;  // the player ignores every push
    engine::LogCapture log;
    Play(50.0);
    EXPECT_EQ(bot.Stuck(), 0) << "not yet a minute";
    Play(20.0);
    EXPECT_EQ(bot.Stuck(), 1);
    EXPECT_EQ(log.CountContaining(engine::LogLevel::Warning, "made no progress"), 1);
}

// Runs the game in this process with autoplay; returns the report line without its wall time.
// `contentDir` empty: the shipped content.
std::string AutoplayReport(uint64_t seed, const testing_support::TempDir& data,
                           std::string& progress, const std::string& contentDir = "",
                           double seconds = 130.0) {
    app::Options options;
    options.headless = true;
    options.autoplay = true;
    options.seconds = seconds;
    options.seed = seed;
    options.contentDir = contentDir;
    options.dataDir = data.Path();
    options.reportJson = true;
    std::ostringstream captured;
    std::streambuf* previous = std::cout.rdbuf(captured.rdbuf());
    const int code = app::RunGame(options);
    std::cout.rdbuf(previous);
    engine::DataFolder::Unlock();
    EXPECT_EQ(code, 0);
    const std::string output = captured.str();
    const size_t lastLine = output.rfind('\n', output.size() >= 2 ? output.size() - 2 : 0);
    progress = output.substr(0, lastLine == std::string::npos ? 0 : lastLine);
    const std::string report = lastLine == std::string::npos ? output : output.substr(lastLine);
    return std::regex_replace(report, std::regex("\"elapsedWallSeconds\":[0-9.]+"), "");
}

TEST(AutoplayRun, TheSameSeedGivesTheSameReportAndAProgressLineEachMinute) {
    std::string firstProgress;
    std::string secondProgress;
    testing_support::TempDir firstData;
    testing_support::TempDir secondData;
    const std::string first = AutoplayReport(7, firstData, firstProgress);
    const std::string second = AutoplayReport(7, secondData, secondProgress);
    EXPECT_EQ(first, second);
    EXPECT_EQ(firstProgress, secondProgress);
    for (const char* field :
         {"\"served\":[1-9]", "\"moneyEarned\":[1-9]", "\"moneyOnPiles\":[0-9]",
          "\"customers\":[1-9]", "\"purchaseTimes\":\\[", "\"stuck\":0,",
          "\"finished\":", "\"finishedAt\":",
          "\"restaurants\":\\[\\{\"name\":\"Restaurant01\",\"enteredAt\":1[0-9]\\.[0-9]{3},"
          "\"finishedAt\":null,\"purchases\":[1-9][0-9]*\\}\\]"}) {
        EXPECT_TRUE(std::regex_search(first, std::regex(field))) << field << " in " << first;
    }
    EXPECT_TRUE(std::regex_search(first, std::regex("\"carsServed\":0,\"carServeTimes\":\\[\\],")))
        << "no drive-thru in two minutes: " << first;
    EXPECT_NE(firstProgress.find("autoplay 1:00 money "), std::string::npos) << firstProgress;
    EXPECT_NE(firstProgress.find("autoplay 2:00 money "), std::string::npos) << firstProgress;
    EXPECT_EQ(firstProgress.find("autoplay 3:00"), std::string::npos) << firstProgress;
}

// The shipped content, whose build lists a second restaurant; the first finished already in
// `data`.
constexpr int ShippedPurchases = 31;  // of the first restaurant

void ShippedContentWithASecondRestaurant(const testing_support::TempDir& content,
                                         const testing_support::TempDir& data) {
    namespace fs = std::filesystem;
    fs::copy(STACKSERVE_CONTENT_DIR, content.Path(), fs::copy_options::recursive);
    ASSERT_TRUE(engine::DataFolder::Initialize(data.Path()));
    game::RestaurantData record("Restaurant01", 0);
    record.UnlockCount = ShippedPurchases;
    record.IsUnlocked = true;
    ASSERT_TRUE(game::SaveSystem::SaveData(record, "Restaurant01"));
    ASSERT_TRUE(game::SaveSystem::SaveData(1, "LastSceneIndex"));
}

TEST(AutoplayRun, FromAFinishedRestaurantItTravelsOnAndTheReportListsBothTheSameEachTime) {
    std::string reports[2];
    for (std::string& report : reports) {
        testing_support::TempDir content;
        testing_support::TempDir data;
        ASSERT_NO_FATAL_FAILURE(ShippedContentWithASecondRestaurant(content, data));
        std::string progress;
        report = AutoplayReport(7, data, progress, content.Path(), 60.0);
    }
    EXPECT_EQ(reports[0], reports[1]);
    // The loading scene opens the first, finished before the run; the bot leaves it at once
    // and buys in the second.
    const std::regex restaurants(
        "\"restaurants\":\\[\\{\"name\":\"Restaurant01\",\"enteredAt\":([0-9.]+),"
        "\"finishedAt\":([0-9.]+),\"purchases\":([0-9]+)\\},\\{\"name\":\"Restaurant02\","
        "\"enteredAt\":([0-9.]+),\"finishedAt\":null,\"purchases\":[1-9][0-9]*\\}\\]");
    std::smatch match;
    ASSERT_TRUE(std::regex_search(reports[0], match, restaurants)) << reports[0];
    EXPECT_EQ(match[2], "0.000") << "finished before the run began";
    EXPECT_EQ(match[3], std::to_string(ShippedPurchases));
    EXPECT_LT(std::stod(match[4]) - std::stod(match[1]), 5.0) << "left at once";
    EXPECT_NE(reports[0].find("\"scene\":\"Restaurant02\""), std::string::npos);
    EXPECT_NE(reports[0].find("\"finishedAt\":null"), std::string::npos)
        << "finishedAt stays of the restaurant the player is in";
}

}  // namespace
