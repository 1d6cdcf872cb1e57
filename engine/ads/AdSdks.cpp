/*
 * Keeps the process-wide access points for advertising: one pointer for each of the two SDK
 * interfaces and one configuration, set by the install functions and read through the getters. The
 * pointers are null until something is installed. They are not owned here, so an installed SDK
 * must outlive its use or be replaced first.
 */
#include "engine/ads/AdConfig.h"
#include "engine/ads/MediationSdk.h"
#include "engine/ads/PrimaryAdSdk.h"

#include <utility>

namespace engine::ads {

namespace {

PrimaryAdSdk* primary = nullptr;
MediationSdk* mediation = nullptr;

// Built on first use, so it is ready even for code that runs during static initialisation.
AdConfig& Config() {
    static AdConfig config;
    return config;
}

}  // namespace

PrimaryAdSdk* GetPrimaryAdSdk() {
    return primary;
}

// Passing null uninstalls; the previous SDK is not deleted.
void InstallPrimaryAdSdk(PrimaryAdSdk* sdk) {
    primary = sdk;
}

MediationSdk* GetMediationSdk() {
    return mediation;
}

void InstallMediationSdk(MediationSdk* sdk) {
    mediation = sdk;
}

const AdConfig& GetAdConfig() {
    return Config();
}

// Assigns into the same object, so references handed out earlier by GetAdConfig see the new
// values.
void SetAdConfig(AdConfig config) {
    Config() = std::move(config);
}

std::string_view MediationErrorName(MediationErrorCode code) {
    switch (code) {
        case MediationErrorCode::Unspecified:
            return "Unspecified";
        case MediationErrorCode::NoFill:
            return "NoFill";
        case MediationErrorCode::AdLoadFailed:
            return "AdLoadFailed";
        case MediationErrorCode::AdDisplayFailed:
            return "AdDisplayFailed";
        case MediationErrorCode::NetworkError:
            return "NetworkError";
        case MediationErrorCode::NetworkTimeout:
            return "NetworkTimeout";
        case MediationErrorCode::NoNetwork:
            return "NoNetwork";
        case MediationErrorCode::FullscreenAdAlreadyShowing:
            return "FullscreenAdAlreadyShowing";
        case MediationErrorCode::FullscreenAdNotReady:
            return "FullscreenAdNotReady";
    }
    return "Unspecified";
}

}  // namespace engine::ads
