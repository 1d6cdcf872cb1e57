// Plays a short camera tour after each of the first tutorial purchases: the pay point raises
// `Switch`, and the switcher cuts to the normal view, shows the next tour shot for two seconds,
// comes back and releases the player, who stands frozen meanwhile. Which shot comes next is
// kept in the stored setting "i1", so a restarted game goes on with the next one.
//
// Every cut is checked against the camera list: once the shots are used up, a request plays
// nothing and the index stays one past the last shot. A tour always ends with the player
// released and the normal view live, also when the switcher is disabled or destroyed mid-tour.
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

#include "engine/core/Behaviour.h"
#include "engine/core/Object.h"
#include "engine/core/Routine.h"
#include "engine/render/VirtualCamera.h"
#include "game/player/PlayerController.h"

namespace game {

class CameraSwitcher : public engine::Behaviour {
public:
    static CameraSwitcher* instance() { return current.Get(); }

    // Stored setting: index of the shot the next tour shows [1, camera count].
    static constexpr const char* IndexKey = "i1";
    static constexpr float ShotSeconds = 2.0f;    // a shot stays live this long
    static constexpr float ReturnSeconds = 1.0f;  // the way back to the normal view

    // Designer fields
    // Entry 0 is the normal view, entries 1, 2, ... the tour shots in order of use.
    std::vector<engine::Ref<engine::VirtualCamera>> virtualCameras;

    // Index of the shot the next tour shows; loaded from "i1" on start.
    int32_t i = 1;
    // Set by the pay point to ask for a tour; taken up at the next frame tick. Requests made
    // while a tour runs wait their turn, one tour each.
    bool Switch = false;

    bool IsTouring() const { return touring; }
    // Tours asked for and not yet begun.
    int32_t PendingTours() const { return pendingTours; }

    // Makes `list[index]` the live view: enables it and disables every other entry. An index
    // outside the list, or an entry whose camera is gone, changes nothing and logs a warning
    // naming `who`; returns whether the cut was made.
    static bool CutTo(const std::vector<engine::Ref<engine::VirtualCamera>>& list, int32_t index,
                      std::string_view who);
    // Freezes the player for a tour; returns the frozen player (empty without one).
    static engine::Ref<PlayerController> FreezePlayer();

    void DeclareFields(engine::FieldVisitor& fields) override;
    void Validate(engine::ValidationContext& context) const override;
    void Awake() override;
    void Start() override;
    void Update() override;
    void OnDisable() override;
    void OnTriggerEnter(engine::Collider& other) override;

private:
    engine::Routine SwitchCameras();
    void SwitchCamera(int32_t target);
    // Releases the player; steps the index past the shot, once it has been shown.
    void EndTour();

    static engine::Ref<CameraSwitcher> current;
    engine::RoutineHandle tour;
    engine::Ref<PlayerController> frozenPlayer;
    int32_t pendingTours = 0;
    bool touring = false;
    bool shotShown = false;       // the tour under way has cut to its shot
    bool reportedUsedUp = false;  // the "no shot left" line is logged once per scene
};

}  // namespace game
