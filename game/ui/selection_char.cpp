/*
 * Keeps the character choice and the ownership of characters in the settings store and mirrors
 * them on the screen. Awake restores the selected index and its preview; Start then grants the
 * first character and draws ticks, locks and buttons. An unlock takes two steps: rewardcharaf
 * stores the asked-for index and requests an advert, and Get_Buttn later reads that index back,
 * records ownership and selects the character. Select_Buttn relies on isLocked, the copy of
 * ownership held in memory, and both ways of selecting end in SelectOnly, so tick, preview and
 * stored index change together.
 */
#include "game/ui/selection_char.h"

#include <set>
#include <string>
#include <utility>

#include "engine/content/ComponentRegistry.h"
#include "engine/content/Validation.h"
#include "engine/core/Log.h"
#include "engine/core/Runtime.h"
#include "engine/platform/SettingsStore.h"
#include "game/ads/Admob.h"
#include "game/ads/HomeScreen.h"

namespace game {

STACKSERVE_REGISTER_COMPONENT(selection_char);

engine::Ref<selection_char> selection_char::instance;

namespace {
void Show(const engine::ObjectRef& object, bool shown) {
    if (engine::SceneObject* target = object.Get()) {
        target->SetActive(shown);
    }
}

void AskMediationForRewardedAd() {
    // The request is dropped here, not queued, so the get button has to be pressed again once a
    // service is running.
    if (HomeScreen::Instance == nullptr) {
        engine::Log::Warning(
            "selection_char: no mediation service (HomeScreen) is running, so no rewarded "
            "advert can be shown; the character stays locked until one is watched.");
        return;
    }
    HomeScreen::Instance->ShowRewardedAd();
}

// The request is empty until SetRewardedAdRequest puts one in, and an empty one makes rewardcharaf
// use the mediation service. As a function-local static it is built on first use, whatever the
// order in which other statics are set up.
selection_char::RewardedAdRequest& CurrentRequest() {
    static selection_char::RewardedAdRequest request;
    return request;
}
}  // namespace

selection_char::RewardedAdRequest selection_char::SetRewardedAdRequest(RewardedAdRequest request) {
    // Handing the returned request back in restores the earlier behaviour; an empty one brings
    // back the mediation service.
    return std::exchange(CurrentRequest(), std::move(request));
}

void selection_char::DeclareFields(engine::FieldVisitor& fields) {
    Behaviour::DeclareFields(fields);
    fields.Field("Chars", Chars);
    fields.Field("characterMesh", characterMesh);
}

void selection_char::Validate(engine::ValidationContext& context) const {
    Behaviour::Validate(context);
    if (characterMesh.empty()) {
        context.Error("characterMesh",
                      "empty: list one record per character; the first is always owned");
    }
    // Previews and records are paired by index alone, so a missing or extra preview would leave a
    // character without one or shift the pairs.
    if (Chars.size() != characterMesh.size()) {
        context.Error("Chars", "lists " + std::to_string(Chars.size()) + " previews for " +
                                   std::to_string(characterMesh.size()) +
                                   " characterMesh records; give each character one preview, "
                                   "in the same order");
    }
    std::set<int32_t> ids;
    for (size_t i = 0; i < characterMesh.size(); ++i) {
        const Character_Mesh& character = characterMesh[i];
        const std::string at = "characterMesh[" + std::to_string(i) + "].";
        // The insert fails when the id is already in the set: ids 1, 2, 1 give an error at
        // characterMesh[2]. Characters sharing an ownership key would be unlocked together.
        if (!ids.insert(character.Charid).second) {
            context.Error(at + "Charid", "the id " + std::to_string(character.Charid) +
                                             " is already used by an earlier character; each "
                                             "character needs its own id (its ownership key)");
        }
        context.Require(at + "Lock", static_cast<bool>(character.Lock),
                        "not set: name the character's lock icon");
        context.Require(at + "tic", static_cast<bool>(character.tic),
                        "not set: name the character's selection tick");
        context.Require(at + "select_Buttn", static_cast<bool>(character.select_Buttn),
                        "not set: name the character's select button");
        context.Require(at + "unlock_Buttn", static_cast<bool>(character.unlock_Buttn),
                        "not set: name the character's get button");
    }
}

void selection_char::Awake() {
    if (selection_char* live = instance.Get(); live != nullptr && live != this) {
        // The first screen stays; this one still sets itself up once, then goes.
        engine::Log::Warning("selection_char on " + Owner().Path() +
                             ": another character screen is live (" + live->Owner().Path() +
                             "); this one removes itself.");
        engine::Destroy(*this);
    } else {
        instance = this;
    }
    // Start draws the ticks from this value, so it must be settled here first. An out-of-range
    // index becomes 0 for this screen, but the corrected value is not written back to the store.
    index = InRange(engine::SettingsStore::Shared().GetInt(IndexKey, 0), IndexKey);
    engine::Log::Info("index 123 " + std::to_string(index));
    // Stops at the shorter list, since the two lengths may differ.
    for (size_t i = 0; i < characterMesh.size() && i < Chars.size(); ++i) {
        Show(Chars[i], static_cast<int32_t>(i) == index);
    }
}

void selection_char::Start() {
    if (characterMesh.empty()) {
        return;
    }
    engine::SettingsStore& store = engine::SettingsStore::Shared();
    // Granted before the loop below reads ownership, so even with an empty store the first
    // character appears owned and can be selected.
    store.SetInt(characterMesh[0].OwnershipKey(), 1);
    engine::Log::Info("index 666 " + std::to_string(index));
    for (size_t i = 0; i < characterMesh.size(); ++i) {
        Character_Mesh& character = characterMesh[i];
        Show(character.tic, static_cast<int32_t>(i) == index);
        const bool owned = store.GetInt(character.OwnershipKey(), 0) != 0;
        ShowOwned(character, owned);
        // Owned in an earlier run: selectable now, not only after a reward in this one.
        character.isLocked = !owned;
        if (static_cast<int32_t>(i) == index) {
            engine::Log::Info("index  " + std::to_string(index));
        }
    }
}

void selection_char::rewardcharaf(int32_t id) {
    // Checked before anything is stored, so a wrongly set button cannot replace the index of an
    // earlier request.
    if (!IsCharacter(id)) {
        engine::Log::Warning("selection_char on " + Owner().Path() +
                             ": a get button asked for "
                             "character " +
                             std::to_string(id) + ", but the screen lists " +
                             std::to_string(characterMesh.size()) +
                             "; set the button's character to an index of characterMesh.");
        return;
    }
    // Stored before the advert is asked for: a reward may come back at once.
    engine::SettingsStore::Shared().SetInt(IdKey, id);
    // The reward type also has to be in place before the request goes out, since the reward may
    // arrive inside that call.
    if (Admob::instance != nullptr) {
        Admob::instance->rewardType = std::string(RewardType);
    }
    if (const RewardedAdRequest& request = CurrentRequest()) {
        request();
    } else {
        AskMediationForRewardedAd();
    }
}

// Completes the unlock begun by rewardcharaf. If the get button of character 2 was pressed, "ID"
// holds 2; this call sets that character's ownership key to 1, clears its lock and stores 2 as the
// selected index.
void selection_char::Get_Buttn() {
    if (characterMesh.empty()) {
        return;
    }
    engine::SettingsStore& store = engine::SettingsStore::Shared();
    // If no unlock was ever asked for, "ID" reads as 0, the first character, which Start has
    // already marked as owned, so the call ends at the ownership check below.
    const int32_t id = InRange(store.GetInt(IdKey, 0), IdKey);
    Character_Mesh& character = characterMesh[static_cast<size_t>(id)];
    const int owned = store.GetInt(character.OwnershipKey(), 0);
    engine::Log::Info("x  id " + std::to_string(owned) + "  " + std::to_string(character.Charid));
    engine::Log::Info(" FGH    " + std::to_string(characterMesh[0].Charid));
    // "ID" is not cleared after a reward, so a repeated reward finds the character owned and
    // leaves the current selection alone.
    if (owned != 0) {
        return;
    }
    ShowOwned(character, true);
    // Select_Buttn looks at this flag and not at the store, so it has to change together with the
    // ownership key.
    character.isLocked = false;
    store.SetInt(character.OwnershipKey(), 1);
    SelectOnly(id, "index 456 ");
}

void selection_char::Select_Buttn(int32_t id) {
    if (!IsCharacter(id)) {
        engine::Log::Warning("selection_char on " + Owner().Path() +
                             ": a select button named "
                             "character " +
                             std::to_string(id) + ", but the screen lists " +
                             std::to_string(characterMesh.size()) +
                             "; set the button's character to an index of characterMesh.");
        return;
    }
    // Start sets the flag from the store and Get_Buttn clears it; a press on a locked character
    // changes nothing.
    if (characterMesh[static_cast<size_t>(id)].isLocked) {
        return;
    }
    SelectOnly(id, "index 889 ");
}

// Returns 0 even when the list is empty, and then without a warning, so a caller must rule out an
// empty list before using the result as an index, as Get_Buttn does.
int32_t selection_char::InRange(int32_t stored, std::string_view key) const {
    if (IsCharacter(stored)) {
        return stored;
    }
    if (!characterMesh.empty()) {
        engine::Log::Warning("selection_char on " + Owner().Path() + ": the stored \"" +
                             std::string(key) + "\" is " + std::to_string(stored) +
                             ", not one of the " + std::to_string(characterMesh.size()) +
                             " characters; using the first character instead.");
    }
    return 0;
}

// Walks every character so that the previous tick and preview are hidden in the same pass. The
// index is stored only when a record matches, so callers check the id first: an unknown one would
// hide everything and store nothing. The member index keeps the value read in Awake.
void selection_char::SelectOnly(int32_t id, std::string_view logPrefix) {
    for (size_t i = 0; i < characterMesh.size(); ++i) {
        const bool chosen = static_cast<int32_t>(i) == id;
        Show(characterMesh[i].tic, chosen);
        if (i < Chars.size()) {
            Show(Chars[i], chosen);
        }
        if (chosen) {
            engine::SettingsStore::Shared().SetInt(IndexKey, id);
            engine::Log::Info(std::string(logPrefix) + std::to_string(id));
        }
    }
}

// The lock icon and the get button appear together, and the select button appears in their place
// once owned. This changes only what is visible; callers update isLocked and the store themselves.
void selection_char::ShowOwned(const Character_Mesh& character, bool owned) {
    Show(character.Lock, !owned);
    Show(character.select_Buttn, owned);
    Show(character.unlock_Buttn, !owned);
}

}  // namespace game
