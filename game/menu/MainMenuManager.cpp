/*
 * Runs the loading scene from start to scene change. Start chooses the target scene, notes the
 * time and launches LoadRoutine, which waits, asks for the advert, waits again and has the fader
 * cover the screen before the scene is loaded. Update only draws the bar, working from the noted
 * time; it and the routine share loadingSeconds but never signal each other. The target must be
 * chosen before the routine starts, because OpenTargetScene reads it at the end.
 */
#include "game/menu/MainMenuManager.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <string>
#include <system_error>

#include "engine/content/ComponentRegistry.h"
#include "engine/content/Validation.h"
#include "engine/core/Log.h"
#include "engine/core/Runtime.h"
#include "engine/core/Time.h"
#include "game/ads/Admob.h"
#include "game/core/AudioManager.h"
#include "game/core/SaveSystem.h"

namespace game {

STACKSERVE_REGISTER_COMPONENT(MainMenuManager);

namespace {

constexpr int LoadingFrameRate = 60;  // frames per second, for the whole app from here on
constexpr const char* LastSceneFile = "LastSceneIndex";

}  // namespace

void MainMenuManager::DeclareFields(engine::FieldVisitor& fields) {
    Behaviour::DeclareFields(fields);
    fields.Field("screenFader", screenFader);
    fields.Field("backgroundMusic", backgroundMusic);
    fields.Field("progressBar", progressBar);
    fields.Field("loadingSeconds", loadingSeconds);
    fields.Field("afterAdvertSeconds", afterAdvertSeconds);
}

void MainMenuManager::Validate(engine::ValidationContext& context) const {
    Behaviour::Validate(context);
    context.Require("screenFader", bool(screenFader),
                    "not set: name the loading scene's ScreenFader, which covers the change");
    // The negated comparison also catches NaN, which fails every comparison; isfinite then rules
    // out infinity, a wait that would never end.
    if (!(loadingSeconds >= 0.0f) || !std::isfinite(loadingSeconds)) {
        context.Error("loadingSeconds", "must be 0 or more seconds");
    }
    if (!(afterAdvertSeconds >= 0.0f) || !std::isfinite(afterAdvertSeconds)) {
        context.Error("afterAdvertSeconds", "must be 0 or more seconds");
    }
}

// With 4 scenes, 1 to 3 are accepted. 0 is refused because it is the loading scene, which would
// otherwise open itself again.
int32_t MainMenuManager::ChooseRestaurant(int32_t stored, bool fileExists, int sceneCount) {
    if (stored >= FirstRestaurant && stored < sceneCount) {
        return stored;
    }
    if (fileExists) {
        // Loading a scene that is not there would leave the cover black over nothing for good.
        engine::Log::Warning("The stored last restaurant (" + SaveSystem::PathOf(LastSceneFile) +
                             ") is " + std::to_string(stored) + ", which names no restaurant of " +
                             "this build (1 to " + std::to_string(sceneCount - 1) +
                             "); opening the first restaurant, which rewrites the file.");
    }
    return FirstRestaurant;
}

void MainMenuManager::Start() {
    engine::Time::SetVSync(false);
    engine::Time::SetTargetFrameRate(LoadingFrameRate);
    std::error_code error;
    // The error_code overload does not throw; a failed lookup counts as no file, which only
    // silences the warning. A usable number is accepted either way, for instance one recovered
    // from a backup when the main file is gone.
    const bool fileExists =
        std::filesystem::exists(SaveSystem::PathOf(LastSceneFile), error) && !error;
    const int32_t stored = SaveSystem::LoadData<int32_t>(LastSceneFile);
    const engine::SceneSource* scenes = engine::Runtime::Current().GetSceneSource();
    // Without a scene source the count is 0, so no stored value passes and the first restaurant is
    // chosen.
    targetScene = ChooseRestaurant(stored, fileExists, scenes ? scenes->SceneCount() : 0);
    shownSince = engine::Time::Now();
    StartRoutine(LoadRoutine());
    if (AudioManager* audio = AudioManager::Instance()) {
        audio->PlayBGM(backgroundMusic.Get(), true, true);
    }
}

void MainMenuManager::Update() {
    if (engine::UiImage* bar = progressBar.Get()) {
        const double shown = engine::Time::Now() - shownSince;
        // After 3 of 12 seconds the bar is at 0.25. A duration of 0 shows it full instead of
        // dividing by zero.
        bar->SetFillAmount(loadingSeconds > 0.0f
                               ? static_cast<float>(shown / static_cast<double>(loadingSeconds))
                               : 1.0f);
    }
}

void MainMenuManager::ShowStartupInterstitial() {
    // Returns at once, shown or not: the load never waits for an advert.
    if (Admob::instance) {
        Admob::instance->Show_InterstitialAdSplash();
    }
}

// With the default fields the fade starts about 12.2 seconds in: 12 for the loading screen, then
// 0.2 after the advert request.
engine::Routine MainMenuManager::LoadRoutine() {
    if (AudioManager* audio = AudioManager::Instance()) {
        audio->PlaySFX(AudioID::Magical, false);
    }
    co_await engine::WaitForSeconds(loadingSeconds);
    ShowStartupInterstitial();
    co_await engine::WaitForSeconds(afterAdvertSeconds);
    if (ScreenFader* fader = screenFader.Get()) {
        // The callback may run many frames later, so it holds a Ref and tests it instead of using
        // `this`; if the menu is gone by then, no scene is loaded. A fader without an image calls
        // it at once, before FadeIn returns.
        engine::Ref<MainMenuManager> self = this;
        fader->FadeIn([self] {
            if (MainMenuManager* menu = self.Get()) {
                menu->OpenTargetScene();
            }
        });
    } else {
        // A missing fader costs only the cover; the scene still opens.
        OpenTargetScene();
    }
}

void MainMenuManager::OpenTargetScene() {
    engine::Runtime::Current().LoadScene(targetScene);
}

}  // namespace game
