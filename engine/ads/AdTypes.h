// Plain values the two advertising SDK interfaces pass around: requests, errors, paid values,
// rewards. Shared by the primary network's interface and the mediation service's.
#pragma once

#include <cstdint>
#include <string>

namespace engine::ads {

// What a load asks for. The game only ever sends the default request.
struct AdRequest {};

// Why a load or a show failed. `code` is the network's own number; `message` its text.
struct AdError {
    int code = 0;
    std::string message;
};

// The primary network's error codes: a load's, and a full-screen show's.
namespace PrimaryLoadError {
inline constexpr int Internal = 0;
inline constexpr int InvalidRequest = 1;
inline constexpr int NetworkError = 2;  // "Network error": no connection
inline constexpr int NoFill = 3;        // "No fill": no advert for this request
}  // namespace PrimaryLoadError
namespace PrimaryShowError {
inline constexpr int Internal = 0;  // another advert is up, or the display failed
inline constexpr int AdReused = 1;  // shown already
inline constexpr int NotReady = 2;  // expired
}  // namespace PrimaryShowError

// A paid event: the value in micros of the currency, as the networks report it.
struct AdValue {
    int64_t value = 0;
    std::string currencyCode;  // "USD", ...
};

// What a rewarded advert grants when it is watched to its end. The game does not use the
// amount: its rewards are fixed by their reward type.
struct AdReward {
    std::string type;
    int amount = 0;
};

enum class ScreenOrientation { Portrait, Landscape };

// Where and how big the banner is: the game uses the anchored adaptive full-width banner at
// the bottom of the screen.
enum class BannerSize { AnchoredAdaptiveFullWidth };
enum class BannerPosition { Bottom, Top };

}  // namespace engine::ads
