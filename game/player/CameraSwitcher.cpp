#include "game/player/CameraSwitcher.h"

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
#include "game/player/fristpointCam.h"

namespace game {

STACKSERVE_REGISTER_COMPONENT(CameraSwitcher);

engine::Ref<CameraSwitcher> CameraSwitcher::current;

bool CameraSwitcher::CutTo(const std::vector<engine::Ref<engine::VirtualCamera>>& list,
                           int32_t index, std::string_view who) {
    const auto count = static_cast<int32_t>(list.size());
    if (index < 0 || index >= count || list[static_cast<size_t>(index)].Get() == nullptr) {
        engine::Log::Warning(std::string(who) + ": no camera " + std::to_string(index) +
                             " among its " + std::to_string(count) +
                             " virtual cameras, so the view stays as it is; give the list an "
                             "entry for every shot the tour shows.");
        return false;
    }
    for (int32_t entry = 0; entry < count; ++entry) {
        engine::VirtualCamera* camera = list[static_cast<size_t>(entry)].Get();
        if (camera != nullptr && !camera->IsDestroyed()) {
            camera->SetEnabled(entry == index);
        }
    }
    return true;
}

engine::Ref<PlayerController> CameraSwitcher::FreezePlayer() {
    PlayerController* player = PlayerController::instance();
    if (player != nullptr) {
        player->flag = true;
    }
    return player;
}

void CameraSwitcher::DeclareFields(engine::FieldVisitor& fields) {
    Behaviour::DeclareFields(fields);
    fields.Field("virtualCameras", virtualCameras);
}

void CameraSwitcher::Validate(engine::ValidationContext& context) const {
    if (virtualCameras.empty() && !context.HasError("virtualCameras")) {
        context.Error("virtualCameras",
                      "is empty: entry 0 must be the normal view the tours come back to, "
                      "followed by the tour shots");
    }
}

void CameraSwitcher::Awake() {
    if (CameraSwitcher* first = current.Get(); first != nullptr && first != this) {
        engine::Log::Warning("CameraSwitcher on " + Owner().Path() +
                             ": the scene already has one on " + first->Owner().Path() +
                             ", so this one removes its object.");
        engine::Destroy(Owner());
        return;
    }
    current = this;
    // Shots wait switched off until a tour cuts to them; without a live virtual camera the
    // main camera follows the player on its own.
    for (const engine::Ref<engine::VirtualCamera>& camera : virtualCameras) {
        if (engine::VirtualCamera* shot = camera.Get()) {
            shot->SetEnabled(false);
        }
    }
}

void CameraSwitcher::Start() {
    // A hand-edited or stale setting still names a shot, or one past the last.
    const auto count = static_cast<int32_t>(virtualCameras.size());
    i = std::clamp(engine::SettingsStore::Shared().GetInt(IndexKey, 1), 1, std::max(count, 1));
}

void CameraSwitcher::Update() {
    if (Switch) {
        Switch = false;
        ++pendingTours;
    }
    if (pendingTours == 0 || touring) {
        return;
    }
    // One tour at a time: the first-visit tour would be cut short by ours, or free the player
    // in the middle of it.
    if (const fristpointCam* zone = fristpointCam::instance();
        zone != nullptr && zone->IsTouring()) {
        return;
    }
    --pendingTours;
    if (i < 1 || i >= static_cast<int32_t>(virtualCameras.size())) {
        if (!reportedUsedUp) {
            reportedUsedUp = true;
            engine::Log::Info("CameraSwitcher on " + Owner().Path() +
                              ": every tour shot has been shown (" + std::to_string(i) +
                              "), so purchases play no more tours.");
        }
        pendingTours = 0;
        return;
    }
    touring = true;
    tour = StartRoutine(SwitchCameras());
}

void CameraSwitcher::OnDisable() {
    // The routine ends with its owner; the player and the view must not stay with it.
    if (touring) {
        StopRoutine(tour);
        // With the scene going away its cameras may be gone already: nothing to come back to.
        if (!virtualCameras.empty() && virtualCameras[0].Get() != nullptr) {
            CutTo(virtualCameras, 0, "CameraSwitcher on " + Owner().Path());
        }
        EndTour();
    }
}

void CameraSwitcher::OnTriggerEnter(engine::Collider& other) {
    engine::Log::Info("CameraSwitcher: " + other.Owner().Path() + " entered its zone");
}

void CameraSwitcher::SwitchCamera(int32_t target) {
    engine::Log::Info("Arraylenght   " + std::to_string(virtualCameras.size()));
    if (CutTo(virtualCameras, target, "CameraSwitcher on " + Owner().Path())) {
        for (size_t entry = 0; entry < virtualCameras.size(); ++entry) {
            engine::Log::Info("i   " + std::to_string(i));
        }
    }
}

engine::Routine CameraSwitcher::SwitchCameras() {
    frozenPlayer = FreezePlayer();
    shotShown = false;
    co_await engine::NextFrame();
    SwitchCamera(0);
    co_await engine::NextFrame();
    SwitchCamera(i);
    shotShown = true;
    co_await engine::WaitForSeconds(ShotSeconds);
    SwitchCamera(0);
    co_await engine::WaitForSeconds(ReturnSeconds);
    EndTour();
}

void CameraSwitcher::EndTour() {
    touring = false;
    if (PlayerController* player = frozenPlayer.Get()) {
        player->flag = false;
    }
    frozenPlayer.Reset();
    // Past the shot just shown, but never past the list: once all are used up, the index
    // stays one past the last and later requests play nothing.
    if (shotShown) {
        shotShown = false;
        i = std::min(i + 1, static_cast<int32_t>(virtualCameras.size()));
        engine::SettingsStore::Shared().SetInt(IndexKey, i);
    }
}

}  // namespace game
