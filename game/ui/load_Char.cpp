/*
 * Switches the player's alternative models to match the stored character index. Awake and Update
 * both go through ShowStored, which brings the index into range, compares it with the one applied
 * last and touches the models only when it differs.
 */
#include "game/ui/load_Char.h"

#include <string>

#include "engine/content/ComponentRegistry.h"
#include "engine/content/Validation.h"
#include "engine/core/Log.h"
#include "engine/platform/SettingsStore.h"
#include "game/ui/selection_char.h"

namespace game {

STACKSERVE_REGISTER_COMPONENT(load_Char);

void load_Char::DeclareFields(engine::FieldVisitor& fields) {
    Behaviour::DeclareFields(fields);
    fields.Field("charModels", charModels);
}

void load_Char::Validate(engine::ValidationContext& context) const {
    Behaviour::Validate(context);
    if (charModels.empty()) {
        context.Error("charModels",
                      "empty: name the player's model of each character, in the order of the "
                      "selection screen");
    }
}

void load_Char::Awake() {
    // The first frame drawn already wears the chosen character.
    ShowStored();
}

void load_Char::Update() {
    ShowStored();
}

void load_Char::ShowStored() {
    // With no models every index would count as out of range and be warned about.
    if (charModels.empty()) {
        return;
    }
    int32_t wanted = engine::SettingsStore::Shared().GetInt(selection_char::IndexKey, 0);
    if (wanted < 0 || static_cast<size_t>(wanted) >= charModels.size()) {
        // This runs every frame, so the bad value is remembered and warned about again only when a
        // different one turns up.
        if (warnedAbout != wanted) {
            engine::Log::Warning("load_Char on " + Owner().Path() + ": the stored \"index\" is " +
                                 std::to_string(wanted) + ", but the player has " +
                                 std::to_string(charModels.size()) +
                                 " models; showing the first character.");
            warnedAbout = wanted;
        }
        // With 3 models, a stored 3 or 7 ends up here and shows model 0; the stored value itself
        // is left as it is.
        wanted = 0;
    }
    if (wanted == shown) {
        return;
    }
    for (size_t i = 0; i < charModels.size(); ++i) {
        if (engine::SceneObject* model = charModels[i].Get()) {
            model->SetActive(static_cast<int32_t>(i) == wanted);
        }
    }
    shown = wanted;
}

}  // namespace game
