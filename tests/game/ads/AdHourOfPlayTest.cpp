// An hour of play from the shipped loading scene, the autoplay bot at the joystick, on a network
// that fills half its loads and fails half its shows. Every frame the balance must move only by
// money taken off the piles, payments at the pay point and for upgrades, and +100 per granted
// money reward; the rewards granted must match the money adverts watched to their end; and no
// advert, pop-up or held countdown may stay up for good.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "engine/ads/AdConfig.h"
#include "engine/ads/AdOverlay.h"
#include "engine/ads/SimulatedAdNetwork.h"
#include "engine/audio/AudioSystem.h"
#include "engine/content/GameConfig.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/ui/Ui.h"
#include "game/ads/Admob.h"
#include "game/autoplay/AutoplayBot.h"
#include "game/autoplay/RunTally.h"
#include "game/carrying/MoneyPile.h"
#include "game/core/RestaurantManager.h"
#include "game/core/Upgrade.h"
#include "game/stations/UnlockableBuyer.h"
#include "tests/support/EngineFixture.h"

namespace {

using engine::ads::AdOverlay;
using game::Admob;
using game::RestaurantManager;

constexpr float Frame = 1.0f / 60.0f;
constexpr double HourOfPlay = 3600.0;  // game seconds
// Nothing the adverts put up lasts this long: a card is watched for 15 s at most, an offer is
// answered within seconds, the reward box is out for 60 s.
constexpr double ForGood = 120.0;  // seconds
constexpr const char* GrantLine = "Rewarded ad received reward";

bool ForMoney(const std::string& rewardType) {
    return rewardType == "popreward" || rewardType == "Inbetweenreward" ||
           rewardType == "rewardbox";
}

// What the books read from the restaurant after a frame.
struct Ledger {
    RestaurantManager* manager = nullptr;
    engine::Ref<RestaurantManager> live;  // empty once that restaurant is gone
    int64_t money = 0;
    int32_t purchases = 0;
    int32_t paid = 0;   // toward the purchase for sale
    int32_t price = 0;  // of the purchase for sale
    const game::Unlockable* forSale = nullptr;
    std::array<int32_t, game::UpgradeCount> levels{};
    std::array<int32_t, game::UpgradeCount> upgradePrices{};  // of each next level
    struct Pile {
        int64_t notes = 0;
        int64_t hidden = 0;
        bool collecting = false;
        bool full = false;
        int64_t stepNotes = 0;  // most notes one collection step takes
    };
    std::vector<Pile> piles;
};

class AdHourOfPlayTest : public testing_support::EngineFixture {
protected:
    void SetUp() override {
        EngineFixture::SetUp();
        engine::AudioSystem::UseBackend(engine::AudioBackendKind::Silent);
        engine::Ui::SetScreenSize(540, 960);
        AdOverlay::Get().Reset();
        std::vector<std::string> errors;
        const engine::GameConfig config = engine::ReadGameConfig(STACKSERVE_CONTENT_DIR, errors);
        ASSERT_TRUE(errors.empty());
        engine::ads::SetAdConfig(config.ads);
        engine::ads::AdNetworkSettings settings = config.network;
        settings.fill = 0.5f;
        settings.displayFail = 0.5f;
        runtime->GetService<engine::ads::SimulatedAdNetwork>().Configure(settings, 11);
    }
    void TearDown() override {
        AdOverlay::Get().Reset();
        EngineFixture::TearDown();
    }

    Ledger Read() {
        Ledger ledger;
        RestaurantManager* manager = RestaurantManager::Instance();
        if (manager == nullptr) {
            return ledger;
        }
        ledger.manager = manager;
        ledger.live = manager;
        ledger.money = manager->GetMoney();
        ledger.purchases = manager->unlockCount();
        if (engine::SceneObject* payPoint = manager->unlockableBuyer.Get()) {
            if (const auto* buyer = payPoint->GetComponent<game::UnlockableBuyer>()) {
                ledger.paid = buyer->PaidAmount();
                ledger.price = buyer->UnlockPrice();
                ledger.forSale = buyer->ForSale();
            }
        }
        for (int u = 0; u < game::UpgradeCount; ++u) {
            ledger.levels[u] = manager->GetUpgradeLevel(static_cast<game::Upgrade>(u));
            ledger.upgradePrices[u] = manager->GetUpgradePrice(static_cast<game::Upgrade>(u));
        }
        if (piles.empty() || piles.front().Get() == nullptr) {
            piles.clear();
            for (game::MoneyPile* pile : engine::FindObjectsOfType<game::MoneyPile>(true)) {
                piles.emplace_back(pile);
            }
        }
        for (const engine::Ref<game::MoneyPile>& pile : piles) {
            Ledger::Pile state;
            if (const game::MoneyPile* live = pile.Get()) {
                state = {live->Count(), live->HiddenMoney(), live->IsCollectingMoney(),
                         live->Count() >= live->maxPile,
                         std::max<int64_t>(1, live->collectMultiplier)};
            }
            ledger.piles.push_back(state);
        }
        return ledger;
    }

