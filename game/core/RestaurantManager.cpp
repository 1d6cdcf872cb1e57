/*
 * Keeps one restaurant's progress in a single record, `data`, and makes the scene match it. Awake
 * loads or creates that record, so it has to run before anything that spends, buys or upgrades;
 * Start then replays the purchases already made and sets up the pay point for the next one. Buying
 * raises a count or a level in the record, updates the scene and saves. Prices are not stored:
 * they are worked out from that count or level each time. The helpers at the top turn a balance
 * into short text by working on its decimal digits.
 */
#include "game/core/RestaurantManager.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "engine/content/ComponentRegistry.h"
#include "engine/content/Fields.h"
#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/core/Runtime.h"
#include "engine/platform/Locale.h"
#include "engine/tween/Tween.h"
#include "game/ads/ADs_Handler.h"
#include "game/carrying/ObjectPile.h"
#include "game/carrying/ObjectStack.h"
#include "game/carrying/TrashBin.h"
#include "game/core/AudioManager.h"
#include "game/core/SaveSystem.h"
#include "game/stations/Unlockable.h"
#include "game/stations/UnlockableBuyer.h"

namespace game {

STACKSERVE_REGISTER_COMPONENT(RestaurantManager);

engine::Ref<RestaurantManager> RestaurantManager::instance;

namespace {

// A number >= 1 as its decimal digits and how many of them stand before the point:
// 1234.5 is {"12345", 4}.
struct DecimalDigits {
    // Digits only, without a point or sign; the first `wholeCount` of them are the whole part and
    // the rest the decimals.
    std::string digits;
    size_t wholeCount = 0;
};

// Step 1: the float to seven significant digits, as the phone runtimes take it first.
DecimalDigits SevenSignificantDigits(float value) {
    char scientific[32];
    // 1234.5 prints as "1.234500e+03": index 0 gives "1", the six characters from index 2 give
    // "234500", and index 9 starts "+03". The result is {"1234500", 4}. The value must be at least
    // 1, because a small fraction's negative exponent would make the unsigned count wrap.
    std::snprintf(scientific, sizeof scientific, "%.6e", static_cast<double>(value));
    // "d.dddddde+XX": the first digit, the six after the point, then the decimal exponent.
    const int exponent = std::atoi(scientific + 9);
    return {std::string(1, scientific[0]) + std::string(scientific + 2, 6),
            static_cast<size_t>(exponent + 1)};
}

// Adds one in the last kept place, carrying through nines (99.99 + 0.01 = 100.00).
void AddOneInTheLastPlace(DecimalDigits& number) {
    // Walks from the last digit to the first. The index is unsigned, so it is tested before it is
    // lowered, and the loop ends after index 0 instead of wrapping.
    for (size_t at = number.digits.size(); at-- > 0;) {
        if (number.digits[at] != '9') {
            ++number.digits[at];
            return;
        }
        number.digits[at] = '0';
    }
    // Reached only when every digit was a nine: {"9999", 2} has become "0000" here and leaves as
    // {"10000", 3}, which reads 100.00. The whole part gains a digit, so its count must grow with
    // it.
    number.digits.insert(number.digits.begin(), '1');
    ++number.wholeCount;
}

// Step 2: exactly two decimals, the first dropped digit rounding half away from zero.
DecimalDigits RoundToTwoDecimals(DecimalDigits number) {
    // Whole digits plus two decimals. For 1.005 that is 3 of the seven digits; from five whole
    // digits on it is 7 or more, so there is nothing to drop and zeros fill the missing places.
    const size_t kept = number.wholeCount + 2;
    if (kept >= number.digits.size()) {
        number.digits.resize(kept, '0');
        return number;
    }
    // Read before the resize below cuts this digit off. For {"1005000", 1} it is the '5' at index
    // 3, so "100" becomes "101", which is 1.01.
    const bool roundUp = number.digits[kept] >= '5';
    number.digits.resize(kept);
    if (roundUp) {
        AddOneInTheLastPlace(number);
    }
    return number;
}

// Step 3: the whole part, then the decimals without trailing zeros (and no point if none).
std::string JoinWithoutTrailingZeros(const DecimalDigits& number) {
    std::string whole = number.digits.substr(0, number.wholeCount);
    std::string fraction = number.digits.substr(number.wholeCount);
    // Only the decimals are trimmed, never the whole part: 1.50 becomes 1.5 and 2.00 becomes 2,
    // while the zeros of 100 stay.
    while (!fraction.empty() && fraction.back() == '0') {
        fraction.pop_back();
    }
    return fraction.empty() ? whole : whole + engine::Locale::DecimalSeparator() + fraction;
}

// `value` (at least 1) with at most two decimals, trailing zeros dropped, as the phone
// runtimes' "0.##" shows it: 1.005f (really 1.00499999) is 1.005000 to seven digits, so 1.01.
std::string FormatUpToTwoDecimals(float value) {
    return JoinWithoutTrailingZeros(RoundToTwoDecimals(SevenSignificantDigits(value)));
}

}  // namespace

// Hands each designer field to the visitor under a name, after the base class has declared its
// own. A field missing from this list is not seen by any visitor that comes through here, so a new
// designer field needs a line as well as a member.
void RestaurantManager::DeclareFields(engine::FieldVisitor& fields) {
    Behaviour::DeclareFields(fields);
    fields.Field("baseUpgradePrice", baseUpgradePrice);
    fields.Field("upgradeGrowthFactor", upgradeGrowthFactor);
    fields.Field("baseUnlockPrice", baseUnlockPrice);
    fields.Field("unlockGrowthFactor", unlockGrowthFactor);
    fields.Field("startingMoney", startingMoney);
    fields.Field("foodOffset", foodOffset);
    fields.Field("trashOffset", trashOffset);
    fields.Field("packageOffset", packageOffset);
    fields.Field("employeePoint", employeePoint);
    fields.Field("employeeTemplate", employeeTemplate);
    fields.Field("employeeSpawnRadius", employeeSpawnRadius);
    fields.Field("moneyDisplay", moneyDisplay);
    fields.Field("unlockableBuyer", unlockableBuyer);
    fields.Field("unlockables", unlockables);
    fields.Field("backgroundMusic", backgroundMusic);
    fields.Field("unlockParticle", unlockParticle);
    fields.Field("foodOrderInfo", foodOrderInfo);
    fields.Field("packageOrderInfo", packageOrderInfo);
    fields.Field("screenFader", screenFader);
    fields.Field("loadingnumber", loadingnumber);
    fields.Field("loadingPopup", loadingPopup);
    fields.Field("loadingPopupreward", loadingPopupreward);
    fields.Field("rewardLoadingBox", rewardLoadingBox);
    fields.Field("Loadingbeforreward", Loadingbeforreward);
    fields.Field("canvaschar", canvaschar);
    fields.Field("cnavasmain", cnavasmain);
    fields.Field("coinObject", coinObject);
    fields.Field("startPos", startPos);
    fields.Field("endtPos", endtPos);
    fields.Field("lerpDuration", lerpDuration);
    fields.Field("Rewardbox", Rewardbox);
}

// ---- Lifecycle ------------------------------------------------------------------------------

void RestaurantManager::Awake() {
    // Set before the employees below are created, so code that runs during their creation already
    // finds this manager through Instance().
    instance = this;
    restaurantId = engine::Runtime::Current().ActiveScene().Name();
    data = SaveSystem::LoadData<RestaurantData>(restaurantId);
    if (!data) {
        data.emplace(restaurantId, startingMoney);  // a first visit; saved at the next save point
    } else if (data->RestaurantID != restaurantId) {
        // The file's name says whose record it is (a file copied over another's, say).
        engine::Log::Warning("The save of " + restaurantId + " names the restaurant \"" +
                             data->RestaurantID + "\"; it is kept as " + restaurantId + "'s.");
        data->RestaurantID = restaurantId;
    }
    // A change of zero still does two jobs: it clamps a loaded or starting balance to the allowed
    // range and writes the first text to the money label.
    AdjustMoney(0);
    // EmployeeAmount doubles as the head count. SpawnEmployee only creates the object and leaves
    // the count alone, so a level of 3 brings back exactly three hires on each visit.
    for (int32_t hired = 0; hired < data->EmployeeAmount; ++hired) {
        SpawnEmployee();
    }
}

void RestaurantManager::Start() {
    if (ADs_Handler* ads = ADs_Handler::instance) {
        ads->LoadBannerAd();
    }
    ReleaseOrphanedRewardbox();
    // Records this scene as the last one visited, under a key of its own, apart from the
    // restaurant's record.
    SaveSystem::SaveData(engine::Runtime::Current().ActiveScene().BuildIndex(), "LastSceneIndex");
    if (ScreenFader* fader = screenFader.Get()) {
        fader->FadeOut();
    }
    // An empty list is a scene still being built: its warning comes below, and the saved
    // count is kept for when the purchases are back.
    const auto listed = static_cast<int32_t>(unlockables.size());
    if (listed > 0 && data->UnlockCount > listed) {
        engine::Log::Warning("The save of " + restaurantId + " has " +
                             std::to_string(data->UnlockCount) +
                             " purchases but the scene lists only " + std::to_string(listed) +
                             "; counting " + std::to_string(listed) + ".");
        data->UnlockCount = listed;
    } else if (data->IsUnlocked && data->UnlockCount < listed) {
        engine::Log::Info(restaurantId + " was finished with " + std::to_string(data->UnlockCount) +
                          " purchases and now lists " + std::to_string(listed) +
                          "; the new ones are for sale.");
    }
    RegisterPilesAndStacks();  // before the replays, which may show stations and their piles
    for (int32_t index = 0; index < data->UnlockCount; ++index) {
        if (Unlockable* bought = unlockables[static_cast<size_t>(index)].Get()) {
            // The replay passes false where a real purchase in BuyUnlockable passes true, and it
            // plays neither the burst nor the sound.
            bought->Unlock(false);
        }
    }
    // Comes after the saved count has been compared with the list, since that count picks the
    // purchase to offer.
    UpdateUnlockableBuyer();
    if (AudioManager* audio = AudioManager::Instance()) {
        audio->PlayBGM(backgroundMusic.Get(), true, true);
    }
}

void RestaurantManager::Update() {
    TickAdvertPacing();
    TickDebugMoney();
}

// Leaving the scene: nothing may keep animating objects that are about to go.
void RestaurantManager::OnDisable() {
    engine::Tweens::KillAll();
}

// The flag is ignored, so the record is written on whichever change of pause state is reported.
void RestaurantManager::OnApplicationPause(bool) {
    SaveRecord();
}

void RestaurantManager::SaveRecord() {
    // Before Awake there is no record, and then nothing is written. Otherwise it goes under the
    // same key that Awake loads from.
    if (data) {
        SaveSystem::SaveData(*data, restaurantId);
    }
}

// ---- Money ----------------------------------------------------------------------------------

void RestaurantManager::AdjustMoney(int32_t change) {
    // Within [0, MaxMoney] before and after, the sum cannot overflow whatever the change.
    const int64_t before = std::clamp<int64_t>(data->Money, 0, MaxMoney);
    // With a balance of 100, a change of -250 leaves 0 rather than a debt. The amount that did not
    // fit is dropped and not reported, so a caller that must be paid in full checks GetMoney
    // first.
    data->Money = std::clamp<int64_t>(before + change, 0, MaxMoney);
    if (engine::UiText* label = moneyDisplay.Get()) {
        label->SetText(GetFormattedMoney(data->Money));
    }
}

std::string RestaurantManager::GetFormattedMoney(int64_t money) {
    // Amounts this small are shown exactly. It also guarantees the formatter its minimum of 1,
    // since the smallest amount that goes on is 1000, or 1 after division by 1e3.
    if (money <= 999) {
        return std::to_string(money);
    }
    struct Step {
        int64_t upTo;
        float divisor;
        const char* suffix;
    };
    // The limits are inclusive and ascending, so the first match is the right unit.
    static constexpr Step steps[] = {
        {999'999, 1e3f, "k"}, {999'999'999, 1e6f, "m"}, {999'999'999'999, 1e9f, "b"}};
    // The unit is chosen from the exact integer, not from this float, so rounding up never moves
    // an amount to the next unit: 999,999 is 999.999 thousands and shows as "1000k", not "1m".
    // 1,234,567 shows as "1.23m".
    const float asFloat = static_cast<float>(money);
    for (const Step& step : steps) {
        if (money <= step.upTo) {
            return FormatUpToTwoDecimals(asFloat / step.divisor) + step.suffix;
        }
    }
    return FormatUpToTwoDecimals(asFloat / 1e12f) + "t";
}

float RestaurantManager::GetStackOffset(StackType type) const {
    switch (type) {
        case StackType::Food:
            return foodOffset;
        case StackType::Trash:
            return trashOffset;
        case StackType::Package:
            return packageOffset;
        case StackType::None:
            break;
    }
    // StackType::None and values outside the enum add no height.
    return 0.0f;
}

// ---- Purchases ------------------------------------------------------------------------------

int32_t RestaurantManager::UnlockPrice() const {
    // 32-bit float power and product, then whole units and a multiple of 5, ties to even.
    const float growth = static_cast<float>(
        std::pow(static_cast<double>(unlockGrowthFactor), static_cast<double>(unlockCount())));
    // The growth is compounded by the purchases already made. With the default 75 and 1.1, two
    // purchases give about 90.75, which rounds to 91, then 18.2 fives, then 18, for a price of 90.
    const float price = static_cast<float>(baseUnlockPrice) * growth;
    const float rounded = engine::RoundHalfToEvenF(price);
    const float fifths = rounded / 5.0f;
    return 5 * static_cast<int32_t>(engine::RoundHalfToEven(static_cast<double>(fifths)));
}

// Brings the pay point in line with the record: it moves to the purchase for sale, or is hidden
// when none is left, and listeners then get the progress. It does not save. Call it after
// UnlockCount or PaidAmount changes.
void RestaurantManager::UpdateUnlockableBuyer() {
    // A list whose entries are all empty counts as no stations too. Returning early also keeps
    // `count` above zero for the division at the end.
    const bool anyStation = std::any_of(unlockables.begin(), unlockables.end(),
                                        [](const auto& entry) { return bool(entry); });
    if (!anyStation) {
        engine::Log::Warning(
            "There are no unlockables present in the scene! Please add the necessary unlockable "
            "items to proceed.");
        return;
    }
    const size_t count = unlockables.size();
    engine::SceneObject* buyer = unlockableBuyer.Get();
    UnlockableBuyer* payPoint = buyer != nullptr ? buyer->GetComponent<UnlockableBuyer>() : nullptr;
    if (static_cast<size_t>(data->UnlockCount) < count) {
        // The list is in buying order, so the number of purchases made is also the index of the
        // next one: after two purchases, entries 0 and 1 are bought and entry 2 is for sale.
        Unlockable* forSale = unlockables[static_cast<size_t>(data->UnlockCount)].Get();
        if (forSale == nullptr) {
            engine::Log::Error("Purchase " + std::to_string(data->UnlockCount) + " of " +
                               restaurantId +
                               " no longer exists; the pay point stays where it is.");
            if (payPoint != nullptr) {
                payPoint->Initialize(nullptr, 0, 0);  // nothing to pay for
            }
        } else if (buyer != nullptr) {
            buyer->GetTransform().SetPosition(forSale->GetBuyingPoint());
            if (payPoint != nullptr) {
                // Passing the amount already paid lets a half-paid purchase go on from there after
                // a reload.
                payPoint->Initialize(forSale, UnlockPrice(), data->PaidAmount);
            }
        }
    } else {
        // Set in memory only. After a purchase, BuyUnlockable saves it right away; when reached
        // from Start, it waits for the next save.
        data->IsUnlocked = true;
        if (buyer != nullptr) {
            buyer->SetActive(false);
        }
    }
    if (OnUnlock.HasSubscribers()) {
        // Two purchases out of eight report 0.25. The cast comes before the division, which would
        // otherwise drop the fraction.
        OnUnlock.Invoke(static_cast<float>(data->UnlockCount) / static_cast<float>(count));
    }
}

// Completes the purchase for sale: shows it, counts it and offers the next. No money is taken
// here, so the price must have been collected by the time this is called.
void RestaurantManager::BuyUnlockable() {
    if (static_cast<size_t>(data->UnlockCount) >= unlockables.size()) {
        engine::Log::Warning("BuyUnlockable: everything in " + restaurantId +
                             " is already bought.");
        return;
    }
    // An entry that no longer exists has nothing to show, but it is still counted below, so the
    // list moves on past it.
    if (Unlockable* bought = unlockables[static_cast<size_t>(data->UnlockCount)].Get()) {
        bought->Unlock(true);
        PlayUnlockParticle(*bought);
    }
    if (AudioManager* audio = AudioManager::Instance()) {
        audio->PlaySFX(AudioID::Magical, false);
    }
    data->UnlockCount += 1;
    // Cleared before the pay point is set up again; otherwise the next purchase would start with
    // the last one's payment already credited.
    data->PaidAmount = 0;
    UpdateUnlockableBuyer();
    // Saved last, so the new count, the cleared payment and a possible IsUnlocked go into the same
    // write.
    SaveRecord();
}

void RestaurantManager::PlayUnlockParticle(const Unlockable& bought) {
    // The station's own position, not its buying point: the burst rises from the station.
    if (engine::ParticleBurst* burst = unlockParticle.Get()) {
        burst->GetTransform().SetPosition(bought.GetTransform().Position());
        burst->Play();
    }
}

// Stores the value as given, without a range check or a save; it is written with the next
// SaveRecord.
void RestaurantManager::PaidAmount(int32_t value) {
    data->PaidAmount = value;
}

// Changes only the count. The pay point and the progress listeners follow when
// UpdateUnlockableBuyer is called.
void RestaurantManager::unlockCount(int32_t value) {
    data->UnlockCount = value;
}

// Compares the count with the current list instead of reading IsUnlocked, which stays set once
// earned. An empty list gives false, so a scene without purchases does not pass as finished.
bool RestaurantManager::AllBought() const {
    return data && !unlockables.empty() &&
           static_cast<size_t>(data->UnlockCount) >= unlockables.size();
}

// ---- Upgrades -------------------------------------------------------------------------------

namespace {

// The record member that holds `upgrade`'s level; nullptr for a value outside the enum.
template <class Record>
auto* UpgradeLevelOf(Record& data, Upgrade upgrade) {
    using Level = decltype(&data.Profit);
    // `Level` takes its constness from the record: a const record gives a pointer to read through,
    // a mutable one a pointer PurchaseUpgrade can raise. Each return is cast to it because the
    // deduced return type must be the same everywhere, including for nullptr.
    switch (upgrade) {
        case Upgrade::EmployeeSpeed:
            return Level(&data.EmployeeSpeed);
        case Upgrade::EmployeeCapacity:
            return Level(&data.EmployeeCapacity);
        case Upgrade::EmployeeAmount:
            return Level(&data.EmployeeAmount);
        case Upgrade::PlayerSpeed:
            return Level(&data.PlayerSpeed);
        case Upgrade::PlayerCapacity:
            return Level(&data.PlayerCapacity);
        case Upgrade::Profit:
            return Level(&data.Profit);
    }
    return Level(nullptr);
}

// Used in warnings, so it must cope with values outside the enum: those past the name table are
// shown as "upgrade" and their number.
std::string UpgradeName(Upgrade upgrade) {
    const auto index = static_cast<size_t>(upgrade);
    return index < UpgradeNames().size() ? std::string(UpgradeNames()[index])
                                         : "upgrade " + std::to_string(static_cast<int>(upgrade));
}

constexpr int32_t UpgradePriceStep = 50;  // upgrade prices are whole multiples of it

}  // namespace

int32_t RestaurantManager::GetUpgradeLevel(Upgrade upgrade) const {
    const int32_t* level = data ? UpgradeLevelOf(*data, upgrade) : nullptr;
    // Without a record or a matching member the level is 0, which makes GetUpgradePrice start from
    // the base price.
    return level ? *level : 0;
}

int32_t RestaurantManager::GetUpgradePrice(Upgrade upgrade) const {
    // 32-bit float power and product, then whole units and a multiple of 50, ties to even.
    const float growth = static_cast<float>(std::pow(
        static_cast<double>(upgradeGrowthFactor), static_cast<double>(GetUpgradeLevel(upgrade))));
    // With the default 250 and 1.5, level 0 costs 250. Level 1 gives 375, or 7.5 steps of 50; the
    // tie goes to the even 8, so the price is 400.
    const float price = static_cast<float>(baseUpgradePrice) * growth;
    const float rounded = engine::RoundHalfToEvenF(price);
    const float steps = rounded / static_cast<float>(UpgradePriceStep);
    // A designer's negative, huge or broken (NaN) price must neither pay out nor overflow.
    if (!(steps > 0.0f)) {
        // The test above is negated because NaN fails every comparison, so `steps <= 0` would let
        // it through.
        return 0;
    }
    // The cap is 42,949,672 steps, so the highest price is 2,147,483,600, which still fits 32
    // bits. An infinite price ends there too.
    const double bounded =
        std::min(static_cast<double>(steps), static_cast<double>(INT32_MAX / UpgradePriceStep));
    return UpgradePriceStep * static_cast<int32_t>(engine::RoundHalfToEven(bounded));
}

void RestaurantManager::PurchaseUpgrade(Upgrade upgrade) {
    // Points into the live record, so raising it below changes what gets saved.
    int32_t* level = data ? UpgradeLevelOf(*data, upgrade) : nullptr;
    if (level == nullptr) {
        engine::Log::Warning("PurchaseUpgrade: there is no " + UpgradeName(upgrade) +
                             " to buy in " + restaurantId + "; nothing was bought.");
        return;
    }
    if (*level >= MaxUpgradeLevel) {
        engine::Log::Warning("PurchaseUpgrade: " + UpgradeName(upgrade) + " of " + restaurantId +
                             " is already at level " + std::to_string(MaxUpgradeLevel) +
                             "; nothing was bought.");
        return;
    }
    // Must come before the level is raised, because the price is read from the current level: at
    // level 0 the defaults charge 250, but after the raise they would charge 400.
    AdjustMoney(-GetUpgradePrice(upgrade));
    *level += 1;
    if (upgrade == Upgrade::EmployeeAmount) {
        SpawnEmployee();  // the new hire starts working at once
    }
    if (AudioManager* audio = AudioManager::Instance()) {
        audio->PlaySFX(AudioID::Kaching, false);
    }
    // Payment, level and hire are done by now, so the save holds the whole purchase and the
    // listeners called next read the new level and balance.
    SaveRecord();
    if (OnUpgrade.HasSubscribers()) {
        OnUpgrade.Invoke();
    }
}

// ---- Piles and stacks ----------------------------------------------------------------------

void RestaurantManager::RegisterPilesAndStacks() {
    // The lists are emptied and the single references reset first, so another call rebuilds them
    // without duplicates.
    trashPiles.clear();
    foodPiles.clear();
    foodStacks.clear();
    packagePile = nullptr;
    packageStack = nullptr;
    for (ObjectPile* pile : engine::FindObjectsOfType<ObjectPile>(true)) {
        switch (pile->GetStackType()) {
            case StackType::Food:
                foodPiles.emplace_back(pile);
                break;
            case StackType::Trash:
                trashPiles.emplace_back(pile);
                break;
            case StackType::Package:
                packagePile = pile;
                break;
            case StackType::None:
                break;
        }
    }
    trashBin = engine::FindObjectOfType<game::TrashBin>(true);
    for (ObjectStack* stack : engine::FindObjectsOfType<ObjectStack>(true)) {
        if (stack->GetStackType() == StackType::Package) {
            // Only package and food stacks are kept; stacks of other types are passed over.
            packageStack = stack;
        } else if (stack->GetStackType() == StackType::Food) {
            foodStacks.emplace_back(stack);
        }
    }
}

ObjectPile* RestaurantManager::PackagePile() const {
    return packagePile.Get();
}

ObjectStack* RestaurantManager::PackageStack() const {
    return packageStack.Get();
}

game::TrashBin* RestaurantManager::TrashBin() const {
    return trashBin.Get();
}

// ---- Employees and leaving ------------------------------------------------------------------

void RestaurantManager::SpawnEmployee() {
    engine::SceneObject* point = employeePoint.Get();
    // Without a template or a point only the warning is given. The count in the record is not
    // touched, so the hire appears on a later visit once both are set.
    if (!employeeTemplate || point == nullptr) {
        engine::Log::Warning("RestaurantManager: cannot hire an employee in " + restaurantId +
                             ": employeeTemplate or employeePoint is not set.");
        return;
    }
    // A random point in a flat circle spreads the hires out. Its y becomes the world z, so they
    // stay at the height of the point: with radius 3, (0.5, -0.2) moves a hire by 1.5 in x and
    // -0.6 in z.
    const engine::Vector2 offset = engine::Random::Shared().InsideUnitCircle();
    const engine::Vector3 position =
        point->GetTransform().Position() +
        engine::Vector3(offset.x * employeeSpawnRadius, 0.0f, offset.y * employeeSpawnRadius);
    engine::Instantiate(employeeTemplate, position, point->GetTransform().Rotation());
}

void RestaurantManager::LoadRestaurant(int buildIndex) {
    engine::Runtime& runtime = engine::Runtime::Current();
    if (buildIndex == runtime.ActiveScene().BuildIndex() || leaving) {
        return;
    }
    ScreenFader* fader = screenFader.Get();
    if (fader == nullptr) {
        // Saving comes before the load, while this scene's record is still at hand.
        SaveRecord();
        runtime.LoadScene(buildIndex);
        return;
    }
    // Set before the fade begins, so a second request while the screen darkens starts neither
    // another fade nor another load.
    leaving = true;
    // Saved once the screen is black, so nothing earned during the fade is lost.
    engine::Ref<RestaurantManager> self = this;
    // The callback runs later, so it holds a reference it can test instead of a bare `this`. If
    // the manager is gone by then, it neither saves nor loads.
    fader->FadeIn([self, buildIndex] {
        if (RestaurantManager* manager = self.Get()) {
            manager->SaveRecord();
            engine::Runtime::Current().LoadScene(buildIndex);
        }
    });
}

}  // namespace game
