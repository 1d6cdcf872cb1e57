// One character of the selection screen: its lock, tick and two buttons, whether it may be
// selected, and its id, whose decimal text is the key of its ownership setting.
#pragma once

#include <cstdint>
#include <string>

#include "engine/content/Fields.h"

namespace game {

struct Character_Mesh {
    engine::ObjectRef Lock;          // shown while the character is not owned
    engine::ObjectRef tic;           // shown on the selected character only
    engine::ObjectRef select_Buttn;  // shown once owned; selects the character
    engine::ObjectRef unlock_Buttn;  // shown while not owned; asks for the rewarded advert
    bool isLocked = true;            // refuses selection; derived from ownership on start
    int32_t Charid = 0;              // the ownership setting's key, as decimal text

    std::string OwnershipKey() const { return std::to_string(Charid); }

    void DeclareFields(engine::FieldVisitor& fields) {
        fields.Field("Lock", Lock);
        fields.Field("tic", tic);
        fields.Field("select_Buttn", select_Buttn);
        fields.Field("unlock_Buttn", unlock_Buttn);
        fields.Field("isLocked", isLocked);
        fields.Field("Charid", Charid);
    }
};

}  // namespace game
