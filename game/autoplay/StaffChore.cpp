#include "game/autoplay/StaffChore.h"

#include <algorithm>

#include "engine/core/Log.h"
#include "engine/core/Runtime.h"

namespace game {

namespace {

// Above everything: an open panel may cover the joystick.
constexpr float PanelOpenWorth = 150.0f;
// Above paying in full: the first hires come before the next purchase.
constexpr float HireWorth = 110.0f;
// A tap's click runs at once; a frame between taps lets the rows refresh.
constexpr int FramesBetweenTaps = 1;

const engine::SceneObject* PanelOf(const Activator* desk) {
    return desk != nullptr ? desk->linkedObject.Get() : nullptr;
}

}  // namespace

Activator* StaffChore::FindDesk() {
    for (Activator* zone : engine::FindObjectsOfType<Activator>(false)) {
        const engine::SceneObject* panel = zone->linkedObject.Get();
        if (panel == nullptr) {
            continue;
        }
        const std::vector<Upgrade> sold = UpgradePlan::SoldBy(*panel);
        if (std::any_of(sold.begin(), sold.end(), UpgradePlan::IsStaffUpgrade)) {
            return zone;
        }
    }
    return nullptr;
}

const PanelButton* StaffChore::CloseButton(const engine::SceneObject& panel) {
    for (const PanelButton* button : panel.GetComponentsInChildren<PanelButton>(true)) {
        if (!button->opens) {
            return button;
        }
    }
    return nullptr;
}

float StaffChore::Worth(const ChoreContext& context) const {
    const Activator* found = FindDesk();
    const engine::SceneObject* panel = PanelOf(found);
    if (panel == nullptr) {
        return 0.0f;
    }
    const std::optional<Upgrade> next = UpgradePlan::Next(context.manager);
    const bool soldHere = next && UpgradePlan::RowFor(*panel, *next) != nullptr;
    if (panel->ActiveInHierarchy()) {
        if (closeFailed) {
            return 0.0f;  // walking out of the zone is left to close it
        }
        return soldHere || CloseButton(*panel) != nullptr ? PanelOpenWorth : 0.0f;
    }
    closeFailed = false;
    return soldHere && found->player() == nullptr ? HireWorth : 0.0f;
}

void StaffChore::Begin(const ChoreContext&) {
    desk = FindDesk();
    // The panel shows as the player steps in; its rows take taps from the next frame on.
    step = Step::Settle;
    waitFrames = 0;
    shopper.Reset();
}

bool StaffChore::Goal(const ChoreContext&, engine::Vector3& goal) const {
    if (desk.Get() == nullptr) {
        return false;
    }
    goal = desk->GetTransform().Position();
    return true;
}

bool StaffChore::IsThere(const ChoreContext&) const {
    const engine::SceneObject* panel = PanelOf(desk.Get());
    return panel != nullptr && desk->player() != nullptr && panel->ActiveInHierarchy();
}

ChoreState StaffChore::Work(ChoreContext& context) {
    const engine::SceneObject* panel = PanelOf(desk.Get());
    if (panel == nullptr || !panel->ActiveInHierarchy()) {
        return ChoreState::Done;  // closed, or the player was pushed out of the zone
    }
    if (waitFrames > 0) {
        --waitFrames;
        return ChoreState::Working;
    }
    waitFrames = FramesBetweenTaps;
    switch (step) {
        case Step::Settle:
            step = Step::Buy;
            return ChoreState::Working;
        case Step::Buy:
            if (shopper.TapNext(context.manager, context.finger, *panel)) {
                return ChoreState::Working;  // then the next, while one is worth it
            }
            step = Step::Close;
            return ChoreState::Working;
        case Step::Close:
            step = Step::Closed;
            if (const PanelButton* close = CloseButton(*panel)) {
                context.finger.Tap(close->Owner().Path());
            }
            return ChoreState::Working;
        case Step::Closed:
            if (CloseButton(*panel) != nullptr) {
                engine::Log::Warning(
                    "Autoplay: the staff panel did not close on its button; it closes "
                    "once the player walks out of its zone.");
                closeFailed = true;
            }
            return ChoreState::Done;
    }
    return ChoreState::Done;
}

}  // namespace game
