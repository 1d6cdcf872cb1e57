// The hub of a restaurant scene: the save record and money balance, item heights, employees,
// the purchase list in buying order with the pay point, and leaving for another restaurant.
// Other behaviours reach it through Instance().
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "engine/audio/AudioClip.h"
#include "engine/content/Fields.h"
#include "engine/content/Template.h"
#include "engine/core/Behaviour.h"
#include "engine/core/Event.h"
#include "engine/core/Routine.h"
#include "engine/core/SceneObject.h"
#include "engine/render/ParticleBurst.h"
#include "engine/ui/UiText.h"
#include "game/core/RestaurantData.h"
#include "game/core/StackType.h"
#include "game/core/Upgrade.h"
#include "game/menu/ScreenFader.h"
#include "game/people/OrderInfo.h"

namespace game {

class ObjectPile;
class ObjectStack;
class TrashBin;
class Unlockable;

class RestaurantManager : public engine::Behaviour {
public:
    // The manager of the running restaurant scene; the last one created wins.
    static RestaurantManager* Instance() { return instance.Get(); }

    // Designer fields
    int32_t baseUpgradePrice = 250;    // price of an upgrade's first level
    float upgradeGrowthFactor = 1.5f;  // price growth per upgrade level
    int32_t baseUnlockPrice = 75;      // price of the first purchase
    float unlockGrowthFactor = 1.1f;   // price growth per purchase made
    int64_t startingMoney = 1000;      // balance of a first visit
    float foodOffset = 0.35f;          // world units: height of one item in a carried stack
    float trashOffset = 0.18f;
    float packageOffset = 0.3f;
    engine::ObjectRef employeePoint;  // where hired employees appear
    engine::TemplateRef employeeTemplate;
    float employeeSpawnRadius = 3.0f;                  // world units around employeePoint
    engine::Ref<engine::UiText> moneyDisplay;          // shows the formatted balance
    engine::ObjectRef unlockableBuyer;                 // the pay point for the next purchase
    std::vector<engine::Ref<Unlockable>> unlockables;  // every purchase, in buying order
    engine::AssetRef<engine::AudioClip> backgroundMusic;
    engine::Ref<engine::ParticleBurst> unlockParticle;  // played where a purchase is bought
    engine::Ref<OrderInfo> foodOrderInfo;               // bubble over the head of the counter queue
    engine::Ref<OrderInfo> packageOrderInfo;  // bubble over the car at the drive-thru window
    engine::Ref<ScreenFader> screenFader;     // uncovers the scene on start, covers it on leaving

    // Designer fields of the advert pacing and rewards: the pop-ups and the reward box
    engine::ObjectRef loadingnumber;       // pre-interstitial countdown, the last 5 s
    engine::ObjectRef loadingPopup;        // the primary service's rewarded loading pop-up
    engine::ObjectRef loadingPopupreward;  // reward offer: Showreward / RewardPopupClose
    engine::ObjectRef rewardLoadingBox;    // reward box offer: ShowrewardBox / RewardPopupCloseBox
    engine::ObjectRef Loadingbeforreward;  // pre-offer pop-up, the last 2 s
    engine::ObjectRef canvaschar;          // the character-selection screen
    engine::ObjectRef cnavasmain;          // the main in-game screen
    engine::ObjectRef coinObject;          // the one coin of the money-reward flight
    engine::ObjectRef startPos;            // where the coin goes back after each flight
    engine::ObjectRef endtPos;             // where each coin flight heads
    float lerpDuration = 3.0f;             // seconds: one coin flight
    engine::ObjectRef Rewardbox;           // the reward box in the restaurant

    // Advert pacing and rewards; the frame tick runs the countdowns (RestaurantManager_ads.cpp)
    void Showreward();           // watch the reward offer
    void ShowrewardInbetween();  // a reward button elsewhere
    void ShowrewardBox();        // watch the reward box offer
    void RewardPopupClose();     // decline the reward offer
    void RewardPopupCloseBox();  // decline the reward box offer
    void ShowLoadingPopupReward();
    void ResetTimer();         // the interstitial countdown back to 60 s
    void charbuttion();        // opens the character screen, holding two countdowns
    void backtomain();         // closes it, releasing them
    void Coins100();           // +100 with the coin flight, saved
    void Coins100Inbetween();  // +100, saved
    // The reward box's 60-s routine is running on this manager.
    bool RewardboxOut() const { return rewardboxClose.IsRunning(); }

    // Events
    engine::Event<> OnUpgrade;      // after an upgrade purchase
    engine::Event<float> OnUnlock;  // purchase progress [0, 1]

