/*
 * Plays a short camera tour when the player enters a trigger, then gives the player back control.
 * OnTriggerEnter decides whether a tour may run and starts the SwitchCameras routine, which waits
 * for the purchase tour, freezes the player and calls SwitchCamera three times with pauses
 * between. `touring` is raised before the routine starts and lowered in EndTour, through which
 * both the routine and OnDisable finish.
 */
#include "game/player/fristpointCam.h"

#include <algorithm>
#include <string>

#include "engine/content/ComponentRegistry.h"
#include "engine/content/Fields.h"
#include "engine/content/Validation.h"
#include "engine/core/Log.h"
#include "engine/core/Runtime.h"
#include "engine/core/SceneObject.h"
#include "engine/physics/Collider.h"
#include "engine/platform/SettingsStore.h"
#include "game/player/CameraSwitcher.h"

namespace game {

STACKSERVE_REGISTER_COMPONENT(fristpointCam);

engine::Ref<fristpointCam> fristpointCam::current;

void fristpointCam::DeclareFields(engine::FieldVisitor& fields) {
    Behaviour::DeclareFields(fields);
    fields.Field("virtualCameras", virtualCameras);
    fields.Field("i", i);
    fields.Field("firstTrigger", firstTrigger);
}

// Only the lower bound is checked here; a start index beyond the list is met in OnTriggerEnter,
// which then plays nothing.
void fristpointCam::Validate(engine::ValidationContext& context) const {
    if (i < 0) {
        context.Error("i", "must be 0 or more: it is the index of the tour's first camera");
    }
}

void fristpointCam::Awake() {
    // The first one to wake wins. A duplicate returns before the loop below, so it switches no
    // cameras off.
    if (fristpointCam* first = current.Get(); first != nullptr && first != this) {
        engine::Log::Warning("fristpointCam on " + Owner().Path() +
                             ": the scene already has one on " + first->Owner().Path() +
                             ", so this one removes its object.");
        engine::Destroy(Owner());
        return;
    }
    current = this;
    for (const engine::Ref<engine::VirtualCamera>& camera : virtualCameras) {
        if (engine::VirtualCamera* shot = camera.Get()) {
            shot->SetEnabled(false);
        }
    }
}

void fristpointCam::Start() {
    flag1 = engine::SettingsStore::Shared().GetInt(ClaimedKey, 0);
}

void fristpointCam::OnTriggerEnter(engine::Collider& other) {
    // flag1 is read in Start and not changed by the SetInt below, so later entries in the same
    // scene still pass this test. With six cameras, `i` at 0 and firstTrigger false, a first entry
    // shows 0 to 2 and a second 3 to 5.
    if (flag1 != 0) {
        return;
    }
    // Whoever touches the zone first claims it for the next scene start.
    engine::SettingsStore::Shared().SetInt(ClaimedKey, 1);
    if (!other.Owner().CompareTag("Player")) {
        return;
    }
    if (firstTrigger && i != 0) {
        return;
    }
    engine::Log::Info("fristpointCam: the player entered the first-visit zone");
    if (touring) {
        return;  // the player was placed in again mid-tour: one tour is enough
    }
    if (i >= static_cast<int32_t>(virtualCameras.size())) {
        engine::Log::Info("fristpointCam on " + Owner().Path() +
                          ": every camera of the tour has been shown, so this entry plays none.");
        return;
    }
    touring = true;
    tour = StartRoutine(SwitchCameras());
}

void fristpointCam::OnDisable() {
    if (touring) {
        StopRoutine(tour);
        // Where the tour would have ended, so the view is not left on a passing shot.
        const auto last = static_cast<int32_t>(virtualCameras.size()) - 1;
        if (last >= 0 && virtualCameras[static_cast<size_t>(last)].Get() != nullptr) {
            CameraSwitcher::CutTo(virtualCameras, last, "fristpointCam on " + Owner().Path());
        }
        i = last + 1;
        EndTour();
    }
}

// Raises `i` even when the cut to `target` did not happen. With two cameras the third call of a
// tour gets target 2, and `i` stays at 2.
void fristpointCam::SwitchCamera(int32_t target) {
    engine::Log::Info("Arraylenght   " + std::to_string(virtualCameras.size()));
    if (CameraSwitcher::CutTo(virtualCameras, target, "fristpointCam on " + Owner().Path())) {
        for (size_t entry = 0; entry < virtualCameras.size(); ++entry) {
            engine::Log::Info("i    " + std::to_string(i));
        }
    }
    // Never past the list: a later entry finds the tour spent instead of cameras beyond it.
    i = std::min(i + 1, static_cast<int32_t>(virtualCameras.size()));
}

engine::Routine fristpointCam::SwitchCameras() {
    // The purchase tour has the view and the player until it ends.
    const auto switcherIdle = []() {
        const CameraSwitcher* switcher = CameraSwitcher::instance();
        return switcher == nullptr || !switcher->IsTouring();
    };
    if (!switcherIdle()) {
        co_await engine::WaitUntil(switcherIdle);
    }
    // Done only once the wait is over: if the zone is disabled during the wait, frozenPlayer is
    // still empty and EndTour leaves the player's flag alone.
    frozenPlayer = CameraSwitcher::FreezePlayer();
    co_await engine::NextFrame();
    SwitchCamera(i);
    co_await engine::NextFrame();
    SwitchCamera(i);
    co_await engine::WaitForSeconds(MiddleSeconds);
    SwitchCamera(i);
    co_await engine::WaitForSeconds(SettleSeconds);
    EndTour();
}

void fristpointCam::EndTour() {
    touring = false;
    if (PlayerController* player = frozenPlayer.Get()) {
        player->flag = false;
    }
    // Forgotten here so that a later EndTour cannot lift a freeze that this tour did not place.
    frozenPlayer.Reset();
}

}  // namespace game
