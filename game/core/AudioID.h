// Sound effects by identifier.
#pragma once

namespace game {

enum class AudioID { Money = 0, Pop = 1, Trash = 2, Bin = 3, Magical = 4, Kaching = 5 };

}  // namespace game
