// Marks the money effect of a reward in content; it has no logic of its own.
#pragma once

#include "engine/core/Behaviour.h"

namespace game {

class moneyfx : public engine::Behaviour {};

}  // namespace game
