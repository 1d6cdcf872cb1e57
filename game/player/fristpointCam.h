// The first-visit camera zone: the first time the player walks into its trigger, it freezes
// the player and steps through three of its virtual cameras (a glimpse of the first, a few
// seconds on the second, then the third, which stays live). The first contact of anything is
// kept in the stored setting "flag1", so from the next scene start on the zone is spent.
//
// The tour starts at `i` and raises it per camera shown, never past the list: a cut beyond the
// last camera is skipped, an entry with no camera left plays nothing, and the player is
// always released, also when the zone is disabled or destroyed mid-tour.
#pragma once

#include <cstdint>
#include <vector>

#include "engine/core/Behaviour.h"
#include "engine/core/Object.h"
#include "engine/core/Routine.h"
#include "engine/render/VirtualCamera.h"
#include "game/player/PlayerController.h"

namespace game {

class fristpointCam : public engine::Behaviour {
public:
    static fristpointCam* instance() { return current.Get(); }

    // Stored setting: 1 once the first-visit tour has been claimed.
    static constexpr const char* ClaimedKey = "flag1";
    static constexpr int32_t TourCameras = 3;     // cameras one tour steps through
    static constexpr float MiddleSeconds = 3.0f;  // the second camera stays live this long
    static constexpr float SettleSeconds = 1.0f;  // the player waits on the last one

    // Designer fields
    std::vector<engine::Ref<engine::VirtualCamera>> virtualCameras;
    int32_t i = 0;              // index of the tour's first camera; raised per camera shown
    bool firstTrigger = false;  // true: a tour starts only while `i` is 0

    // Nonzero once the first-visit tour was claimed, as stored when the scene started.
    int32_t flag1 = 0;

    bool IsTouring() const { return touring; }

    void DeclareFields(engine::FieldVisitor& fields) override;
    void Validate(engine::ValidationContext& context) const override;
    void Awake() override;
    void Start() override;
    void OnDisable() override;
    void OnTriggerEnter(engine::Collider& other) override;

private:
    engine::Routine SwitchCameras();
    void SwitchCamera(int32_t target);
    void EndTour();

    static engine::Ref<fristpointCam> current;
    engine::RoutineHandle tour;
    engine::Ref<PlayerController> frozenPlayer;
    bool touring = false;
};

}  // namespace game
