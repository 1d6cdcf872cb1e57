// The sets of screenshots in docs/, each from a fresh restaurant of its own (see ShotSession).
// Each writes its PNGs into `out` and returns false, having said why, when one is missing.
#pragma once

#include <string>

namespace screenshots {

// overview.png, carrying.png, panel.png: a new player's first look (FirstLookShots.cpp).
bool ShootFirstLook(const std::string& out);

}  // namespace screenshots
