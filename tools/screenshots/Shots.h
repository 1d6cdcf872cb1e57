// The sets of screenshots in docs/, each from a fresh restaurant of its own (see ShotSession).
// Each writes its PNGs into `out` and returns false, having said why, when one is missing.
#pragma once

#include <string>

namespace screenshots {

// overview.png, carrying.png, panel.png: a new player's first look (FirstLookShots.cpp).
bool ShootFirstLook(const std::string& out);
// counter.png, tables.png, paypoint.png: the restaurant at work, once the autoplay bot has
// played it for a while (ServiceShots.cpp).
bool ShootService(const std::string& out);
// finished.png: the restaurant with every purchase made, at work on its own (FinishedShots.cpp).
bool ShootFinished(const std::string& out);
// employees.png, drivethru.png, packing.png: the finished restaurant's staff at work, close up
// (AtWorkShots.cpp).
bool ShootAtWork(const std::string& out);
// loading.png: the loading screen the game opens on, part-way through (LoadingShots.cpp).
bool ShootLoading(const std::string& out);
// map.png: the restaurant map once the first restaurant is finished (MapShots.cpp).
bool ShootMap(const std::string& out);
// settings.png: the settings panel, music off and sound on (SettingsShots.cpp).
bool ShootSettings(const std::string& out);

// restaurant02.png, restaurant03.png: the later restaurants finished and at work, from above
// (RestaurantShots.cpp).
bool ShootRestaurants(const std::string& out);
// banner.png, reward-offer.png, reward-box.png, reward-box-offer.png, advert.png,
// advert-earned.png, characters.png, rate-us.png: the adverts as a player meets them
// (AdvertShots.cpp).
bool ShootAdverts(const std::string& out);

}  // namespace screenshots
