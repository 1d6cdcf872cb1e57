// The loading scene (build index 0): shows the title and a progress bar with its music for a
// fixed time, asks for the start-up advert, then fades to black and opens the restaurant played
// last, or the first one on a first start.
#pragma once

#include <cstdint>

#include "engine/audio/AudioClip.h"
#include "engine/content/Fields.h"
#include "engine/core/Behaviour.h"
#include "engine/core/Routine.h"
#include "engine/ui/UiImage.h"
#include "game/menu/ScreenFader.h"

namespace game {

class MainMenuManager : public engine::Behaviour {
public:
    // The restaurant opened when there is no usable stored one.
    static constexpr int32_t FirstRestaurant = 1;

    // Designer fields
    engine::Ref<ScreenFader> screenFader;  // the cover of the loading scene
    engine::AssetRef<engine::AudioClip> backgroundMusic;
    engine::Ref<engine::UiImage> progressBar;  // filled from 0 to 1 over loadingSeconds; optional
    float loadingSeconds = 12.0f;              // how long the loading screen shows, >= 0
    float afterAdvertSeconds = 0.2f;           // wait after asking for the start-up advert, >= 0

    // Build index of the restaurant to open; set on start.
    int32_t targetScene = 0;

    // The restaurant to open for a stored "LastSceneIndex": `stored` when it names a restaurant
    // of a build with `sceneCount` scenes (1 to sceneCount - 1), otherwise the first one. A
    // stored value that names none is logged as a warning (`fileExists` false: a first start,
    // nothing to warn about).
    static int32_t ChooseRestaurant(int32_t stored, bool fileExists, int sceneCount);

    // Where the start-up interstitial will be shown once the game has adverts. It never holds
    // the loading up: a missing advert is simply skipped.
    void ShowStartupInterstitial();

    // Hooks
    void DeclareFields(engine::FieldVisitor& fields) override;
    void Validate(engine::ValidationContext& context) const override;
    void Start() override;
    void Update() override;

private:
    engine::Routine LoadRoutine();
    void OpenTargetScene();

    double shownSince = 0.0;  // game seconds when the loading screen started
};

}  // namespace game
