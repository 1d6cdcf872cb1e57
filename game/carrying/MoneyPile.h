// A pile of money notes by the counter, the drive-thru window or a table: each payment lays
// one note (one unit) on it, and a player standing on it collects the notes into the balance
// while copies fly to the player for show. Beyond maxPile notes the money is kept hidden and
// credited in one go.
#pragma once

#include <cstdint>

#include "engine/core/Routine.h"
#include "engine/core/SceneObject.h"
#include "game/carrying/ObjectPile.h"
#include "game/core/PoolUser.h"

namespace game {

class MoneyPile : public ObjectPile, public PoolUser {
public:
    // Pool key of the notes.
    static constexpr const char* NoteKey = "Money";

    // Designer fields
    int32_t maxPile = 120;          // most notes shown [>= 0]
    int32_t collectMultiplier = 2;  // notes taken per step while 9 or more are shown [>= 1]

    // Pays one note onto the pile; collects it at once when the player is waiting on it.
    void AddMoney();

    // Notes taken per collection step: collectMultiplier from 9 shown notes up, else 1.
    int32_t collectRate() const;
    // Paid beyond maxPile and not yet credited.
    int32_t HiddenMoney() const { return hiddenMoney; }
    bool IsCollectingMoney() const { return runningCollections > 0; }

    // A flying note to the player, for show only; the collection credits the money.
    void Drop() override;
    void OnPlayerEnter() override;

    void PoolKeys(std::vector<std::string>& keys) const override { keys.emplace_back(NoteKey); }
    void DeclareFields(engine::FieldVisitor& fields) override;
    void Validate(engine::ValidationContext& context) const override;
    // Keeps the designer's layer spacing: a note is not a carried item with a kind's height.
    void Start() override {}
    void OnDisable() override;

private:
    engine::Routine CollectMoney();
    // Credits the hidden money to the balance; kept while there is no manager to take it.
    void CreditHidden();
    void AddHidden();
    engine::SceneObject* SpawnNote();
    static void ReturnNote(engine::SceneObject& note);

    int32_t hiddenMoney = 0;
    // Collections under way: entering again while one still runs starts another.
    int runningCollections = 0;
    bool warnedNoManager = false;
};

}  // namespace game