    // The accounting of one frame, in the same restaurant before and after it:
    //   change of balance = taken off the piles - paid at the pay point - paid for upgrades
    //                       + 100 per money reward granted.
    // Payments are read exactly: what the pay point's paid amount rose by (a purchase that
    // completes pays the rest of its price), and the price of every upgrade level bought.
    // Grants are the mediation service's grant lines with a money reward pending. What is left
    // must be money the player took off the piles: never negative, nothing while no pile is
    // being collected, and no more than a pile can give in one frame: its hidden money
    // (credited at once) plus one step's notes (collectMultiplier at most) for each collection
    // that may run on it (the player's entry starts one, a payment one when none runs, a quick
    // re-entry one more). A full pile may also take payments into its hidden money and credit
    // them in the same frame, so frames with a full pile collecting keep only the lower bound.
    void Account(const Ledger& before, const Ledger& after, int grants, int64_t frame) {
        int64_t paid = after.paid - before.paid;
        if (after.purchases == before.purchases + 1) {
            // The rest of its price; the next purchase, if any, starts from what it shows.
            paid = (before.price - before.paid) +
                   (after.forSale == before.forSale ? after.paid - before.price : after.paid);
        } else {
            ASSERT_EQ(after.purchases, before.purchases) << "frame " << frame;
        }
        int64_t upgrades = 0;
        for (int u = 0; u < game::UpgradeCount; ++u) {
            if (after.levels[u] == before.levels[u] + 1) {
                upgrades += before.upgradePrices[u];
            } else {
                ASSERT_EQ(after.levels[u], before.levels[u]) << "frame " << frame;
            }
        }
        const int64_t taken = (after.money - before.money) + paid + upgrades - 100 * grants;
        bool anyCollecting = false;
        bool fullCollecting = false;
        int64_t mostTaken = 0;
        for (size_t p = 0; p < before.piles.size() && p < after.piles.size(); ++p) {
            if (before.piles[p].collecting || after.piles[p].collecting) {
                anyCollecting = true;
                fullCollecting = fullCollecting || before.piles[p].full || after.piles[p].full;
                mostTaken +=
                    before.piles[p].hidden + CollectionsPerPile * before.piles[p].stepNotes;
            }
        }
        ASSERT_GE(taken, 0) << "money lost at frame " << frame << " (balance " << before.money
                            << " -> " << after.money << ")";
        if (!anyCollecting) {
            ASSERT_EQ(taken, 0) << "money from nowhere at frame " << frame;
        } else if (!fullCollecting) {
            ASSERT_LE(taken, mostTaken) << "more than the piles give at frame " << frame;
        }
        takenOffPiles += taken;
    }

    // A stretch of frames something stays up, as the longest one so far, in seconds.
    struct Stretch {
        const char* what;
        int64_t frames = 0;
        int64_t longest = 0;
        void See(bool up) {
            frames = up ? frames + 1 : 0;
            longest = std::max(longest, frames);
        }
        double Seconds() const { return static_cast<double>(longest) * Frame; }
    };

