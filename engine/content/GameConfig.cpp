/*
 * Starts from a complete set of built-in values and lets config.json replace them key by key, so
 * the caller gets a filled configuration even when the file is broken. ReadGameConfig parses the
 * text, checks its top-level shape and hands each section, wrapped in a SectionReader, to ReadAds
 * or ReadNetwork. Those two say which keys exist and what form each takes, while the reader does
 * the lookup, the check and the error text. Values are written after their check passes; an advert
 * unit is also put back when its publisher number differs. Problems are appended to the caller's
 * list and reading goes on.
 */
#include "engine/content/GameConfig.h"

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <functional>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string_view>

#include "engine/core/Log.h"

namespace engine {

using nlohmann::json;

namespace {

// The prefix is 11 characters, so a primary unit id has 11 + 16 + 1 + 10 = 38 characters, with the
// slash at index 27.
constexpr std::string_view PrimaryUnitPrefix = "ca-app-pub-";
constexpr size_t PublisherDigits = 16;
constexpr size_t UnitDigits = 10;
constexpr size_t SdkKeyLength = 86;
constexpr size_t MediationUnitLength = 16;

// True for empty text too, since no character is refused. Callers test the length first, so an
// empty id does not pass on this alone.
bool AllOf(std::string_view text, const std::function<bool(char)>& allowed) {
    return std::all_of(text.begin(), text.end(), allowed);
}
bool IsDigit(char c) {
    return c >= '0' && c <= '9';
}

// "ca-app-pub-<16 digits>/<10 digits>": the publisher number, or empty when malformed.
std::string PublisherOf(std::string_view id) {
    const size_t slash = PrimaryUnitPrefix.size() + PublisherDigits;
    // The length test comes first because it keeps id[slash] and both substr calls inside the
    // text. It also refuses anything after the last digit.
    if (id.size() != slash + 1 + UnitDigits || !id.starts_with(PrimaryUnitPrefix) ||
        id[slash] != '/') {
        return {};
    }
    const std::string_view publisher = id.substr(PrimaryUnitPrefix.size(), PublisherDigits);
    if (!AllOf(publisher, IsDigit) || !AllOf(id.substr(slash + 1), IsDigit)) {
        return {};
    }
    return std::string(publisher);
}

bool IsSdkKey(std::string_view key) {
    return key.size() == SdkKeyLength && AllOf(key, [](char c) {
               // std::isalnum is undefined for negative values other than EOF, and a plain char
               // can be negative, hence the cast.
               return std::isalnum(static_cast<unsigned char>(c)) || c == '-' || c == '_';
           });
}

bool IsMediationUnit(std::string_view id) {
    return id.size() == MediationUnitLength &&
           AllOf(id, [](char c) { return IsDigit(c) || (c >= 'a' && c <= 'f'); });
}

// The scheme alone is 8 characters, so the size test demands at least one more after it. The
// character test refuses spaces and control characters such as a line break.
bool IsStorePage(std::string_view address) {
    return address.starts_with("https://") && address.size() > 8 &&
           AllOf(address, [](char c) { return c > ' ' && c != '\x7f'; });
}

// Reads one section's keys, reporting each problem against "<path>: <section>.<key>".
class SectionReader {
public:
    // The path, the JSON section and the error list are kept as references, so all three must
    // outlive the reader. ReadGameConfig holds them for the whole read. Copies of a reader append
    // to the same list.
    SectionReader(const std::string& path, std::string section, const json& values,
                  std::vector<std::string>& errors)
        : path(path), section(std::move(section)), values(values), errors(errors) {}