    // Money
    void AdjustMoney(int32_t change);  // saturates at 0 and MaxMoney; no save
    int64_t GetMoney() const { return data ? data->Money : 0; }
    // Short money text: 999, 1k, 1.5k, 1.23k, 1000k, 1m, 2.5b ... in the device's locale.
    static std::string GetFormattedMoney(int64_t money);
    float GetStackOffset(StackType type) const;

    // Purchases
    void UpdateUnlockableBuyer();
    void BuyUnlockable();
    int32_t UnlockPrice() const;  // of the purchase for sale
    int32_t PaidAmount() const { return data ? data->PaidAmount : 0; }
    void PaidAmount(int32_t value);
    int32_t unlockCount() const { return data ? data->UnlockCount : 0; }
    void unlockCount(int32_t value);
    // Every purchase the scene lists is made. A record saved as finished stays finished (the
    // next restaurant stays open) even when a content update lists more purchases since, but
    // then this is false until the new ones are bought too.
    bool AllBought() const;

    // The two order bubbles; nullptr when the scene has none.
    OrderInfo* FoodOrderInfo() const { return foodOrderInfo.Get(); }
    OrderInfo* PackageOrderInfo() const { return packageOrderInfo.Get(); }

    // Upgrades
    // The level of `upgrade`, [0, MaxUpgradeLevel]; 0 for a value outside the enum.
    int32_t GetUpgradeLevel(Upgrade upgrade) const;
    // The price of its next level: a multiple of 50, at least 0.
    int32_t GetUpgradePrice(Upgrade upgrade) const;
    // Pays for the next level, raises it (hiring at once for EmployeeAmount), plays
    // "Kaching", saves and raises OnUpgrade. The balance is the caller's to check (the
    // panel's rows do); a level already at the top or a value outside the enum is refused
    // with a warning, so a record never holds a level past MaxUpgradeLevel.
    void PurchaseUpgrade(Upgrade upgrade);

    void SpawnEmployee();
    // Leaves for the restaurant with that build index: covers the screen, then saves and loads.
    // The current one, or another while already leaving, is ignored. Without a fader the
    // change is immediate.
    void LoadRestaurant(int buildIndex);
    // Writes the record now (after purchases, upgrades, rewards, pauses).
    void SaveRecord();

    // Piles and counter stacks of the scene, hidden ones included (stations not yet bought),
    // found on start in creation order. When several package piles or stacks exist, the
    // last one found is kept.
    const std::vector<engine::Ref<ObjectPile>>& TrashPiles() const { return trashPiles; }
    const std::vector<engine::Ref<ObjectPile>>& FoodPiles() const { return foodPiles; }
    const std::vector<engine::Ref<ObjectStack>>& FoodStacks() const { return foodStacks; }
    ObjectPile* PackagePile() const;
    ObjectStack* PackageStack() const;
    // The first trash bin found on start, hidden ones included; nullptr when the scene has
    // none or it is gone.
    game::TrashBin* TrashBin() const;

    // The live record; empty only before Awake.
    RestaurantData& Data() { return *data; }
    const std::string& restaurantID() const { return restaurantId; }

    // Hooks
    void DeclareFields(engine::FieldVisitor& fields) override;
    void Awake() override;
    void Start() override;
    void Update() override;
    void OnDisable() override;
    void OnApplicationPause(bool paused) override;

private:
    // Advert pacing (RestaurantManager_ads.cpp)
    void ShowLoadingPopup();
    void TickAdvertPacing();  // the three countdowns, once per frame
    void TickDebugMoney();
    // A box flag left set by a restaurant that was left with the box out: no routine will
    // ever clear it, so no box would come again this run.
    void ReleaseOrphanedRewardbox();
    engine::Routine RewardboxClose();
    engine::Routine CoinAnim();
    engine::RoutineHandle rewardboxClose;

    // Moves the purchase burst to the bought station and plays it; nothing without one.
    void PlayUnlockParticle(const Unlockable& bought);

    static engine::Ref<RestaurantManager> instance;
    void RegisterPilesAndStacks();

    std::optional<RestaurantData> data;
    std::string restaurantId;
    std::vector<engine::Ref<ObjectPile>> trashPiles;
    std::vector<engine::Ref<ObjectPile>> foodPiles;
    std::vector<engine::Ref<ObjectStack>> foodStacks;
    engine::Ref<ObjectPile> packagePile;
    engine::Ref<ObjectStack> packageStack;
    engine::Ref<game::TrashBin> trashBin;
    bool leaving = false;  // LoadRestaurant's cover is on its way
};

}  // namespace game
