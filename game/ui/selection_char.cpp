#include "game/ui/selection_char.h"

#include "engine/content/ComponentRegistry.h"

namespace game {

STACKSERVE_REGISTER_COMPONENT(selection_char);

engine::Ref<selection_char> selection_char::instance;

void selection_char::Awake() {
    instance = this;
}

void selection_char::rewardcharaf(int32_t) {}
void selection_char::Get_Buttn() {}
void selection_char::Select_Buttn(int32_t) {}

}  // namespace game