    static constexpr int64_t CollectionsPerPile = 3;
    std::vector<engine::Ref<game::MoneyPile>> piles;
    int64_t takenOffPiles = 0;
};

TEST_F(AdHourOfPlayTest, MoneyMovesOnlyByEarningsPurchasesAndGrantedRewards) {
#ifdef STACKSERVE_SANITIZED
    // It checks the books over an hour of play, not memory: under the sanitizers it would take
    // minutes, and the shorter autoplay runs there already play the same code.
    GTEST_SKIP() << "an hour of play is for the plain build";
#endif
    ASSERT_NO_FATAL_FAILURE(LoadShippedScene("Loading"));
    game::AutoplayBot bot(3);
    game::RunTally tally;
    engine::LogCapture log;
    AdOverlay& overlay = AdOverlay::Get();

    Ledger before = Read();
    int grantsSeen = 0;
    int moneyGrants = 0;
    int moneyWatched = 0;
    int restaurantsEntered = 0;
    bool watchedSeen = false;
    size_t linesRead = 0;
    std::vector<Stretch> stretches{
        {"the game suspended"},    {"an advert card"},      {"the interstitial hold"},
        {"the reward-offer hold"}, {"the reward-box hold"}, {"the pre-advert pop-up"},
        {"the rewarded loading"},  {"the reward offer"},    {"the reward-box offer"},
        {"the pre-offer pop-up"},  {"the reward box"}};
    const int64_t frameLimit = static_cast<int64_t>(HourOfPlay * 1.5 / Frame);
    int64_t frame = 0;
    for (; frame < frameLimit && engine::Time::Now() < HourOfPlay; ++frame) {
        bot.Step();
        StepFrames(1, Frame);
        tally.Observe(engine::Time::Now());

        // Grants of this frame, read off the new log lines.
        int grants = 0;
        const std::string rewardType = Admob::instance ? Admob::instance->rewardType : "";
        const std::vector<engine::LogLine>& lines = log.Lines();
        for (; linesRead < lines.size(); ++linesRead) {
            if (lines[linesRead].level == engine::LogLevel::Info &&
                lines[linesRead].text == GrantLine) {
                ++grantsSeen;
                if (ForMoney(rewardType)) {
                    ++grants;
                }
            }
        }
        if (lines.size() > 100000) {  // the coin flight logs every frame: keep memory flat
            log.Clear();
            linesRead = 0;
        }
        // Money adverts watched to their end, seen on the card.
        const bool watched = overlay.IsShowing() &&
                             overlay.ShownKind() == engine::ads::AdKind::Rewarded &&
                             overlay.WatchedToEnd();
        if (watched && !watchedSeen && ForMoney(rewardType)) {
            ++moneyWatched;
        }
        watchedSeen = watched;

        const Ledger after = Read();
        if (after.manager != nullptr && after.manager == before.live.Get()) {
            ASSERT_NO_FATAL_FAILURE(Account(before, after, grants, frame));
            moneyGrants += grants;
        } else if (after.manager != nullptr) {
            ++restaurantsEntered;  // a new balance: the books start again from it
            piles.clear();
            before = Read();
            continue;
        }
        before = after;

        RestaurantManager* manager = RestaurantManager::Instance();
        const Admob* pacing = Admob::instance;
        auto up = [](const engine::ObjectRef& object) {
            return object.Get() != nullptr && object->ActiveInHierarchy();
        };
        const bool flags[] = {
            engine::Runtime::Current().IsSuspended(),
            overlay.IsShowing(),
            pacing && pacing->adIsLoading,
            pacing && pacing->adIsLoadingReward,
            pacing && pacing->adIsLoadingRewardbox,
            manager && up(manager->loadingnumber),
            manager && up(manager->loadingPopup),
            manager && up(manager->loadingPopupreward),
            manager && up(manager->rewardLoadingBox),
            manager && up(manager->Loadingbeforreward),
            manager && up(manager->Rewardbox),
        };
        for (size_t s = 0; s < stretches.size(); ++s) {
            stretches[s].See(flags[s]);
        }
    }

    EXPECT_GE(engine::Time::Now(), HourOfPlay) << "an hour of game time within the frames";
    EXPECT_GE(restaurantsEntered, 1);
    EXPECT_GT(tally.PurchaseTimes().size(), 10u) << "the bot played";
    EXPECT_GT(takenOffPiles, 0);
    EXPECT_GT(moneyWatched, 0) << "some money adverts were watched";
    EXPECT_EQ(moneyGrants, moneyWatched) << "one grant per money advert watched to its end";
    EXPECT_EQ(grantsSeen, moneyGrants) << "no reward of another kind in this run";
    for (const Stretch& stretch : stretches) {
        EXPECT_LT(stretch.Seconds(), ForGood) << stretch.what << " stayed up";
    }
}

}  // namespace