    void Error(std::string_view key, std::string_view what) {
        errors.push_back(path + ": " + section + "." + std::string(key) + ": " + std::string(what));
    }
    // Every key of the section must be one `Known` lists.
    void RejectUnknown(const std::vector<std::string_view>& known) {
        // Reports a misspelt key that would otherwise silently leave its default in place. A key
        // added to ReadAds or ReadNetwork must also join the list passed here, or it is reported
        // as unknown although its value is taken.
        for (const auto& [key, value] : values.items()) {
            if (std::find(known.begin(), known.end(), key) == known.end()) {
                std::string list;
                for (std::string_view name : known) {
                    list += (list.empty() ? "" : ", ") + std::string(name);
                }
                Error(key, "unknown key; the keys are " + list);
            }
        }
    }
    // Null means the key is absent, which callers take as "keep the default". A key written as
    // JSON null is found, so it goes on to the type check and fails there.
    const json* Find(std::string_view key) {
        auto found = values.find(key);
        return found == values.end() ? nullptr : &*found;
    }
    // True when the key was given and taken.
    bool Text(std::string_view key, std::string& out,
              const std::function<bool(std::string_view)>& valid, std::string_view form) {
        const json* value = Find(key);
        if (value == nullptr) {
            return false;
        }
        // The type is tested before `valid` runs, because get_ref throws when the value is not a
        // string.
        if (!value->is_string() || !valid(value->get_ref<const std::string&>())) {
            Error(key, "needs " + std::string(form));
            return false;
        }
        out = value->get<std::string>();
        return true;
    }
    template <class Number>
    void Range(std::string_view key, Number& out, double low, double high, bool lowIncluded,
               std::string_view what) {
        const json* value = Find(key);
        if (value == nullptr) {
            return;
        }
        if (!value->is_number()) {
            Error(key, "needs a number: " + std::string(what));
            return;
        }
        const double number = value->get<double>();
        // With `lowIncluded` false the low end itself is refused: 0 fails for "rewarded" but
        // passes for "interstitial". The test is done on the double, before the value is narrowed
        // to the field's type.
        if (!(number <= high && (lowIncluded ? number >= low : number > low))) {
            Error(key, "out of range: " + std::string(what));
            return;
        }
        out = static_cast<Number>(number);
    }
    void Flag(std::string_view key, bool& out) {
        if (const json* value = Find(key)) {
            if (value->is_boolean()) {
                out = value->get<bool>();
            } else {
                Error(key, "needs true or false");
            }
        }
    }

private:
    const std::string& path;
    std::string section;
    const json& values;
    std::vector<std::string>& errors;
};

void ReadAds(SectionReader reader, ads::AdConfig& config) {
    reader.RejectUnknown({"banner", "interstitial1", "splash", "rewarded", "appOpen", "sdkKey",
                          "mediationInterstitial", "mediationRewarded", "storePage"});
    const std::string_view primaryForm =
        "an ad unit id \"ca-app-pub-\" + 16 digits + \"/\" + 10 digits";
    auto primary = [](std::string_view id) { return !PublisherOf(id).empty(); };
    struct Unit {
        std::string_view key;
        std::string* field;
    };
    // The banner must stay first: the other units are compared with the publisher number of
    // config.bannerUnitId as it stands once the banner was read. Without a usable banner in the
    // file, that is the number of the default banner.
    const Unit units[] = {{"banner", &config.bannerUnitId},
                          {"interstitial1", &config.interstitialUnitId1},
                          {"splash", &config.interstitialUnitIdSplash},
                          {"rewarded", &config.rewardedUnitId},
                          {"appOpen", &config.appOpenUnitId}};
    for (const Unit& unit : units) {
        // Text overwrites the field as soon as the form is right, so the old id is kept for when
        // the publisher number then turns out to differ.
        const std::string fallback = *unit.field;
        const bool given = reader.Text(unit.key, *unit.field, primary, primaryForm);
        // One publisher owns every unit: a unit of another account would pay someone else.
        const std::string publisher = PublisherOf(config.bannerUnitId);
        // `given` limits the comparison to ids the file supplied, so an absent key, or one Text
        // has already reported, adds no line here.
        if (given && PublisherOf(*unit.field) != publisher) {
            reader.Error(unit.key, "its publisher number " + PublisherOf(*unit.field) +
                                       " is not the banner's " + publisher +
                                       "; every primary unit has the same publisher number");
            *unit.field = fallback;
        }
    }
    reader.Text("sdkKey", config.mediationSdkKey, IsSdkKey,
                "an 86-character key of letters, digits, '-' and '_'");
    reader.Text("mediationInterstitial", config.mediationInterstitialUnitId, IsMediationUnit,
                "an ad unit id of 16 lowercase hexadecimal digits");
    reader.Text("mediationRewarded", config.mediationRewardedUnitId, IsMediationUnit,
                "an ad unit id of 16 lowercase hexadecimal digits");
    reader.Text("storePage", config.storePageAddress, IsStorePage,
                "an https:// address without spaces");
}

void ReadNetwork(SectionReader reader, ads::AdNetworkSettings& settings) {
    reader.RejectUnknown({"fill", "latency", "offline", "displayFail", "interstitial", "rewarded",
                          "appOpen", "interstitialExpiry", "rewardedExpiry", "appOpenExpiry"});
    reader.Range("fill", settings.fill, 0.0, 1.0, true, "a share of loads from 0 to 1");
    reader.Range("displayFail", settings.displayFail, 0.0, 1.0, true,
                 "a share of shows from 0 to 1");
    reader.Flag("offline", settings.offline);
    // Both forms end as one range: 2 gives low = high = 2, and [0.5, 2] gives 0.5 to 2. Anything
    // else, such as a string or a list of three, gives -1 for both, which the test below refuses,
    // so wrong types and wrong ranges share one error.
    if (const json* latency = reader.Find("latency")) {
        const bool pair = latency->is_array() && latency->size() == 2 &&
                          (*latency)[0].is_number() && (*latency)[1].is_number();
        const double low = pair ? (*latency)[0].get<double>()
                                : (latency->is_number() ? latency->get<double>() : -1.0);
        const double high = pair ? (*latency)[1].get<double>() : low;
        if (low < 0.0 || high < low || high > ads::MaxLatency) {
            reader.Error("latency", "needs seconds, or [min, max], with 0 <= min <= max <= 600");
        } else {
            settings.latencyMin = static_cast<float>(low);
            settings.latencyMax = static_cast<float>(high);
        }
    }
    reader.Range("interstitial", settings.interstitial, 0.0, ads::MaxCardSeconds, true,
                 "seconds until an interstitial may be closed, 0 to 600");
    reader.Range("rewarded", settings.rewarded, 0.0, ads::MaxCardSeconds, false,
                 "seconds to watch a rewarded advert, more than 0 up to 600");
    reader.Range("appOpen", settings.appOpen, 0.0, ads::MaxCardSeconds, true,
                 "seconds until an app-open advert may be closed, 0 to 600");
    // Each pair is copied into the loop variables, but `field` is a pointer, so Range still writes
    // the setting itself.
    for (auto [key, field] : {std::pair{"interstitialExpiry", &settings.interstitialExpiry},
                              std::pair{"rewardedExpiry", &settings.rewardedExpiry},
                              std::pair{"appOpenExpiry", &settings.appOpenExpiry}}) {
        reader.Range(key, *field, 0.0, 1e9, false, "seconds after loading, more than 0");
    }
}

}  // namespace

// These ids have to pass the checks made on the file's ids: when the file has no banner, ReadAds
// takes the publisher number from this one, and a malformed id would yield an empty number that no
// given unit matches.
GameConfig DefaultGameConfig() {
    GameConfig config;
    const std::string publisher = "ca-app-pub-0000000000000000/";
    config.ads.bannerUnitId = publisher + "1000000001";
    config.ads.interstitialUnitId1 = publisher + "1000000002";
    config.ads.interstitialUnitIdSplash = publisher + "1000000003";
    config.ads.rewardedUnitId = publisher + "1000000004";
    config.ads.appOpenUnitId = publisher + "1000000005";
    // The text is 30 characters long, so 56 more make the 86 that SdkKeyLength asks for.
    config.ads.mediationSdkKey = "placeholder-mediation-sdk-key_" + std::string(56, '0');
    config.ads.mediationInterstitialUnitId = "00000000000000a1";
    config.ads.mediationRewardedUnitId = "00000000000000b2";
    config.ads.storePageAddress =
        "https://play.google.com/store/apps/details?id=com.stackserve.game";
    return config;
}

GameConfig ReadGameConfig(const std::string& contentDirectory, std::vector<std::string>& errors) {
    GameConfig config = DefaultGameConfig();
    const std::string path = contentDirectory + "/config.json";
    // The overload with an error code does not throw; a path that cannot be queried gives false
    // and is treated as a missing file.
    std::error_code ignored;
    if (!std::filesystem::exists(path, ignored)) {
        Log::Warning(path +
                     " is missing: the advert ids and the ad network's settings are the "
                     "built-in placeholders.");
        return config;
    }
    // A file that exists but cannot be opened leaves `text` empty. Parsing empty text throws, so
    // that case is reported as invalid JSON and not passed over.
    std::ifstream input(path, std::ios::binary);
    std::stringstream text;
    text << input.rdbuf();
    json root;
    try {
        root = json::parse(text.str());
    } catch (const json::exception& error) {
        errors.push_back(path + ": not valid JSON: " + error.what());
        return config;
    }
    if (!root.is_object()) {
        errors.push_back(path + ": needs an object with the sections \"ads\" and \"network\"");
        return config;
    }
    // Sections stand alone: one that is unknown or not an object adds its line, and the others are
    // still read. The is_object test comes before the readers so that they can look keys up by
    // name.
    for (const auto& [key, value] : root.items()) {
        if (key != "ads" && key != "network") {
            errors.push_back(path + ": " + key +
                             ": unknown section; the sections are ads, network");
        } else if (!value.is_object()) {
            errors.push_back(path + ": " + key + ": needs an object of keys and values");
        } else if (key == "ads") {
            ReadAds(SectionReader(path, key, value, errors), config.ads);
        } else {
            ReadNetwork(SectionReader(path, key, value, errors), config.network);
        }
    }
    return config;
}

}  // namespace engine
