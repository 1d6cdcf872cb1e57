/*
 * Turns the text of an `--ads` flag into a set of optional overrides and lays that set over a full
 * settings struct. Parsing works on a copy of the caller's overrides and hands it back only once
 * every entry has passed, so a refused flag changes nothing. Applying comes second and does no
 * checking of its own: the ranges are held by the parser alone.
 */
#include "engine/ads/AdNetworkSettings.h"

#include <charconv>
#include <cmath>

namespace engine::ads {

namespace {

// The whole text must be the number: "0.5x" stops at the x, so `at` is not `end` and it is
// refused. from_chars also reads "inf" and "nan", which is why the finite check follows. `out` may
// have been written even when the result is false.
bool ParseNumber(std::string_view text, float& out) {
    if (text.empty()) {
        return false;
    }
    const char* end = text.data() + text.size();
    auto [at, error] = std::from_chars(text.data(), end, out);
    return error == std::errc() && at == end && std::isfinite(out);
}

// Both ends count as inside.
bool InRange(float value, float low, float high) {
    return value >= low && value <= high;
}

}  // namespace

bool AdNetworkOverrides::Empty() const {
    return !fill && !latencyMin && !latencyMax && !offline && !displayFail && !interstitial &&
           !rewarded && !appOpen;
}

// The latency ends are copied separately. The parser sets them as an ordered pair; overrides
// filled in by hand must keep latencyMin at or below latencyMax themselves.
void AdNetworkOverrides::ApplyTo(AdNetworkSettings& settings) const {
    if (fill) {
        settings.fill = *fill;
    }
    if (latencyMin) {
        settings.latencyMin = *latencyMin;
    }
    if (latencyMax) {
        settings.latencyMax = *latencyMax;
    }
    if (offline) {
        settings.offline = *offline;
    }
    if (displayFail) {
        settings.displayFail = *displayFail;
    }
    if (interstitial) {
        settings.interstitial = *interstitial;
    }
    if (rewarded) {
        settings.rewarded = *rewarded;
    }
    if (appOpen) {
        settings.appOpen = *appOpen;
    }
}

bool ParseAdNetworkOverrides(std::string_view text, AdNetworkOverrides& out, std::string& error) {
    AdNetworkOverrides parsed = out;  // a later flag adds to an earlier one
    if (text.empty()) {
        error = "--ads needs key=value pairs separated by commas, e.g. fill=0.5,offline=1";
        return false;
    }
    // Every comma starts another entry, so a stray one is an empty, unknown key.
    for (size_t start = 0, comma = 0; comma != std::string_view::npos; start = comma + 1) {
        // For the last entry `comma` is npos and substr clamps the oversized length to the end of
        // the text; the loop test then stops before `start` is used again.
        comma = text.find(',', start);
        const std::string_view entry = text.substr(start, comma - start);
        // Without an equals sign the whole entry is the key and the value is empty, so "fill"
        // alone is refused with what fill takes.
        const size_t equals = entry.find('=');
        const std::string_view key = entry.substr(0, equals);
        const std::string_view value =
            equals == std::string_view::npos ? std::string_view{} : entry.substr(equals + 1);
        // Returns false so that a branch can leave with its message in one statement; `parsed` is
        // dropped and `out` stays as it was.
        auto refuse = [&](std::string_view takes) {
            error = "--ads " + std::string(entry) + ": " + std::string(takes);
            return false;
        };
        float number = 0.0f;
        if (key == "fill" || key == "displayFail") {
            if (!ParseNumber(value, number) || !InRange(number, 0.0f, 1.0f)) {
                return refuse("takes a share from 0 to 1");
            }
            (key == "fill" ? parsed.fill : parsed.displayFail) = number;
        } else if (key == "offline") {
            if (value != "0" && value != "1") {
                return refuse("takes 0 or 1");
            }
            parsed.offline = value == "1";
        } else if (key == "latency") {
            // "S" or "A-B": a dash after the first character separates the two ends.
            const size_t dash = value.find('-', 1);
            float low = 0.0f;
            float high = 0.0f;
            // "0.2-1" splits at index 3 into 0.2 and 1, while "2" is read into both ends. "-1" has
            // no dash after its first character, so it is read as minus one and fails the range
            // check below.
            const bool read = dash == std::string_view::npos
                                  ? ParseNumber(value, low) && ParseNumber(value, high)
                                  : ParseNumber(value.substr(0, dash), low) &&
                                        ParseNumber(value.substr(dash + 1), high);
            // The upper end is checked against `low`, not zero, so "2-1" is refused although each
            // number is within the limits.
            if (!read || !InRange(low, 0.0f, MaxLatency) || !InRange(high, low, MaxLatency)) {
                return refuse("takes seconds S or a range A-B with 0 <= A <= B <= 600");
            }
            parsed.latencyMin = low;
            parsed.latencyMax = high;
        } else if (key == "interstitial" || key == "appOpen") {
            if (!ParseNumber(value, number) || !InRange(number, 0.0f, MaxCardSeconds)) {
                return refuse("takes the seconds until the advert may be closed, 0 to 600");
            }
            (key == "interstitial" ? parsed.interstitial : parsed.appOpen) = number;
        } else if (key == "rewarded") {
            // Zero is refused here, unlike for the other cards, because a card with a watch time
            // of 0 is one without a reward.
            if (!ParseNumber(value, number) || number <= 0.0f || number > MaxCardSeconds) {
                return refuse("takes the seconds to watch for the reward, more than 0 up to 600");
            }
            parsed.rewarded = number;
        } else {
            return refuse(
                "unknown key; the keys are fill, offline, latency, displayFail, interstitial, "
                "rewarded, appOpen");
        }
    }
    out = parsed;
    return true;
}

}  // namespace engine::ads
